/*
 * Checks the real table files against rules the game relies on. The fixture adds a holder for each
 * table to the scene, the managers load the rows when asked, and the tests walk through task ids,
 * goals and tiers, the language rows behind task texts, and the cell codes of the staged boards.
 * Managers are process-wide, so they are unloaded around each test. The last test goes round them
 * and compares the header names in the source assets with the columns of the row types.
 */
#include <gtest/gtest.h>
#include "build_paths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/BlocksDataManager.h"
#include "data/DataTestEnv.h"
#include "data/LanguageManager.h"
#include "data/SoundManager.h"
#include "data/TaskManager.h"

namespace pebblix {
namespace {

// The tables as they ship, read from the asset folder through their scene holders.
class ShippedTables : public ::testing::Test {
  protected:
    void SetUp() override {
        // Rows left by an earlier test would otherwise answer GetDatas without the files being
        // read.
        UnloadAll();
        for (const char* name : {"Task", "BlocksData", "Language"}) TableAsset::AddTo(env.app->scene(), name);
    }
    void TearDown() override { UnloadAll(); }
    static void UnloadAll() {
        TaskManager::instance().Unload();
        BlocksDataManager::instance().Unload();
        LanguageManager::instance().Unload();
    }
    test::DataEnv env;
    test::LogCapture errors;
};

TEST_F(ShippedTables, TasksAreDailyTasksAndTheTiersOfTheFourteenAchievements) {
    const auto* tasks = TaskManager::GetDatas();
    ASSERT_NE(tasks, nullptr);
    EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();

    // The achievements and the counters they follow.
    const std::map<std::string, int> achievements = {
        {"扬帆启航", 10}, {"超人", 11},     {"时光旅行", 12}, {"图鉴大师", 20}, {"大富翁", 28},
        {"有如神助", 36}, {"轰炸机", 44},   {"取巧之路", 52}, {"换图", 58},     {"广告之王", 68},
        {"成长之路", 77}, {"天生高手", 86}, {"复仇者", 94},   {"开拓者", 101},
    };
    // 12 and 101 are also achievement counters, so a counter does not tell a daily task from a
    // long-term one; IsDaily does.
    const std::set<int> dailyCounters = {1, 2, 3, 4, 5, 12, 101};
    std::set<int> ids;
    std::map<std::string, std::vector<const Task*>> tiers;
    int daily = 0;
    for (const Task& t : *tasks) {
        SCOPED_TRACE(t.ID);
        EXPECT_TRUE(ids.insert(t.ID).second) << "ids are unique";
        EXPECT_GT(t.Reward, 0);
        EXPECT_GT(t.IntParams, 0);
        EXPECT_NE(t.Desc.find("{0}"), std::string::npos) << "the description shows the goal";
        if (t.IsDaily == 1) {
            ++daily;
            EXPECT_TRUE(dailyCounters.count(t.bType));
            EXPECT_TRUE(t.achievement.empty());
            EXPECT_EQ(t.lv, 0) << "no achievement toast for a daily task";
        } else {
            EXPECT_EQ(t.IsDaily, 2) << "long-term tasks are on the second tab";
            // This must be an ASSERT: at() on the next line throws for a name that is not in the
            // map.
            ASSERT_TRUE(achievements.count(t.achievement)) << t.achievement;
            EXPECT_EQ(t.bType, achievements.at(t.achievement));
            // The pointers refer to the manager's own rows and hold until TearDown unloads them.
            // They are collected in table order, which the tier check below depends on.
            tiers[t.achievement].push_back(&t);
        }
    }
    EXPECT_GE(daily, 5);
    // Each name was already found in the achievements map, so equal sizes mean none of them lacks
    // tiers.
    EXPECT_EQ(tiers.size(), achievements.size());
    for (const auto& [name, list] : tiers) {
        SCOPED_TRACE(name);
        ASSERT_GE(list.size(), 2u);
        for (size_t i = 0; i < list.size(); ++i) {
            // Levels must follow the table order without gaps: the row at index 0 is level 1,
            // index 1 is level 2. Goals must rise strictly from tier to tier, while rewards may
            // stay equal.
            EXPECT_EQ(list[i]->lv, static_cast<int>(i) + 1) << "tiers in order, levels from 1";
            if (i > 0) {
                EXPECT_GT(list[i]->IntParams, list[i - 1]->IntParams);
                EXPECT_GE(list[i]->Reward, list[i - 1]->Reward);
            }
        }
    }
}

TEST_F(ShippedTables, EveryTaskTextHasALanguageRow) {
    const auto* tasks = TaskManager::GetDatas();
    const auto* texts = LanguageManager::GetDatas();
    ASSERT_NE(tasks, nullptr);
    ASSERT_NE(texts, nullptr);
    std::set<std::string> keys;
    // The simplified Chinese text itself is the lookup key, so a task text must match this column
    // exactly; one extra space would leave it without a translation.
    for (const Language& l : *texts) keys.insert(l.ChineseSimplified);
    for (const Task& t : *tasks) {
        EXPECT_TRUE(keys.count(t.Name)) << t.ID << " " << t.Name;
        EXPECT_TRUE(keys.count(t.Desc)) << t.ID << " " << t.Desc;
    }
}

// Free, filled and disabled cells of the three staged boards, and the piece that solves each.
TEST_F(ShippedTables, TheTutorialBoardsAreTheThreeStagedLayouts) {
    auto in = [](int v, std::initializer_list<int> s) { return std::find(s.begin(), s.end(), v) != s.end(); };
    // These are the states after decoding; the table's cell codes hold them one higher.
    enum { Free = 0, Fill = 1, NoUse = 4 };
    struct Expect {
        int id;
        std::vector<int> pieces;
        int colour;
        std::function<int(int, int)> state;
    };
    const Expect boards[] = {
        {1,
         {11, 8, 12},
         0,
         [&](int x, int y) {
             // A band two cells high (y 4 and 5) crosses all ten x. Its middle is a 2 by 2 hole,
             // so 16 of the 20 cells are filled.
             return in(y, {4, 5}) ? (in(x, {4, 5}) ? Free : Fill) : NoUse;
         }},
        {2,
         {8, 9, 12},
         1,
         [&](int x, int y) {
             if (!in(x, {4, 5, 6})) return int(NoUse);
             // The hole is an L of five cells: (4,4), (5,4), (6,4), (4,5) and (4,6). The other 25
             // cells of the three columns are filled.
             const bool hole = (y == 4) || (x == 4 && in(y, {5, 6}));
             return hole ? int(Free) : int(Fill);
         }},
        {3,
         {4, 13, 5},
         3,
         [&](int x, int y) {
             // Two bars, each three cells wide, cross here. The 3 by 3 crossing is free and must
             // be tested first, because it also satisfies the condition for filled cells below.
             if (in(x, {4, 5, 6}) && in(y, {4, 5, 6})) return int(Free);
             return in(x, {4, 5, 6}) || in(y, {4, 5, 6}) ? int(Fill) : int(NoUse);
         }},
    };
    for (const auto& b : boards) {
        SCOPED_TRACE(b.id);
        const BlocksData* row = BlocksDataManager::GetSingleData(b.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Pieces(), b.pieces);
        const auto cells = row->CellCodes();
        ASSERT_TRUE(cells);
        ASSERT_EQ(cells->size(), 100u);
        for (int x = 0; x < 10; ++x) {
            for (int y = 0; y < 10; ++y) {
                // x is the major index: cell (4,5) is element 45, not 54.
                const int code = (*cells)[x * 10 + y];
                // The low byte is the state plus one and the next byte is the colour. A filled
                // cell of colour 3 is 3 * 256 + 2 = 770, which gives state 1 and colour 3. The
                // colour is compared for filled cells only.
                const int state = (code & 255) - 1;
                ASSERT_EQ(state, b.state(x, y)) << "cell " << x << "," << y;
                if (state == Fill) {
                    EXPECT_EQ((code >> 8) & 255, b.colour);
                }
            }
        }
    }
    EXPECT_TRUE(errors.lines.empty());
}

// The loader skips a column its row class lacks without a word (a sheet may carry notes), so a
// misspelt column name in a shipped table would read as empty cells: here it fails.
TEST(ShippedTableColumns, EveryColumnNameIsOneTheGameReads) {
    const auto text = [](const char* name) {
        std::ifstream in(std::filesystem::path(PEBBLIX_SOURCE_ASSETS) / "tables" /
                         (std::string(name) + ".txt"));
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    const std::vector<std::string> none;
    EXPECT_EQ(LoadLocalTable::UnknownColumns<Sound>(text("Sound")), none);
    EXPECT_EQ(LoadLocalTable::UnknownColumns<Language>(text("Language")), none);
    EXPECT_EQ(LoadLocalTable::UnknownColumns<Task>(text("Task")), none);
    EXPECT_EQ(LoadLocalTable::UnknownColumns<BlocksData>(text("BlocksData")), none);
    // And what such a typo looks like.
    EXPECT_EQ(LoadLocalTable::UnknownColumns<Sound>("t\nID\tNmae\t\tURL\n1\ta\tb\n"),
              std::vector<std::string>{"Nmae"});
}

}  // namespace
}  // namespace pebblix
