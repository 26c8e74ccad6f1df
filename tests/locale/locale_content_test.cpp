/*
 * Checks the game's real text data from three sources against one shared set of rules: the texts
 * behind LgeLib, the label files under MutilLge::LocalePath, and the "Language" table. Each source
 * is read from the source assets and its entries go through ExpectSoundTranslation, which compares
 * every language with the English text of the same entry. Language index 0 is taken as English
 * throughout, so the order of kLanguageCodes matters to every loop. LgeLib, LanguageManager and
 * LanguageState are shared by the whole process, so tests that load or replace them put them back
 * before they end.
 */
#include <gtest/gtest.h>
#include "build_paths.h"

#include <set>

#include "LocaleTestUtil.h"
#include "data/LanguageManager.h"
#include "data/LgeLib.h"
#include "data/LgeTable.h"
#include "data/MutilLge.h"
#include "data/TableBase.h"
#include "engine/app.h"

namespace pebblix::test {
namespace {

// French typesetting wants a no-break space before these signs; a plain one lets them wrap alone.
bool HasPlainSpaceBeforeHighPunctuation(std::string_view text) {
    // Starts at 1 because each step looks back one byte, so empty text and a sign in first place
    // give false. The scan is by bytes: in "Oui ?" the byte before '?' is a plain space and
    // matches, while a no-break space ends in the byte 0xA0 and does not.
    for (size_t i = 1; i < text.size(); ++i)
        if (text[i - 1] == ' ' && (text[i] == '!' || text[i] == '?' || text[i] == ':' || text[i] == ';'))
            return true;
    return false;
}

// Characters that exist only in simplified writing; a Traditional Chinese text must not use them.
bool HasSimplifiedOnlyCharacter(std::string_view text) {
    // A selection of characters, not a complete list: a hit proves a simplified form slipped in,
    // but no hit does not prove the text is fully traditional. Entries are strings and not chars
    // because each character takes several bytes in UTF-8.
    static constexpr std::string_view kSimplified[] = {
        "们", "这", "个", "关", "说", "时", "间", "钱", "币", "线", "图", "戏", "级", "选", "获", "领",
        "视", "频", "简", "单", "击", "开", "头", "为", "发", "现", "对", "后", "会", "过", "还", "进",
        "运", "动", "让", "请", "没", "连", "胜", "数", "务", "块", "换", "弹", "复", "鉴", "设", "语",
        "网", "络", "战", "费", "锁", "专", "师", "疯", "无", "经", "轰", "机", "广", "长", "择", "礼",
        "继", "续", "满", "盘", "乐", "变", "轮", "点", "见", "馈", "谢", "横", "内", "与", "启", "鸟"};
    // Searching by bytes is enough here, since in UTF-8 the bytes of one whole character cannot
    // match across the border between two others.
    for (std::string_view c : kSimplified)
        if (text.find(c) != std::string_view::npos) return true;
    return false;
}

// What every text of every source must satisfy against its English original.
void ExpectSoundTranslation(std::string_view where, std::string_view english, int languageIndex,
                            std::string_view text) {
    // languageIndex is used unchecked, so callers must keep it within 0 and kLanguageCount - 1.
    const std::string_view code = kLanguageCodes[languageIndex];
    // The trace adds the entry and the language to every failure reported until this function
    // returns; the checks themselves print only the text.
    SCOPED_TRACE(std::string(where) + " / " + std::string(code));
    EXPECT_FALSE(text.empty());
    // Placeholders and line breaks are compared with the English ones rather than with fixed
    // numbers, so for English itself these two checks pass by themselves and only the others can
    // fail.
    EXPECT_EQ(Placeholders(text), Placeholders(english)) << text;
    EXPECT_EQ(LineBreaks(text), LineBreaks(english)) << text;
    // A tab ends a cell in the "Language" table. Texts from that table arrive already split at
    // tabs, so this check can only fail for the other two sources.
    EXPECT_EQ(text.find('\t'), std::string_view::npos) << text;
    if (code == "French") {
        EXPECT_FALSE(HasPlainSpaceBeforeHighPunctuation(text)) << text;
    }
    if (code == "ChineseTraditional") {
        EXPECT_FALSE(HasSimplifiedOnlyCharacter(text)) << text;
    }
}

// The shipped texts, read as the game reads them.
class BuiltInTexts : public ::testing::Test {
  protected:
    // A failed ASSERT here ends SetUp and keeps the test body from running, while TearDown still
    // runs. The two logs have to exist before Load, because they gather what Load reports; any
    // warning or error in the shipped texts therefore fails every test of this fixture.
    void SetUp() override {
        engine::Log::SetQuiet(true);
        const std::optional<std::string> text = ReadSourceAsset(std::string(LgeLib::kPath));
        ASSERT_TRUE(text);
        LocaleLog warnings(engine::LogType::Warning);
        LocaleLog errors(engine::LogType::Error);
        LgeLib::Load(*text);
        // front() on an empty list would be undefined, but the message after << is evaluated only
        // when the check fails, which means there is at least one line.
        EXPECT_TRUE(warnings.lines.empty()) << warnings.lines.front();
        EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
    }
    // The loaded texts are static, so without this they would leak into tests that expect the
    // unloaded state.
    void TearDown() override { LgeLib::Reset(); }
};

// The number of texts is fixed on purpose of this check: adding or removing an LgeLib field means
// changing it here too.
TEST_F(BuiltInTexts, SeventyFourTextsInAllTenLanguages) {
    const auto texts = LgeLib::Texts();
    ASSERT_EQ(texts.size(), 74u);
    std::set<std::string_view> names;
    for (const LgeLib::Field& f : texts) {
        // insert gives false in second for a name that is already in the set, so a duplicate is
        // caught at its second appearance.
        EXPECT_TRUE(names.insert(f.name).second) << f.name;
        EXPECT_EQ(f.name, f.text->key);
        const std::string_view english = f.text->At(0);
        for (int i = 0; i < kLanguageCount; ++i) {
            ExpectSoundTranslation(f.name, english, i, f.text->At(i));
            // A text can be reached by language code or by index, and both ways have to lead to
            // the same string.
            EXPECT_EQ((*f.text)[kLanguageCodes[i]], f.text->At(i));
        }
        // a copied English text in another language is almost always a forgotten translation
        int sameAsEnglish = 0;
        // Starts at 1 to leave English itself out. Each comparison adds 0 or 1, so a word that is
        // truly the same in up to three other languages passes and a fourth match fails.
        for (int i = 1; i < kLanguageCount; ++i) sameAsEnglish += f.text->At(i) == english;
        EXPECT_LE(sameAsEnglish, 3) << f.name;
    }
    // The list of language names is kept out of Texts(), so the loop above does not cover it;
    // EachLanguageNamedInItself does.
    EXPECT_FALSE(names.contains("Lge"));
    EXPECT_FALSE(names.contains("LgeIndex"));
}

TEST_F(BuiltInTexts, LookupByCode) {
    EXPECT_EQ(LgeLib::Best["Arabic"], "الأفضل");
    EXPECT_EQ(LgeLib::Best["English"], "BEST");
    EXPECT_EQ(LgeLib::Best["German"], "BEST");  // unknown codes read English
    // An index past the last language falls back to English just as an unknown code does, instead
    // of reading out of bounds.
    EXPECT_EQ(LgeLib::Best.At(42), "BEST");
    EXPECT_EQ(LgeLib::Lv["English"], "Lv-");
    EXPECT_EQ(FormatText(LgeLib::AddTime["Russian"], 30), "Время: +30 с");
    EXPECT_EQ(FormatText(LgeLib::Badger["ChineseSimplified"], "👉👉", "💡💡"), "👉👉惊喜💡💡");
    EXPECT_EQ(LgeLib::Next["French"], "Suivant");
    // The line break is a real newline character here, not a backslash followed by n.
    EXPECT_EQ(LgeLib::AddBomTime["English"], "The bomb exploded!\nThere was no bomb after the resurrection!");
}

// The names have to differ from each other, or a player could not tell two languages apart in a
// list.
TEST_F(BuiltInTexts, EachLanguageNamedInItself) {
    std::set<std::string_view> seen;
    for (int i = 0; i < kLanguageCount; ++i) {
        const std::string_view name = LgeLib::Lge.At(i);
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(seen.insert(name).second) << name;
    }
    EXPECT_EQ(LgeLib::Lge["ChineseSimplified"], "简体中文");
    EXPECT_EQ(LgeLib::Lge["ChineseTraditional"], "繁體中文");
    EXPECT_EQ(LgeLib::Lge["Japanese"], "日本語");
}

// A broken text file never stops the game: what is missing reads English, then the entry's name.
TEST(BuiltInTextFile, FaultsAreLoggedAndFallBackToEnglishThenTheName) {
    engine::Log::SetQuiet(true);
    {
        LocaleLog warnings(engine::LogType::Warning);
        // Each entry but "_note" carries one kind of fault: Best has a misspelt language, Next
        // lacks English, Bset is no known entry, and Claim is a string where an object is
        // expected.
        LgeLib::Load(R"({"_note": "for people",
                         "Best": {"English": "BEST", "French": "MEILLEUR", "Frnech": "x"},
                         "Next": {"French": "Suivant"},
                         "Bset": {"English": "typo"},
                         "Claim": "Claim"})",
                     "test.json");
        EXPECT_EQ(LgeLib::Best["French"], "MEILLEUR");
        EXPECT_EQ(LgeLib::Best["Korean"], "BEST");
        // Next shows that the fallback works per language: its French text is used although
        // English is missing, and only the languages without a text of their own fall through to
        // the name.
        EXPECT_EQ(LgeLib::Next["French"], "Suivant");
        EXPECT_EQ(LgeLib::Next["Korean"], "Next") << "no English: the name";
        EXPECT_EQ(LgeLib::Share["Arabic"], "Share") << "no entry: the name";
        // Counts the warning lines that contain the needle, so a result of 1 shows both that the
        // fault is reported and that it is not repeated.
        const auto count = [&](std::string_view needle) {
            int n = 0;
            for (const auto& l : warnings.lines) n += l.find(needle) != std::string::npos;
            return n;
        };
        EXPECT_EQ(count("LgeLib: test.json: Best: unknown key 'Frnech'"), 1);
        EXPECT_EQ(count("LgeLib: test.json: unknown key 'Bset'"), 1);
        EXPECT_EQ(count("LgeLib: test.json: Best has no Korean text; English stands in"), 1);
        EXPECT_EQ(count("LgeLib: test.json: Next has no English text; its name stands in"), 1);
        EXPECT_EQ(count("Claim is not an object"), 1);
        EXPECT_EQ(count("LgeLib: test.json: no entry Share; its name stands in"), 1);
        // The note for people is left alone without a warning, unlike "Bset".
        EXPECT_EQ(count("_note"), 0);
    }
    // Covers an empty file, a file cut off in the middle, and valid JSON whose outermost value is
    // an array and not an object. Each gives one error.
    for (const char* broken : {"", "{\"Best\": ", "[1, 2]"}) {
        LocaleLog errors(engine::LogType::Error);
        LgeLib::Load(broken, "broken.json");
        EXPECT_EQ(errors.lines.size(), 1u) << broken;
        // Reads the name "Best" and not "BEST", which shows that a failed load does not keep the
        // texts of the load before it.
        EXPECT_EQ(LgeLib::Best["English"], "Best");
        EXPECT_EQ(LgeLib::Lge.At(3), "Lge");
    }
    LgeLib::Reset();
}

TEST(LocaleFiles, EveryFileHasEveryLabelKeyAndNothingElse) {
    engine::Log::SetQuiet(true);
    // A set drops duplicates, so the size check on the next line proves that kLabelKeys lists no
    // key twice.
    const std::set<std::string_view> required(MutilLge::kLabelKeys.begin(), MutilLge::kLabelKeys.end());
    ASSERT_EQ(required.size(), MutilLge::kLabelKeys.size());

    // The English file is parsed ahead of the loop because every language is compared with it. The
    // loop goes over it once more, this time with its warnings watched.
    std::optional<std::string> englishText = ReadSourceAsset(MutilLge::LocalePath("English"));
    ASSERT_TRUE(englishText);
    const LocaleMap english = ParseLocaleText(*englishText);

    for (int i = 0; i < kLanguageCount; ++i) {
        const std::string path = MutilLge::LocalePath(kLanguageCodes[i]);
        SCOPED_TRACE(path);
        std::optional<std::string> text = ReadSourceAsset(path);
        ASSERT_TRUE(text);
        LocaleLog warnings(engine::LogType::Warning);
        const LocaleMap kv = ParseLocaleText(*text, path);
        EXPECT_TRUE(warnings.lines.empty()) << warnings.lines.front();
        for (std::string_view key : required) {
            auto it = kv.find(key);
            // Ends the whole test, not just this file, since the iterator is read next. English
            // comes first in the loop, so a label missing there stops the test here before
            // english.at could throw.
            ASSERT_NE(it, kv.end()) << key;
            ExpectSoundTranslation(key, english.at(std::string(key)), i, it->second);
            // The parser keeps spaces after '=' as part of the value, so "KEY= text" would show up
            // shifted on screen.
            EXPECT_FALSE(it->second.starts_with(' ')) << key;
        }
        // The loop above finds missing labels; this one goes the other way and finds entries that
        // are not in kLabelKeys.
        for (const auto& [key, value] : kv) EXPECT_TRUE(required.contains(key)) << "unexpected key " << key;
    }
}

// The "Language" table read as the loader reads it: line 1 titles, line 2 member names, then rows.
std::vector<std::vector<std::string>> ReadTableRows(const std::string& text,
                                                    std::vector<std::string>& names) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        // Either character ends a line and empty lines are dropped, so "\r\n" yields one line and
        // not two. It also means that titles, names and rows are counted over non-empty lines
        // only.
        if (c == '\n' || c == '\r') {
            if (!line.empty()) lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // Keeps the last row when the file does not end with a line break.
    if (!line.empty()) lines.push_back(line);
    auto split = [](const std::string& l) {
        // Starts with one cell, so the result has one cell more than the line has tabs: "7\tA\t"
        // gives "7", "A" and an empty third cell. Callers can therefore read cell 0 of any row.
        std::vector<std::string> cells(1);
        for (char c : l) {
            if (c == '\t')
                cells.emplace_back();
            else
                cells.back().push_back(c);
        }
        return cells;
    };
    std::vector<std::vector<std::string>> rows;
    // With fewer than two lines, names stays as the caller passed it and no rows come back.
    if (lines.size() < 2) return rows;
    names = split(lines[1]);
    for (size_t i = 2; i < lines.size(); ++i) rows.push_back(split(lines[i]));
    return rows;
}

// The Chinese keys that windows look up now: the fourteen achievement names.
constexpr std::string_view kAchievementNames[] = {"扬帆启航", "超人",     "时光旅行", "图鉴大师", "大富翁",
                                                  "有如神助", "轰炸机",   "取巧之路", "换图",     "广告之王",
                                                  "成长之路", "天生高手", "复仇者",   "开拓者"};

TEST(LanguageTable, EveryRowInAllTenLanguages) {
    std::optional<std::string> text = ReadSourceAsset("tables/Language.txt");
    ASSERT_TRUE(text);
    std::vector<std::string> names;
    const auto rows = ReadTableRows(*text, names);
    // One ID column and ten languages. It must hold before names[i + 1] is read below.
    ASSERT_EQ(names.size(), 11u);
    EXPECT_EQ(names[0], "ID");
    for (int i = 0; i < kLanguageCount; ++i) EXPECT_EQ(names[i + 1], kLanguageCodes[i]);

    ASSERT_FALSE(rows.empty());
    std::set<std::string> ids, keys;
    for (const auto& row : rows) {
        // Stops at a row of the wrong width, because the cells up to row[10] are read without
        // further checks.
        ASSERT_EQ(row.size(), 11u) << row[0];
        EXPECT_TRUE(ids.insert(row[0]).second) << "repeated ID " << row[0];
        // An ID that does not begin with a number makes stoi throw, which fails the test as well.
        EXPECT_GT(std::stoi(row[0]), 0);
        // The third cell is the Chinese text that rows are looked up by, so a repeat would leave
        // two rows answering to one key.
        EXPECT_TRUE(keys.insert(row[2]).second) << "repeated key " << row[2];
        for (int i = 0; i < kLanguageCount; ++i) {
            ExpectSoundTranslation("row " + row[0], row[1], i, row[i + 1]);
            EXPECT_EQ(row[i + 1].find('"'), std::string::npos) << "quotes change meaning in a table cell";
        }
    }
    for (std::string_view name : kAchievementNames) EXPECT_TRUE(keys.contains(std::string(name))) << name;
}

// Through the game's table loader, as the task and achievement windows will read it.
TEST(LanguageTable, RowsFoundByTheirChineseText) {
    engine::Log::SetQuiet(true);
    engine::AppOptions options;
    options.headless = true;
    options.assetRoots = {PEBBLIX_SOURCE_ASSETS};
    options.dataDir = "";  // an in-memory store
    engine::App app(options);
    TableAsset::AddTo(app.scene(), "Language");
    // Drops any table held from an earlier test, so the rows below come from the one just added to
    // this app's scene.
    LanguageManager::instance().Unload();
    // The first function answers Portuguese and the third English, and the lookups below give
    // Portuguese texts, so the first one decides. The second takes a language and does nothing,
    // which keeps the test from storing anything.
    LanguageState::Instance().SetBackend({[] { return std::string("Portuguese"); }, [](const std::string&) {},
                                          [] { return std::string("English"); }});

    // GetSingleDataForChina hands out the whole row whatever the current language is, while
    // LanguageTextForChina picks the current language's cell from it.
    const Language* row = LanguageManager::GetSingleDataForChina("成长之路");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->English, "Rising Star");
    EXPECT_EQ((*row)["Japanese"], "成長の道");
    ASSERT_NE(LanguageTextForChina("复仇者"), nullptr);
    EXPECT_EQ(*LanguageTextForChina("复仇者"), "Vingador");
    ASSERT_NE(LanguageTextForChina("观看{0}次视频"), nullptr);
    EXPECT_EQ(FormatText(*LanguageTextForChina("观看{0}次视频"), 5), "Assistir a vídeos: 5");

    EXPECT_EQ(LanguageManager::GetSingleDataForChina("不存在的文字"), nullptr);
    EXPECT_EQ(LanguageManager::GetSingleDataForChina(""), nullptr);
    EXPECT_EQ(LanguageTextForChina("不存在的文字"), nullptr);
    for (std::string_view name : kAchievementNames) EXPECT_NE(LanguageTextForChina(name), nullptr) << name;

    // Runs while the app is still alive, and clears both shared objects for the tests that follow.
    LanguageManager::instance().Unload();
    LanguageState::Instance().SetBackend({});
}

}  // namespace
}  // namespace pebblix::test
