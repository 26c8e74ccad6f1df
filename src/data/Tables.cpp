// Column lists and instances of the game's four tables.
#include "data/BlocksDataManager.h"
#include "data/LanguageManager.h"
#include "data/SoundManager.h"
#include "data/TaskManager.h"

namespace pebblix {

// Pairs each column name with its field by pointer to member, so one list serves all rows of the
// type. It is built on the first call and returned by reference to a static, so callers may keep
// the reference. The other Columns functions below work the same way.
const TableColumns<Sound>& Sound::Columns() {
    static const TableColumns<Sound> columns = {
        Column("ID", &Sound::ID),
        Column("Name", &Sound::Name),
        Column("URL", &Sound::URL),
    };
    return columns;
}

SoundManager& SoundManager::instance() {
    static SoundManager manager;
    return manager;
}

const TableColumns<Language>& Language::Columns() {
    static const TableColumns<Language> columns = {
        Column("ID", &Language::ID),
        Column("English", &Language::English),
        Column("ChineseSimplified", &Language::ChineseSimplified),
        Column("ChineseTraditional", &Language::ChineseTraditional),
        Column("Russian", &Language::Russian),
        Column("French", &Language::French),
        Column("Spanish", &Language::Spanish),
        Column("Japanese", &Language::Japanese),
        Column("Arabic", &Language::Arabic),
        Column("Korean", &Language::Korean),
        Column("Portuguese", &Language::Portuguese),
    };
    return columns;
}

// Looks a text up by exact, case-sensitive name: "Russian" gives the Russian text, while "ru"
// falls through to English. A known language whose text is empty comes back empty, with no
// fallback. The reference points into this row and lives no longer than it does.
const std::string& Language::operator[](std::string_view code) const {
    // Holds pointers to members rather than texts, so all rows share the array. A new language
    // needs an entry here as well as in Columns(); without it operator[] answers in English.
    static const std::pair<std::string_view, std::string Language::*> byCode[] = {
        {"English", &Language::English},
        {"ChineseSimplified", &Language::ChineseSimplified},
        {"ChineseTraditional", &Language::ChineseTraditional},
        {"Russian", &Language::Russian},
        {"French", &Language::French},
        {"Spanish", &Language::Spanish},
        {"Japanese", &Language::Japanese},
        {"Arabic", &Language::Arabic},
        {"Korean", &Language::Korean},
        {"Portuguese", &Language::Portuguese},
    };
    for (const auto& [name, member] : byCode)
        if (name == code) return this->*member;
    return English;
}

LanguageManager& LanguageManager::instance() {
    static LanguageManager manager;
    return manager;
}

const TableColumns<Task>& Task::Columns() {
    static const TableColumns<Task> columns = {
        Column("ID", &Task::ID),
        Column("Name", &Task::Name),
        Column("Desc", &Task::Desc),
        Column("bType", &Task::bType),
        Column("StarNum", &Task::StarNum),
        Column("IsDaily", &Task::IsDaily),
        Column("Reward", &Task::Reward),
        Column("IntParams", &Task::IntParams),
        Column("StrParams", &Task::StrParams),
        Column("UICoexist", &Task::UICoexist),
        Column("lv", &Task::lv),
        Column("achievement", &Task::achievement),
    };
    return columns;
}

TaskManager& TaskManager::instance() {
    static TaskManager manager;
    return manager;
}

const TableColumns<BlocksData>& BlocksData::Columns() {
    static const TableColumns<BlocksData> columns = {
        Column("id", &BlocksData::id),
        Column("size", &BlocksData::size),
        Column("mapdata", &BlocksData::mapdata),
        Column("order", &BlocksData::order),
    };
    return columns;
}

BlocksDataManager& BlocksDataManager::instance() {
    static BlocksDataManager manager;
    return manager;
}

// Repoints the one shared manager at another table. Unload comes before the rename and GetData_
// after it, so the fetch runs under the new name, which stays set after the return.
std::vector<BlocksData>* BlocksDataManager::GetDatasEditor(std::string str) {
    BlocksDataManager& m = instance();
    m.Unload();
    m.tableName = std::move(str);
    return m.GetData_();
}

}  // namespace pebblix
