/*
 * Covers the managers between the table holders in the scene and the code that asks for rows:
 * loading on demand, lookup by key, failed loads and switching tables, and also the row helpers of
 * Language and BlocksData. A test puts text into a holder, the first request parses it, and later
 * requests answer from the kept rows. Since the managers outlive each test, the fixture empties
 * them before and after, and the captured log shows how often a failure is reported.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/BlocksDataManager.h"
#include "data/DataTestEnv.h"
#include "data/LanguageManager.h"
#include "data/SoundManager.h"
#include "data/TaskManager.h"

namespace pebblix {
namespace {

void UnloadAll() {
    SoundManager::instance().Unload();
    LanguageManager::instance().Unload();
    TaskManager::instance().Unload();
    BlocksDataManager::instance().Unload();
    // The block editor test points this manager at "BlocksTry"; without the reset, later tests
    // would ask for that table.
    BlocksDataManager::instance().tableName = "BlocksData";
}

// The managers live for the process; each test starts them empty on a fresh app.
class TableManagers : public ::testing::Test {
  protected:
    void SetUp() override { UnloadAll(); }
    void TearDown() override { UnloadAll(); }
    TableAsset& Holder(const std::string& name, std::string text) {
        TableAsset& a = TableAsset::AddTo(env.app->scene(), name);
        // The text is supplied here directly, so a test needs no table file. The returned
        // reference is to the holder added to the scene.
        a.SetText(std::move(text));
        return a;
    }
    test::DataEnv env;
    test::LogCapture errors;
};

TEST_F(TableManagers, RowsAreFoundByKeyAndTheLastOfTwoEqualKeysWins) {
    Holder("Sound", "id\tname\tfile\nID\tName\tURL\n5\tfirst\ta.wav\n6\tother\tb.wav\n5\tsecond\tc.wav\n");
    // IsFilter is true while no rows are loaded; the GetDatas call below loads them and turns it
    // false.
    EXPECT_TRUE(SoundManager::instance().IsFilter());
    auto* rows = SoundManager::GetDatas();
    ASSERT_NE(rows, nullptr);
    EXPECT_FALSE(SoundManager::instance().IsFilter());
    // Both rows with key 5 stay in the list, and only the lookup by key prefers the later one.
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[0].Name, "first");
    ASSERT_NE(SoundManager::GetSingleData(5), nullptr);
    EXPECT_EQ(SoundManager::GetSingleData(5)->Name, "second");
    EXPECT_EQ(SoundManager::GetSingleData(6)->URL, "b.wav");
    EXPECT_EQ(SoundManager::GetSingleData(7), nullptr);
    // Rows are records the sound side may fill (a clip once loaded), and stay put.
    SoundManager::GetSingleData(6)->Clip_ = 12;
    // Key 6 is the second row, at index 1. The value shows up here because both calls give access
    // to the same record, not to copies.
    EXPECT_EQ((*SoundManager::GetDatas())[1].Clip_, 12u);
    EXPECT_TRUE(errors.lines.empty());
}

TEST_F(TableManagers, AMissingTableIsSaidOnceAndTriedAgainLater) {
    EXPECT_EQ(TaskManager::GetDatas(), nullptr);
    EXPECT_EQ(TaskManager::GetSingleData(1), nullptr);
    // Two requests have failed by now, but only the first was logged.
    EXPECT_EQ(errors.lines.size(), 1u);
    EXPECT_TRUE(TaskManager::instance().IsFilter());

    Holder("Task", "t\nID\tName\n1\tfirst\n");
    // A failed load is not final: with the holder in place the next request succeeds, and the log
    // still has its single line.
    ASSERT_NE(TaskManager::GetDatas(), nullptr);
    EXPECT_EQ(TaskManager::GetSingleData(1)->Name, "first");
    EXPECT_EQ(errors.lines.size(), 1u);
}

TEST_F(TableManagers, AMalformedTableIsNoTableAndTheOthersStillLoad) {
    // Two lines, titles and names, with no data after them.
    Holder("Language", "titles only\nID\tEnglish\n");
    Holder("Sound", "t\nID\tName\tURL\n1\tclick\tc.wav\n");
    EXPECT_EQ(LanguageManager::GetDatas(), nullptr);
    EXPECT_EQ(LanguageManager::GetDatas(), nullptr);
    EXPECT_EQ(errors.lines,
              std::vector<std::string>{"表格文件行数错误，【1】属性名称【2】变量名称【3-...】值：Language"});
    ASSERT_NE(SoundManager::GetDatas(), nullptr);
    EXPECT_EQ(SoundManager::GetSingleData(1)->Name, "click");
}

TEST_F(TableManagers, AHolderWithoutItsFileIsNoTable) {
    // The holder is present and only its path is wrong, so this failure comes from reading the
    // file; the path has to change before the first request.
    TableAsset::AddTo(env.app->scene(), "Sound").path = "tables/NoSuchTable.txt";
    EXPECT_EQ(SoundManager::GetDatas(), nullptr);
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("NoSuchTable"), std::string::npos);
}

TEST_F(TableManagers, TheBlockEditorSwitchesTheManagerToAnotherTable) {
    Holder("BlocksData", "t\nid\tsize\tmapdata\torder\n1\t2x1\t..\t1\n");
    Holder("BlocksTry", "t\nid\tsize\tmapdata\torder\n7\t1x1\t#\t4\n8\t1x1\t3\t5\n");
    ASSERT_NE(BlocksDataManager::GetDatas(), nullptr);
    EXPECT_NE(BlocksDataManager::GetSingleData(1), nullptr);

    // This changes the table name and replaces the rows for later static calls too, so row
    // pointers taken before it must not be used afterwards.
    auto* edited = BlocksDataManager::GetDatasEditor("BlocksTry");
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->size(), 2u);
    EXPECT_EQ(BlocksDataManager::instance().GetTableName(), "BlocksTry");
    EXPECT_EQ(BlocksDataManager::GetSingleData(1), nullptr) << "the old rows are gone";
    ASSERT_NE(BlocksDataManager::GetSingleData(8), nullptr);
    // The map character 3 is a filled cell of colour 3: the colour goes in the second byte and the
    // low byte is 2, which makes 770.
    EXPECT_EQ(BlocksDataManager::GetSingleData(8)->CellCodes(), std::vector<int>{3 * 256 + 2});
}

TEST_F(TableManagers, ALanguageRowAnswersEveryCodeAndEnglishForAnyOther) {
    Holder("Language",
           "t\nID\tEnglish\tChineseSimplified\tChineseTraditional\tRussian\tFrench\tSpanish\tJapanese\tArabic"
           "\tKorean\t"
           "Portuguese\n1\tPlay\t开始\t開始\tИграть\tJouer\tJugar\tプレイ\tالعب\t플레이\tJogar\n");
    const Language* row = LanguageManager::GetSingleData(1);
    ASSERT_NE(row, nullptr);
    const struct {
        const char* code;
        const char* text;
    } cases[] = {{"English", "Play"},
                 {"ChineseSimplified", "开始"},
                 {"ChineseTraditional", "開始"},
                 {"Russian", "Играть"},
                 {"French", "Jouer"},
                 {"Spanish", "Jugar"},
                 {"Japanese", "プレイ"},
                 {"Arabic", "العب"},
                 {"Korean", "플레이"},
                 {"Portuguese", "Jogar"},
                 {"German", "Play"},
                 {"", "Play"},
                 {"french", "Play"}};
    // Codes are compared in exact case, so "french" gets the English text just as "German" and the
    // empty code do.
    for (const auto& c : cases) EXPECT_EQ((*row)[c.code], c.text) << c.code;
}

TEST(BlocksDataRow, ABadLayoutIsLoggedAndGivesNoBoard) {
    engine::Log::SetQuiet(true);
    const struct {
        const char* size;
        const char* map;
        const char* order;
    } cases[] = {
        {"2x2", "../..", "1,x"}, {"2x", "..", "1"},     {"0x1", ".", "1"},   {"2x2", "../...", "1"},
        {"2x2", "..", "1"},      {"2x2", ".a/..", "1"}, {"99x99", ".", "1"},
    };
    for (const auto& c : cases) {
        test::LogCapture errors;
        BlocksData row;
        row.size = c.size;
        row.mapdata = c.map;
        row.order = c.order;
        const bool board = row.CellCodes().has_value();
        const bool pieces = row.Pieces().has_value();
        // Both calls always run, but just one should fail: in the first case the piece list, in
        // the others the board. The single log line shows that the good half stays silent.
        EXPECT_FALSE(board && pieces) << c.size << " " << c.map << " " << c.order;
        EXPECT_EQ(errors.lines.size(), 1u) << c.size << " " << c.map << " " << c.order;
    }
}

}  // namespace
}  // namespace pebblix
