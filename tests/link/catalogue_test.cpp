#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "core/TestSeams.h"
#include "data/PrefsCacheMgr.h"
#include "link/catalogue/ImgMgr.h"
#include "link/catalogue/LevelMgr.h"
#include "link/catalogue/ShapeMgr.h"
#include "link_test_util.h"

namespace pebblix::test {
namespace {

using Catalogue = LinkEnvFixture;

std::set<int> Draws(bool changeTools, int times = 400) {
    std::set<int> seen;
    for (int i = 0; i < times; ++i) seen.insert(ImgMgr::GetRandomImg(changeTools));
    return seen;
}

TEST_F(Catalogue, NewBoardsTakeTheImageSetTheStarTotalUnlocks) {
    stars = 0;
    EXPECT_EQ(Draws(false), (std::set<int>{9, 11, 32, 28}));
    stars = 29;
    EXPECT_EQ(Draws(false), (std::set<int>{9, 11, 32, 28}));
    stars = 30;  // slot 4 needs 30: open at 30, and the board right after the unlock shows it
    EXPECT_EQ(Draws(false, 20), (std::set<int>{34}));
    EXPECT_EQ(Draws(true), (std::set<int>{9, 11, 32, 28, 34}));
    EXPECT_TRUE(ImgMgr::IsOpen(30, 4));
    EXPECT_FALSE(ImgMgr::IsOpen(29, 4));
    stars = 31;
    EXPECT_EQ(Draws(false), (std::set<int>{9, 11, 32, 28, 34}));
    // A set bought with coins is open whatever the stars; one switched off is not used.
    ImgMgr::SetStatus(9);
    ImgMgr::LvClose[0] = 0;
    EXPECT_EQ(Draws(true), (std::set<int>{11, 32, 28, 34, 25}));
    // With every set switched off a board still gets the first set.
    ImgMgr::LvClose.fill(0);
    EXPECT_EQ(ImgMgr::GetRandomImg(true), 9);
    EXPECT_TRUE(LoggedContaining("no image set is open"));
}

TEST_F(Catalogue, PricesAndGoalsFollowProgress) {
    ImgMgr::SetMaxLv(1);
    EXPECT_EQ(ImgMgr::GetOpenCoin(4), 2320);
    ImgMgr::SetMaxLv(21);
    EXPECT_EQ(ImgMgr::GetOpenCoin(4), 1520);
    EXPECT_LE(ImgMgr::GetOpenCoin(1), 0);  // a free slot is "cheaper than free" once the player is far
    EXPECT_EQ(ImgMgr::GetOpenBgCoin(2), 2000);
    EXPECT_EQ(ImgMgr::GetBgLv(3), 8);
    EXPECT_EQ(ImgMgr::GetOpenCoin(35), -880);  // out of range reads as 0 stars, logged
    EXPECT_TRUE(LoggedContaining("out of range"));

    stars = 0;
    EXPECT_EQ(ImgMgr::GetNextStar(), 30);
    EXPECT_EQ(ImgMgr::GetIndex(), 9);
    stars = 100;
    EXPECT_EQ(ImgMgr::GetNextStar(), 120);
    EXPECT_EQ(ImgMgr::GetIndex(), 17);
    stars = 9000;
    EXPECT_EQ(ImgMgr::GetNextStar(), 0);
    EXPECT_EQ(ImgMgr::GetIndex(), 0);
}

TEST_F(Catalogue, ProgressAndFlagsAreStoredAndReadBack) {
    ImgMgr::InitMaxLv();
    EXPECT_EQ(ImgMgr::MaxLv(), 1);
    ImgMgr::SetCurLv(5);
    EXPECT_EQ(ImgMgr::MaxLv(), 5);
    ImgMgr::SetCurLv(3);  // replaying an earlier level keeps the highest
    EXPECT_EQ(ImgMgr::CurLv(), 3);
    EXPECT_EQ(PrefsCacheMgr::GetInt("LLKMaxNum"), 5);

    ImgMgr::SetBgStatus(4);
    EXPECT_EQ(PrefsCacheMgr::GetInt("_SelectBg"), 4);
    ImgMgr::SetStatus(7);
    ImgMgr::Save();
    EXPECT_EQ(PrefsCacheMgr::GetString("LvStatus"),
              "{\"target\":[1,1,1,1,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]}");

    ImgMgr::ResetCatalogue();
    ImgMgr::InitMaxLv();
    ImgMgr::Open();
    EXPECT_EQ(ImgMgr::MaxLv(), 5);
    EXPECT_EQ(ImgMgr::SelectBg_, 4);
    EXPECT_EQ(ImgMgr::GetStatus(7), 1);
    EXPECT_EQ(ImgMgr::GetBgStatus(4), 1);
}

TEST_F(Catalogue, DamagedStoredValuesLeaveTheBuiltInOnes) {
    PrefsCacheMgr::SetInt("LLKMaxNum", -4);
    PrefsCacheMgr::SetInt("_SelectBg", 40);
    PrefsCacheMgr::SetString("LvStatus", "{\"target\":[1,1,");
    PrefsCacheMgr::SetString("BgStatus", "{\"target\":[1,1,1]}");  // short: the rest keep their defaults
    PrefsCacheMgr::SetString("LvClose", "[\"no\"]");
    ImgMgr::InitMaxLv();
    ImgMgr::Open();
    EXPECT_EQ(ImgMgr::MaxLv(), 1);
    EXPECT_EQ(ImgMgr::SelectBg_, 0);
    EXPECT_EQ(ImgMgr::LvStatus, ImgMgr::kLvStatus);
    EXPECT_EQ(ImgMgr::GetBgStatus(2), 1);
    EXPECT_EQ(ImgMgr::GetBgStatus(3), 0);
    EXPECT_EQ(ImgMgr::LvClose, ImgMgr::kLvClose);
}

TEST_F(Catalogue, ThemeBoughtIsCountedOnce) {
    int counted = 0;
    TestSeams::Get().themeBought = [&] { ++counted; };
    ImgMgr::SetStatus(5);
    ImgMgr::SetStatus(99);
    TestSeams::Reset();
    EXPECT_EQ(counted, 1);
}

// The two header lines of the level table.
constexpr const char* kLevelHead =
    "level\tshape\tseconds\tbombs\tup\tdown\tleft\tright\thammers\n"
    "_ID\t_Shapeid\t_Time\t_Boom\t_Up\t_Down\t_Left\t_Right\t_Props\n";
constexpr const char* kShapeHead = "outline\twidth\theight\tcells\n_ID\t_Row\t_Col\t_Datas\n";

std::string LevelLines(int count) {
    std::string text = kLevelHead;
    for (int i = 0; i < count; ++i)
        text += std::to_string(i) + "\t5050\t" + std::to_string(60 + i) + "\t0\t0\t0\t0\t0\t0\n";
    return text;
}

TEST_F(Catalogue, LevelsPastTheLastRecordComeFromTheLastFifteenHundred) {
    LevelMgr levels;
    ASSERT_EQ(levels.Load(LevelLines(1600)), 1600);
    EXPECT_EQ(levels.GetLvData(1)->ID_, 1);
    EXPECT_EQ(levels.GetLvData(1599)->ID_, 1599);
    // Each level past the records always gets the same record, so its saved board resumes on its
    // shape; the levels together spread over the whole tail.
    std::set<int> seen;
    for (int lv = 1600; lv < 21600; ++lv) {
        const int id = levels.GetLvData(lv)->ID_;
        ASSERT_EQ(levels.GetLvData(lv)->ID_, id) << "level " << lv;
        seen.insert(id);
    }
    EXPECT_EQ(*seen.begin(), 100);
    EXPECT_EQ(*seen.rbegin(), 1599);
    EXPECT_GT(seen.size(), 1400u);

    LevelMgr few;  // fewer records than the tail: all of them take part
    ASSERT_EQ(few.Load(LevelLines(10)), 10);
    std::set<int> small;
    for (int lv = 10; lv < 510; ++lv) small.insert(few.GetLvData(lv)->ID_);
    EXPECT_EQ(small.size(), 10u);
    EXPECT_EQ(LevelMgr::inst(), &few);

    LevelMgr none;
    EXPECT_EQ(none.GetLvData(1), nullptr);
}

TEST_F(Catalogue, MalformedLevelRecordsAreSkippedWithoutShiftingLaterLevels) {
    LevelMgr levels;
    const std::string text = std::string(kLevelHead) +
                             "0\t5050\t60\t0\t0\t0\t0\t0\t0\n"
                             "1\t5050\t70\t0\t0\t0\t0\t0\t1\n"
                             "2\t5050\tsixty\t0\t0\t0\t0\t0\t0\n"  // not a number
                             "3\t5050\t0\t0\t0\t0\t0\t0\t0\n"      // no time
                             "4\t5050\t90\t-1\t0\t0\t0\t0\t0\n"    // negative bombs
                             "5\t5050\t100\t0\t0\t0\t0\n"          // too few fields
                             "1\t5050\t110\t0\t0\t0\t0\t0\t0\n"    // id given twice
                             "\n"
                             "6\t5060\t120\t2\t0\t1\t0\t0\t1\r\n";
    ASSERT_EQ(levels.Load(text, "test"), 7);
    EXPECT_EQ(levels.GetLvData(6)->Shapeid_, 5060);
    EXPECT_EQ(levels.GetLvData(6)->Boom_, 2);
    EXPECT_EQ(levels.GetLvData(4)->Time_, 70);  // the hole takes the last good record
    EXPECT_EQ(levels.GetLvData(4)->ID_, 4);
    EXPECT_EQ(levels.GetLvData(1)->Time_, 70);
    // Five bad records, the table's own line about the cell that is no number, one about the holes.
    EXPECT_EQ(logged.size(), 7u);
    EXPECT_TRUE(LoggedContaining("表数据错误: Row=5 Column=3 Name=_Time Want=int Get=sixty"));
    EXPECT_TRUE(LoggedContaining("test:5: level skipped, a field is not a number"));
    EXPECT_TRUE(LoggedContaining("test:8: level skipped, expected 9 fields, found 7"));
}

TEST_F(Catalogue, ATableWithoutAColumnTheRecordsNeedLoadsNothingAndSaysWhich) {
    LevelMgr levels;
    EXPECT_EQ(
        levels.Load("t\n_ID\t_Shapeid\t_Boom\t_Up\t_Down\t_Left\t_Right\t_Props\n1\t5050\t0\t0\t0\t0\t0\t0\n",
                    "test"),
        0);
    EXPECT_TRUE(LoggedContaining("test: no column \"_Time\""));
    EXPECT_EQ(levels.GetLvData(1), nullptr);
    // A column the records do not use is a note for people.
    ShapeMgr shapes;
    EXPECT_EQ(
        shapes.Load("t\n_ID\t_Row\t_Col\tname\t_Datas\n5050\t5\t5\theart\t00000/00000/01110/00000/00000\n"),
        1);
    EXPECT_EQ(shapes.GetShape(5050)->TileCount(), 22);
}

TEST_F(Catalogue, MalformedShapesAreSkipped) {
    ShapeMgr shapes;
    const std::string text = std::string(kShapeHead) +
                             "5050\t5\t5\t10001/00000/00100/00000/10001\n"  // good: 20 tiles
                             "5051\t5\t5\t00000/00000/00000/00000/00000\n"  // 25 tiles: odd
                             "5052\t4\t4\t0000/0000/0000/0000\n"            // no layout for 4-4
                             "5053\t5\t5\t00000/00000/00000/00000\n"        // a row short
                             "5054\t5\t5\t0000x/00000/00000/00000/00001\n"  // not a digit
                             "5050\t5\t5\t00000/00000/00000/00000/00001\n"  // id twice
                             "5055\t5\t5\t11111/11111/11111/11111/11111\n"  // no tile
                             "6080\t6\t8\t000000/000000/000000/000000/000000/000000/000000/000000\n";
    ASSERT_EQ(shapes.Load(text), 2);
    const ShapeData* s = shapes.GetShape(5050);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Row_, 5);
    EXPECT_EQ(s->TileCount(), 20);
    EXPECT_EQ(s->Datas_[0], 1);
    EXPECT_EQ(s->Datas_[1], 0);
    EXPECT_EQ(shapes.GetShape(6080)->TileCount(), 48);
    EXPECT_EQ(logged.size(), 6u);
    EXPECT_EQ(shapes.GetShape(42), nullptr);
    EXPECT_TRUE(LoggedContaining("没有找到相关的shape数据:42"));
}

}  // namespace
}  // namespace pebblix::test
