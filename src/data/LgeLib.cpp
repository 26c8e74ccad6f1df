/*
 * Turns a text key and a language index into a string, using one table kept for the whole process.
 * LgeText::At asks Loaded for that table; the first request made while an app is running fetches
 * the JSON and passes it to LgeLib::Load, which checks the entries against Texts and fills the
 * store. Later lookups read the store until Load replaces it or Reset clears it. Texts found there
 * are returned as views into the store, so a view must not be kept across either call.
 */
#include "data/LgeLib.h"

#include <array>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/app.h"
#include "engine/content_keys.h"
#include "engine/log.h"

namespace pebblix {

namespace {

using Row = std::array<std::optional<std::string>, kLanguageCount>;

struct Store {
    bool read = false;  // the file (or a text given to Load) has been read
    // The transparent comparator lets At search with a string_view without building a std::string.
    std::map<std::string, Row, std::less<>> rows;
};

Store& TheStore() {
    static Store store;
    return store;
}

// Fills the store on demand. Without an app it returns the store as it is and leaves `read` false,
// so a lookup made before the app starts does not stop a later one from loading the file.
const Store& Loaded() {
    Store& s = TheStore();
    if (s.read || !engine::App::HasCurrent()) return s;
    const auto text = engine::App::Current().resources().TryLoadText(LgeLib::kPath);
    if (!text) {
        // Marks a missing file as read too, so the error is logged once and not again at each
        // lookup.
        s.read = true;
        engine::Log::Error("LgeLib: " + std::string(LgeLib::kPath) + " is missing; texts show their names");
        return s;
    }
    LgeLib::Load(*text);
    return s;
}

}  // namespace

// Falls back in steps: the asked language, then English, then the key. For French (index 4) a row
// without French text gives row[0]; if that is unset as well, the key is returned.
std::string_view LgeText::At(int index) const {
    // LanguageIndexOf gives -1 for an unknown code, which arrives here through operator[] and
    // becomes English.
    if (index < 0 || index >= kLanguageCount) index = 0;
    const Store& s = Loaded();
    const auto it = s.rows.find(key);
    if (it == s.rows.end()) return key;
    // Tests whether a text was given, not whether it has characters: an empty string in the JSON
    // counts as a text and is returned as such.
    if (it->second[static_cast<size_t>(index)]) return *it->second[static_cast<size_t>(index)];
    if (it->second[0]) return *it->second[0];
    return key;
}

// The names here decide which entries Load accepts, while At searches by LgeText::key, so both
// must be equal. A text left out of this list would have its entry refused as unknown and show its
// key. Lge is not listed, so Load handles it separately.
std::span<const LgeLib::Field> LgeLib::Texts() {
    // Static storage keeps the returned span valid after the call.
    static constexpr Field kFields[] = {
        {"ScoreContext", &ScoreContext},
        {"ScoreDesc", &ScoreDesc},
        {"SoundOff", &SoundOff},
        {"Matching", &Matching},
        {"MATCHING_SUCCESS", &MATCHING_SUCCESS},
        {"Free", &Free},
        {"Use", &Use},
        {"SaveUnavailable", &SaveUnavailable},
        {"Inuse", &Inuse},
        {"Lv", &Lv},
        {"LEVEL", &LEVEL},
        {"HomeName", &HomeName},
        {"Replay", &Replay},
        {"feedback", &feedback},
        {"email", &email},
        {"Share", &Share},
        {"beyond", &beyond},
        {"shareContent", &shareContent},
        {"UpScore", &UpScore},
        {"PHB", &PHB},
        {"Rank", &Rank},
        {"Player", &Player},
        {"Entry", &Entry},
        {"LevelUp", &LevelUp},
        {"SUCCESS", &SUCCESS},
        {"TIPS", &TIPS},
        {"PlaysNow", &PlaysNow},
        {"PlayNow", &PlayNow},
        {"Play2", &Play2},
        {"Claim", &Claim},
        {"Limit", &Limit},
        {"Task", &Task},
        {"Novice", &Novice},
        {"Simple", &Simple},
        {"Normal", &Normal},
        {"Medium", &Medium},
        {"Advanced", &Advanced},
        {"Expert", &Expert},
        {"Master", &Master},
        {"Crazy", &Crazy},
        {"Invincible", &Invincible},
        {"special", &special},
        {"NotOpen", &NotOpen},
        {"CLASSICS", &CLASSICS},
        {"JIGSAW", &JIGSAW},
        {"ToolsModel", &ToolsModel},
        {"Score", &Score},
        {"Score2", &Score2},
        {"Best", &Best},
        {"Best2", &Best2},
        {"Please", &Please},
        {"MoveBlock", &MoveBlock},
        {"ClickBom", &ClickBom},
        {"EmailError", &EmailError},
        {"UnlockTips", &UnlockTips},
        {"UnlockDesc", &UnlockDesc},
        {"UnlockDescAds", &UnlockDescAds},
        {"YinDaoTip3", &YinDaoTip3},
        {"YinDaoTip", &YinDaoTip},
        {"YOUWIN", &YOUWIN},
        {"YOU_CLOSE", &YOU_CLOSE},
        {"NextCoin", &NextCoin},
        {"Next", &Next},
        {"ReStar", &ReStar},
        {"AddTime", &AddTime},
        {"AddBomTime", &AddBomTime},
        {"TipLink", &TipLink},
        {"Last", &Last},
        {"LookAds", &LookAds},
        {"BlockPuzzle", &BlockPuzzle},
        {"NewGame", &NewGame},
        {"NewGame2", &NewGame2},
        {"Badger", &Badger},
        {"BadgerDesc", &BadgerDesc},
    };
    return kFields;
}

// Clears `read` along with the rows, so the next lookup with a running app reads the file again.
void LgeLib::Reset() {
    TheStore() = {};
}

// Replaces the whole table; nothing is merged with earlier rows. Wrong entries are skipped one by
// one, and the rest still load.
void LgeLib::Load(std::string_view json, std::string_view source) {
    Store& s = TheStore();
    s = {};
    // Set before parsing, so bad JSON also counts as read and Loaded does not try it again.
    s.read = true;
    const std::string where(source);
    // With exceptions turned off, a syntax error gives a discarded value, which fails the
    // is_object test below just as a top-level array does.
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (!doc.is_object()) {
        engine::Log::Error("LgeLib: " + where + " is not a JSON object of texts; texts show their names");
        return;
    }
    engine::UnknownKeys unknown("LgeLib: " + where);
    const auto known = [](std::string_view name) {
        if (name == Lge.key) return true;
        for (const Field& f : Texts())
            if (f.name == name) return true;
        return false;
    };
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& name = it.key();
        if (name.starts_with('_')) continue;  // a note for people
        if (!known(name)) {
            unknown.Report(name);
            continue;
        }
        // A skipped entry gets no row, so the check at the end warns about it a second time as
        // missing.
        if (!it->is_object()) {
            engine::Log::Warn("LgeLib: " + where + ": " + name + " is not an object of texts by language");
            continue;
        }
        engine::JsonRecord record(*it, unknown, name);
        Row row;
        // Row positions follow kLanguageCodes, the same numbering At uses for its index.
        for (int i = 0; i < kLanguageCount; ++i) {
            const nlohmann::json* t = record.Find(kLanguageCodes[static_cast<size_t>(i)]);
            // A value of another type, such as a number, is treated like an absent text.
            if (t && t->is_string())
                row[static_cast<size_t>(i)] = t->get<std::string>();
            else
                engine::Log::Warn("LgeLib: " + where + ": " + name + " has no " +
                                  std::string(kLanguageCodes[static_cast<size_t>(i)]) + " text" +
                                  (i == 0 ? "; its name stands in" : "; English stands in"));
        }
        // The row is stored even when some or all texts are unset; At then applies its fallbacks.
        s.rows.emplace(name, std::move(row));
    }
    // Looks from the other side: the loop above finds entries the game does not know, this finds
    // texts the file does not provide.
    const auto require = [&](std::string_view name) {
        if (!s.rows.contains(name))
            engine::Log::Warn("LgeLib: " + where + ": no entry " + std::string(name) +
                              "; its name stands in");
    };
    require(Lge.key);
    for (const Field& f : Texts()) require(f.name);
}

}  // namespace pebblix
