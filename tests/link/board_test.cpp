/*
 * Exercises LLLookLogic without a real window: dealing, shuffling, linking, saving and resuming a
 * board, with FakeView taking the draw calls. Init is the usual way in; it resumes the board
 * stored under the level's number or deals a new one, then draws it. Other tests fill Box_ by hand
 * and call a single step. Tiles come from a pool, so a test that replaces Box_ gives the old tiles
 * back first. Shuffles vary with TimeMgr::MsTime, which the fixture pins and some loops change to
 * get other deals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/PoolsMgr.h"
#include "core/TimeMgr.h"
#include "link/ILLLookView.h"
#include "link/LLLookLogic.h"
#include "link/board/LLLBox.h"
#include "link/board/PoolExt.h"
#include "link/catalogue/LevelData.h"
#include "link_test_util.h"

namespace pebblix::test {
namespace {

// Builds an outline w cells wide and h high, stored row after row, where 0 is a cell with a tile
// and 1 a hole. Row_ takes the width and Col_ the height. The id is w * 1000 + h * 10, so 5 by 8
// gets 5080.
ShapeData Shape(int w, int h, const std::string& holes = "") {
    ShapeData s;
    s.ID_ = w * 1000 + h * 10;
    s.Row_ = static_cast<uint8_t>(w);
    s.Col_ = static_cast<uint8_t>(h);
    s.Datas_.assign(static_cast<size_t>(w * h), 0);
    // `holes`: cells "x,y;x,y" left empty.
    size_t pos = 0;
    while (pos < holes.size()) {
        // After the last cell find returns npos, which min cuts to the string's length; pos then
        // lands one past the end and the loop stops.
        const size_t semi = std::min(holes.find(';', pos), holes.size());
        const std::string cell = holes.substr(pos, semi - pos);
        const int x = std::stoi(cell.substr(0, cell.find(','))),
                  y = std::stoi(cell.substr(cell.find(',') + 1));
        // Cells are written from 1: "5,7" on a board 9 wide is entry (7 - 1) * 9 + (5 - 1) = 58.
        s.Datas_[static_cast<size_t>((y - 1) * w + (x - 1))] = 1;
        pos = semi + 1;
    }
    return s;
}

// Time_ is in seconds while the logic's clocks run in milliseconds, so 90 here is expected as
// 90000 in AllTime_ and CurTime_.
LevelData Level(int seconds, int bombs = 0, int hammers = 0) {
    LevelData d;
    d.Time_ = seconds;
    d.Boom_ = bombs;
    d.Props_ = hammers;
    return d;
}

// Stands in for the game window: counts the calls and keeps the tile contract (a redraw without
// refash gives back the tiles it showed).
class FakeView : public ILLLookView {
  public:
    ~FakeView() override { ReleaseShown(); }
    void RestartDraw(const std::vector<LLLBox*>& box, LLLookLogic&, int w, int h, bool refash) override {
        ++redraws;
        lastRefash = refash;
        width = w;
        height = h;
        // The old tiles must go back before `shown` is overwritten, as the view would lose track
        // of them otherwise. A shuffle in play redraws with refash true; its tiles are still on
        // the board, so none are given back then.
        if (!refash) ReleaseShown();
        shown = box;
    }
    void MoveXY(const std::vector<LLLBox*>&, bool) override { ++moves; }
    void BeginGame() override { ++begins; }
    void UpdateBar(int cur, int all) override {
        barCur = cur;
        barAll = all;
    }
    void ReleaseShown() {
        // Clearing the list after the resets keeps a later call, such as the destructor's, from
        // giving the same tiles back twice.
        for (LLLBox* b : shown) PoolsMgr::Reset(b);
        shown.clear();
    }
    // The bar values start at -1, so a bar that was never updated can't pass for one standing at
    // 0.
    int redraws = 0, moves = 0, begins = 0, barCur = -1, barAll = -1, width = 0, height = 0;
    bool lastRefash = false;
    std::vector<LLLBox*> shown;
};

using Record = std::tuple<int, int, int, int, int, int, bool>;  // x, y, picture, set, bomb time, max, hammer

// Copies the tiles into plain values, which stay comparable after the tiles change or go back to
// the pool. List order is part of the comparison.
std::vector<Record> Records(const std::vector<LLLBox*>& box) {
    std::vector<Record> r;
    for (const LLLBox* b : box)
        r.emplace_back(b->X, b->Y, b->ImgIndex_, b->BigImgIndex_, b->BomTime_, b->_maxtime, b->isCuizi);
    return r;
}

// Tiles leave the board two at a time, so a full board needs an even count for every picture found
// here.
std::map<int, int> PictureCounts(const std::vector<LLLBox*>& box) {
    std::map<int, int> n;
    for (const LLLBox* b : box) ++n[b->ImgIndex_];
    return n;
}

class Board : public LinkEnvFixture {
  protected:
    void SetUp() override {
        LinkEnvFixture::SetUp();
        // Shuffles depend on this clock, so each test starts from the same value.
        Vex::Time::TimeMgr::MsTime = 777;
    }
    void TearDown() override {
        // Destroying the view gives its tiles back to the pool, so it has to happen before the
        // base fixture is torn down.
        view.reset();
        LinkEnvFixture::TearDown();
    }
    std::unique_ptr<FakeView> view = std::make_unique<FakeView>();
    LLLookLogic logic;
};

TEST_F(Board, PicturesAreDealtInPairsInCellOrder) {
    const ShapeData full = Shape(5, 8);
    // RandomCreate gets the cells as a flat list without their size, so the width and height must
    // be set before the call.
    logic.MaxWidth_ = 5;
    logic.MaxHeight_ = 8;
    std::vector<LLLBox*> list = logic.RandomCreate(false, full.Datas_);
    ASSERT_EQ(list.size(), 40u);
    EXPECT_TRUE(logic.BigImg_ == 9 || logic.BigImg_ == 11 || logic.BigImg_ == 32 || logic.BigImg_ == 28);
    // Tile c (in cell order) has picture a + c/2; odd ones were put in front, so the list holds
    // tiles 39, 37, …, 1 and then 0, 2, …, 38.
    const int a = list[20]->ImgIndex_;
    // For k = 3, tiles 6 and 7 stand at list places 23 and 16 and share picture (a + 3) % 21. Tile
    // 6 is at x = 6 % 5 + 1 = 2, y = 6 / 5 + 1 = 2, and tile 7 right beside it at x = 3.
    for (int k = 0; k < 20; ++k) {
        const LLLBox* even = list[static_cast<size_t>(20 + k)];
        const LLLBox* odd = list[static_cast<size_t>(19 - k)];
        EXPECT_EQ(even->ImgIndex_, (a + k) % 21);
        EXPECT_EQ(odd->ImgIndex_, (a + k) % 21);
        EXPECT_EQ(even->X, (2 * k) % 5 + 1);
        EXPECT_EQ(even->Y, (2 * k) / 5 + 1);
        EXPECT_EQ(odd->X, (2 * k + 1) % 5 + 1);
        EXPECT_EQ(odd->Y, (2 * k + 1) / 5 + 1);
        EXPECT_EQ(even->BigImgIndex_, logic.BigImg_);
    }
    // 40 tiles are 20 pairs, fewer than the 21 pictures, so no picture comes round again and each
    // count is exactly 2.
    for (auto [picture, n] : PictureCounts(list)) EXPECT_EQ(n, 2) << picture;
    for (LLLBox* b : list) PoolsMgr::Reset(b);

    // Holes are skipped; on a board of more than 42 tiles the pictures wrap and still pair up.
    logic.MaxWidth_ = 9;
    logic.MaxHeight_ = 13;
    list = logic.RandomCreate(false, Shape(9, 13, "5,7").Datas_);
    // 9 × 13 = 117 cells less one hole leave 116 tiles, or 58 pairs. Going round the 21 pictures,
    // 16 of them get three pairs and 5 get two, so the check below asks only for even counts.
    ASSERT_EQ(list.size(), 116u);
    EXPECT_TRUE(
        std::none_of(list.begin(), list.end(), [](const LLLBox* b) { return b->X == 5 && b->Y == 7; }));
    for (auto [picture, n] : PictureCounts(list)) EXPECT_EQ(n % 2, 0) << picture;
    for (LLLBox* b : list) PoolsMgr::Reset(b);
}

TEST_F(Board, ANewBoardIsShuffledLinkableSavedAndDrawn) {
    logic.Init(Level(90, 2, 1), Shape(7, 10), view.get(), 7, false, false);
    EXPECT_EQ(logic.ModelStr_, "7-10");
    ASSERT_EQ(logic.Box_.size(), 70u);
    EXPECT_EQ(logic.MaxNum_, 70);
    // The goals come to 1.5, 3.5 and 5 points a tile: 70 tiles give 105, 245 and 350.
    EXPECT_EQ(logic.StarScore_, (std::array<int, 3>{105, 245, 350}));
    EXPECT_EQ(logic.AllTime_, 90000);
    EXPECT_EQ(logic.CurTime_, 90000);
    std::vector<Point> path;
    EXPECT_TRUE(logic.DrawLine(path));
    for (auto [picture, n] : PictureCounts(logic.Box_)) EXPECT_EQ(n % 2, 0) << picture;
    // A _maxtime of 100000 ms marks a bomb; a tile without one has 0. The two expected here are
    // the level's bomb count.
    EXPECT_EQ(
        std::count_if(logic.Box_.begin(), logic.Box_.end(), [](auto* b) { return b->_maxtime == 100000; }),
        2);
    EXPECT_EQ(std::count_if(logic.Box_.begin(), logic.Box_.end(), [](auto* b) { return b->isCuizi; }), 1);

    EXPECT_EQ(view->redraws, 1);
    EXPECT_FALSE(view->lastRefash);
    EXPECT_EQ(view->begins, 1);
    EXPECT_EQ(view->barCur, 90000);
    EXPECT_EQ(view->barAll, 90000);
    // The keys end in the level number given to Init, here 7, which keeps the stored boards of
    // different levels apart.
    EXPECT_EQ(PrefsCacheMgr::GetInt("MAX_NUM7"), 70);
    EXPECT_EQ(PrefsCacheMgr::GetInt("BoxMaxTime7"), 90000);
    EXPECT_EQ(PrefsCacheMgr::GetInt("BoxCurTime7"), 90000);
    const auto stored = nlohmann::json::parse(PrefsCacheMgr::GetString("BoxData7"));
    ASSERT_EQ(stored["target"].size(), 70u);
    EXPECT_EQ(stored["target"][0]["X"], logic.Box_[0]->X);
}

// Compares the stored text as a whole, so a renamed, moved or added field fails here even if the
// logic could still read its own output.
TEST_F(Board, TheStoredBoardKeepsItsFieldOrder) {
    // Init is called for the storage key it sets, BoxData3, which SaveBox writes to. Its dealt
    // tiles are given back, as no view holds them, and two known ones take their place.
    logic.Init(Level(60), Shape(5, 5, "3,3"), nullptr, 3, false, false);
    for (LLLBox* b : logic.Box_) PoolsMgr::Reset(b);
    logic.Box_ = {PoolExt::GetLLLBox(11, 4, 2, 3), PoolExt::GetLLLBox(11, 4, 5, 1)};
    logic.Box_[1]->SetMaxTime(100000);
    logic.Box_[1]->BomTime_ = 64000;
    logic.Box_[0]->isCuizi = true;
    logic.SaveBox();
    EXPECT_EQ(
        PrefsCacheMgr::GetString("BoxData3"),
        "{\"target\":[{\"_BigImgIndex\":11,\"_ImgIndex\":4,\"X\":2,\"Y\":3,\"_BomTime\":0,\"_maxtime\":0,"
        "\"isCuizi\":true},{\"_BigImgIndex\":11,\"_ImgIndex\":4,\"X\":5,\"Y\":1,\"_BomTime\":64000,"
        "\"_maxtime\":100000,\"isCuizi\":false}]}");
}

TEST_F(Board, ReopeningALevelResumesItsBoardClockAndScore) {
    logic.Init(Level(120, 1, 1), Shape(6, 8), view.get(), 12, false, false);
    // Play a little: take away one pair, let the clock run, score some points.
    auto first = logic.Box_.begin();
    // The tiles are removed as a pair because a picture left alone makes the stored board invalid,
    // and the second Init would then deal a new one instead of resuming.
    auto partner = std::find_if(first + 1, logic.Box_.end(),
                                [&](auto* b) { return b->ImgIndex_ == (*first)->ImgIndex_; });
    ASSERT_NE(partner, logic.Box_.end());
    // The partner goes first: erasing the front tile would shift the list and make the `partner`
    // iterator invalid.
    logic.Box_.erase(partner);
    logic.Box_.erase(logic.Box_.begin());
    logic.CurTime_ = 71234;
    logic.SetStarNum(90);
    logic.SaveBox();
    const auto saved = Records(logic.Box_);

    // A second logic with its own view plays the part of a later visit, so tiles, clock and score
    // can reach it only through the stored values.
    LLLookLogic again;
    FakeView view2;
    again.Init(Level(120, 1, 1), Shape(6, 8), &view2, 12, false, false);
    EXPECT_EQ(Records(again.Box_), saved);  // same tiles, same order: no shuffle, no new bombs
    EXPECT_EQ(again.CurTime_, 71234);
    EXPECT_EQ(again.AllTime_, 120000);
    EXPECT_EQ(again.StarNum(), 90);
    EXPECT_EQ(again.MaxNum_, 48);  // the star goals stay those of the full board
    EXPECT_EQ(again.StarScore_, (std::array<int, 3>{72, 168, 240}));
    // 90 points pass the first goal of 72 but not the second of 168, hence star level 1.
    EXPECT_EQ(again.StarLv_, 1);
    // The image set is taken from the resumed tiles rather than drawn anew, so old and new draws
    // show the same pictures.
    EXPECT_EQ(again.BigImg_, std::get<3>(saved.front()));
    EXPECT_EQ(view2.redraws, 1);

    // A restart ignores what is stored.
    again.Init(Level(120, 1, 1), Shape(6, 8), &view2, 12, true, false);
    // The stored board had 46 tiles, so 48 shows that a full one was dealt.
    EXPECT_EQ(again.Box_.size(), 48u);
    EXPECT_EQ(again.CurTime_, 120000);
    EXPECT_EQ(again.StarNum(), 0);
    EXPECT_EQ(again.StarLv_, 0);
}

TEST_F(Board, AFinishedLevelStoresAnEmptyBoardAndStartsAfreshNextTime) {
    logic.Init(Level(60), Shape(5, 6), view.get(), 4, false, false);
    logic.SaveBox(true);
    EXPECT_TRUE(logic.Box_.empty());
    // An empty list parses well but counts as no board to resume, which is why the next Init deals
    // all 30 tiles.
    EXPECT_EQ(PrefsCacheMgr::GetString("BoxData4"), "{\"target\":[]}");
    logic.Init(Level(60), Shape(5, 6), view.get(), 4, false, false);
    EXPECT_EQ(logic.Box_.size(), 30u);
}

TEST_F(Board, AStoredBoardThatDoesNotParseOrFitIsReplaced) {
    // The entries are read against a 5 × 8 level. Cells count from 1, as 0 is the ring around the
    // board, so y = 9 is past its 8 rows. Pictures run from 0 to 20, the image set must be a known
    // one, and BomTime may not exceed _maxtime. Where an entry is about a tile's place, a second
    // tile with the same picture keeps the count even, so only the place can be the reason for
    // refusing it.
    const std::vector<std::pair<const char*, std::string>> bad = {
        {"not JSON", "{\"target\":[{\"_BigImgIndex\":9,"},
        {"not an object", "[1,2,3]"},
        {"no tile list", "{\"tiles\":[]}"},
        {"a field missing",
         "{\"target\":[{\"_BigImgIndex\":9,\"_ImgIndex\":1,\"X\":1,\"Y\":1,\"_BomTime\":0,"
         "\"isCuizi\":false},{\"_BigImgIndex\":9,\"_ImgIndex\":1,\"X\":2,\"Y\":1,\"_BomTime\":0,"
         "\"_maxtime\":0,\"isCuizi\":false}]}"},
        {"a text for a number",
         "{\"target\":[{\"_BigImgIndex\":9,\"_ImgIndex\":\"1\",\"X\":1,\"Y\":1,\"_BomTime\":0,"
         "\"_maxtime\":0,\"isCuizi\":false}]}"},
        {"a tile in the ring",
         "{\"target\":[{\"_BigImgIndex\":9,\"_ImgIndex\":1,\"X\":0,\"Y\":1,\"_BomTime\":0,"
         "\"_maxtime\":0,\"isCuizi\":false},{\"_BigImgIndex\":9,\"_ImgIndex\":1,\"X\":2,\"Y\":1,"
         "\"_BomTime\":0,\"_maxtime\":0,\"isCuizi\":false}]}"},
        {"a tile past the board",
         "{\"target\":[{\"_BigImgIndex\":9,\"_ImgIndex\":1,\"X\":1,\"Y\":9,\"_BomTime\":0,"
         "\"_maxtime\":0,\"isCuizi\":false},{\"_BigImgIndex\":9,\"_ImgIndex\":1,\"X\":2,\"Y\":1,"
         "\"_BomTime\":0,\"_maxtime\":0,\"isCuizi\":false}]}"},
        {"two tiles on one cell",
         "{\"target\":[{\"_BigImgIndex\":9,\"_ImgIndex\":1,\"X\":2,\"Y\":1,\"_BomTime\":0,"
         "\"_maxtime\":0,\"isCuizi\":false},{\"_BigImgIndex\":9,\"_ImgIndex\":1,\"X\":2,\"Y\":1,"
         "\"_BomTime\":0,\"_maxtime\":0,\"isCuizi\":false}]}"},
        {"a picture alone",
         "{\"target\":[{\"_BigImgIndex\":9,\"_ImgIndex\":1,\"X\":1,\"Y\":1,\"_BomTime\":0,"
         "\"_maxtime\":0,\"isCuizi\":false}]}"},
        {"a picture out of range",
         "{\"target\":[{\"_BigImgIndex\":9,\"_ImgIndex\":21,\"X\":1,\"Y\":1,\"_BomTime\":0,"
         "\"_maxtime\":0,\"isCuizi\":false},{\"_BigImgIndex\":9,\"_ImgIndex\":21,\"X\":2,"
         "\"Y\":1,\"_BomTime\":0,\"_maxtime\":0,\"isCuizi\":false}]}"},
        {"an unknown image set",
         "{\"target\":[{\"_BigImgIndex\":7,\"_ImgIndex\":1,\"X\":1,\"Y\":1,\"_BomTime\":0,"
         "\"_maxtime\":0,\"isCuizi\":false},{\"_BigImgIndex\":7,\"_ImgIndex\":1,\"X\":2,"
         "\"Y\":1,\"_BomTime\":0,\"_maxtime\":0,\"isCuizi\":false}]}"},
        {"a bomb with more time than it had",
         "{\"target\":[{\"_BigImgIndex\":9,\"_ImgIndex\":1,\"X\":1,\"Y\":1,"
         "\"_BomTime\":5,\"_maxtime\":0,\"isCuizi\":false},{\"_BigImgIndex\":9,"
         "\"_ImgIndex\":1,\"X\":2,\"Y\":1,\"_BomTime\":0,\"_maxtime\":0,"
         "\"isCuizi\":false}]}"},
    };
    for (const auto& [what, text] : bad) {
        SCOPED_TRACE(what);
        // Without this, a message logged for an earlier entry would satisfy the check for this
        // one.
        logged.clear();
        PrefsCacheMgr::SetString("BoxData5", text);
        // The clock left over from the refused board must be dropped with it: 3000 ms are stored,
        // yet the new board starts with its full 80000.
        PrefsCacheMgr::SetInt("BoxCurTime5", 3000);
        logic.Init(Level(80), Shape(5, 8), view.get(), 5, false, false);
        EXPECT_EQ(logic.Box_.size(), 40u);
        EXPECT_EQ(logic.CurTime_, 80000);
        EXPECT_TRUE(LoggedContaining("stored board \"BoxData5\" ignored"));
        // The replacement is stored at once.
        EXPECT_EQ(nlohmann::json::parse(PrefsCacheMgr::GetString("BoxData5"))["target"].size(), 40u);
    }
    // A board that parses and fits but lost its clock keys gets the level's time.
    PrefsCacheMgr::SetString(
        "BoxData5", std::string("{\"target\":[{\"_BigImgIndex\":9,\"_ImgIndex\":1,\"X\":1,\"Y\":1,"
                                "\"_BomTime\":0,\"_maxtime\":0,\"isCuizi\":false},{\"_BigImgIndex\":9,"
                                "\"_ImgIndex\":1,\"X\":2,\"Y\":1,\"_BomTime\":0,\"_maxtime\":0,"
                                "\"isCuizi\":false}]}"));
    // A stored full time of 0 counts as lost, so AllTime_ falls back to the level's 80 * 1000 ms
    // while the two tiles are still resumed.
    PrefsCacheMgr::SetInt("BoxMaxTime5", 0);
    logic.Init(Level(80), Shape(5, 8), view.get(), 5, false, false);
    EXPECT_EQ(logic.Box_.size(), 2u);
    EXPECT_EQ(logic.AllTime_, 80000);
    EXPECT_EQ(logic.CurTime_, 80000);
    // MaxNum_ counts the tiles of the level's outline, 5 × 8 = 40, not the two that are left.
    EXPECT_EQ(logic.MaxNum_, 40);
}

TEST_F(Board, AReshuffleInPlayKeepsBombsWithTheirTimeAndHammers) {
    logic.Init(Level(200, 3, 2), Shape(8, 12), view.get(), 40, false, false);
    logic.Box_[5]->SetMaxTime(100000);  // one more bomb, part spent
    logic.Box_[5]->BomTime_ = 43210;
    // The key leaves out the cell, and a multiset ignores list order, so this compares just what
    // the pictures carry: kind, bomb times and hammer. The cells are compared on their own, in
    // list order.
    const auto key = [](const LLLBox* b) {
        return std::tuple(b->ImgIndex_, b->_maxtime, b->BomTime_, b->isCuizi);
    };
    std::multiset<std::tuple<int, int, int, bool>> before, after;
    std::vector<std::pair<int, int>> cellsBefore, cellsAfter;
    for (const LLLBox* b : logic.Box_) {
        before.insert(key(b));
        cellsBefore.emplace_back(b->X, b->Y);
    }
    for (int round = 0; round < 5; ++round) {
        // A new clock value gives each round its own shuffle.
        Vex::Time::TimeMgr::MsTime = 1000 + round;
        logic.RandomPos(false, true);
        after.clear();
        cellsAfter.clear();
        for (const LLLBox* b : logic.Box_) {
            after.insert(key(b));
            cellsAfter.emplace_back(b->X, b->Y);
        }
        EXPECT_EQ(after, before);            // what a picture carries moves with it; nothing is added
        EXPECT_EQ(cellsAfter, cellsBefore);  // tiles keep their cells, pictures move
        std::vector<Point> path;
        EXPECT_TRUE(logic.DrawLine(path));
        EXPECT_TRUE(view->lastRefash);
    }
}

TEST_F(Board, BombsAndHammersStopWhenNoTileIsLeftForThem) {
    logic.Box_ = {PoolExt::GetLLLBox(9, 0, 1, 1), PoolExt::GetLLLBox(9, 0, 2, 1),
                  PoolExt::GetLLLBox(9, 1, 3, 1)};
    // With three tiles and the last kept out of the draw, two bombs find a place and the third
    // ends the run with a log line. Hammers are drawn independently of bombs, so the same two
    // tiles end up with both marks.
    logic.RandomBom(5);
    logic.RandomCuizi(5);
    EXPECT_EQ(logic.Box_[0]->_maxtime, 100000);
    EXPECT_EQ(logic.Box_[0]->BomTime_, 100000);
    EXPECT_EQ(logic.Box_[1]->_maxtime, 100000);
    EXPECT_EQ(logic.Box_[2]->_maxtime, 0);  // the last tile is never drawn
    EXPECT_TRUE(logic.Box_[0]->isCuizi && logic.Box_[1]->isCuizi);
    EXPECT_FALSE(logic.Box_[2]->isCuizi);
    EXPECT_TRUE(LoggedContaining("no tile left for bomb 3 of 5"));
    EXPECT_TRUE(LoggedContaining("no tile left for hammer 3 of 5"));
    for (LLLBox* b : logic.Box_) PoolsMgr::Reset(b);
    logic.Box_.clear();
}

// Two pairs set diagonally in a 2 × 2 block: a third of all deals link nowhere.
void DealDiagonalBlock(LLLookLogic& logic) {
    // Box_ may hold the tiles of the previous deal, which must return to the pool before the list
    // is replaced.
    for (LLLBox* b : logic.Box_) PoolsMgr::Reset(b);
    logic.MaxWidth_ = 5;
    logic.MaxHeight_ = 5;
    // The first tile's partner can lie beside it, below it or across the corner, and only the last
    // links nowhere. Here the 1s are at (2,2) and (3,3), with the 2s filling both corners between
    // them; a route round the outside would need three bends.
    logic.Box_ = {PoolExt::GetLLLBox(9, 1, 2, 2), PoolExt::GetLLLBox(9, 2, 3, 2),
                  PoolExt::GetLLLBox(9, 2, 2, 3), PoolExt::GetLLLBox(9, 1, 3, 3)};
}

TEST_F(Board, ShufflingAlwaysEndsOnALinkableBoard) {
    // RandomPos runs here without an Init before it, so the storage key is set by hand.
    logic.BOXDATA_KEY = "BoxData9";
    DealDiagonalBlock(logic);
    std::vector<Point> path;
    // The starting deal must have no link, otherwise RandomPos could pass by leaving the tiles as
    // they are.
    ASSERT_FALSE(logic.DrawLine(path));
    for (int seed = 0; seed < 60; ++seed) {
        Vex::Time::TimeMgr::MsTime = seed;
        logic.RandomPos(false, true);
        EXPECT_TRUE(logic.DrawLine(path)) << seed;
        EXPECT_EQ(PictureCounts(logic.Box_), (std::map<int, int>{{1, 2}, {2, 2}}));
    }
    // With a single shuffle allowed, the deals that fail are mended on purpose.
    logic.maxShuffles = 1;
    int mended = 0;
    for (int seed = 0; seed < 60; ++seed) {
        // Each seed starts again from the unlinkable block, so the result of one mending doesn't
        // carry over into the next count.
        DealDiagonalBlock(logic);
        logged.clear();
        Vex::Time::TimeMgr::MsTime = seed;
        logic.RandomPos(false, true);
        EXPECT_TRUE(logic.DrawLine(path)) << seed;
        // Mending may move pictures about but must not change how many there are of each.
        EXPECT_EQ(PictureCounts(logic.Box_), (std::map<int, int>{{1, 2}, {2, 2}}));
        mended += LoggedContaining("dealt one on purpose");
    }
    // A third of 60 deals is about 20. The wide bounds allow for chance, yet fail if mending
    // hardly ever happens or happens nearly every time.
    EXPECT_GT(mended, 5);
    EXPECT_LT(mended, 45);
}

TEST_F(Board, DrawLineReturnsTheFirstLinkablePairInListOrder) {
    // With a fixed seed the 300 boards are the same in every run, which the bounds on `found` at
    // the end rely on.
    engine::Random boards(99);
    std::vector<Point> path;
    int found = 0;
    for (int round = 0; round < 300; ++round) {
        for (LLLBox* b : logic.Box_) PoolsMgr::Reset(b);
        logic.Box_.clear();
        const int w = boards.Range(2, 10), h = boards.Range(2, 14);
        logic.MaxWidth_ = static_cast<uint8_t>(w);
        logic.MaxHeight_ = static_cast<uint8_t>(h);
        // `density` is the percentage of cells that get a tile. Few pictures on a thin board link
        // easily; many on a crowded one may not link at all.
        const int pictures = boards.Range(2, 22), density = boards.Range(20, 100);
        for (int y = 1; y <= h; ++y)
            for (int x = 1; x <= w; ++x)
                if (boards.Range(0, 100) < density)
                    logic.Box_.push_back(PoolExt::GetLLLBox(9, boards.Range(0, pictures), x, y));
        // The reference: the first (i, j) with equal pictures that a plain search links.
        std::vector<std::vector<bool>> occupied(static_cast<size_t>(w + 2), std::vector<bool>(h + 2, false));
        // The grid is two cells larger than the board each way, leaving an empty ring at 0 and at
        // w + 1 and h + 1 for routes round the outside.
        for (const LLLBox* b : logic.Box_) occupied[b->X][b->Y] = true;
        int wantI = -1, wantJ = -1;
        // Pairs are tried with i before j and the smallest i first. The inner break leaves only
        // the inner loop, so the outer one also stops once wantI is set.
        for (size_t i = 0; i < logic.Box_.size() && wantI < 0; ++i)
            for (size_t j = i + 1; j < logic.Box_.size(); ++j) {
                const LLLBox& a = *logic.Box_[i];
                const LLLBox& b = *logic.Box_[j];
                if (a.ImgIndex_ != b.ImgIndex_) continue;
                // The two end cells hold tiles themselves and have to be opened for the search.
                // That is done in a copy, so the next pair finds the grid unchanged.
                auto blocked = occupied;
                blocked[a.X][a.Y] = blocked[b.X][b.Y] = false;
                if (ReferenceLinks(blocked, w, h, a.X, a.Y, b.X, b.Y, 2)) {
                    wantI = static_cast<int>(i);
                    wantJ = static_cast<int>(j);
                    break;
                }
            }
        ASSERT_EQ(logic.DrawLine(path), wantI >= 0) << round;
        if (wantI < 0) continue;
        ++found;
        EXPECT_EQ(path.front().X, logic.Box_[static_cast<size_t>(wantI)]->X);
        EXPECT_EQ(path.front().Y, logic.Box_[static_cast<size_t>(wantI)]->Y);
        EXPECT_EQ(path.back().X, logic.Box_[static_cast<size_t>(wantJ)]->X);
        EXPECT_EQ(path.back().Y, logic.Box_[static_cast<size_t>(wantJ)]->Y);
        std::vector<Point> single;
        // The reference tells only whether a pair links, not by which route. The route itself is
        // therefore checked against the one GetLinePoint gives for the same two tiles.
        ASSERT_TRUE(logic.GetLinePoint(logic.Box_[static_cast<size_t>(wantI)],
                                       logic.Box_[static_cast<size_t>(wantJ)], single, false));
        EXPECT_EQ(Describe(single), Describe(path));
    }
    // Both outcomes have to occur: more than half of the boards link and at least one does not, so
    // neither result of DrawLine goes unchecked.
    EXPECT_GT(found, 150);
    EXPECT_LT(found, 300);
}

TEST_F(Board, TheTutorialDealsItsThreeBoardsAndStoresNothing) {
    int progress = 0;
    logic.onLevelProgress = [&](int) { ++progress; };
    // Each board has one matching pair, of picture 5, 7 and 8 in turn, and two tiles that match
    // nothing. List order counts, as the route checks below pick tiles of the third board by
    // index.
    const std::vector<std::vector<Record>> boards = {
        {{2, 3, 4, 9, 0, 0, false},
         {2, 4, 5, 9, 0, 0, false},
         {4, 4, 5, 9, 0, 0, false},
         {4, 5, 7, 9, 0, 0, false}},
        {{2, 4, 8, 9, 0, 0, false},
         {1, 4, 7, 9, 0, 0, false},
         {4, 4, 7, 9, 0, 0, false},
         {3, 4, 3, 9, 0, 0, false}},
        {{3, 4, 7, 9, 0, 0, false},
         {4, 4, 8, 9, 0, 0, false},
         {3, 5, 8, 9, 0, 0, false},
         {4, 5, 9, 9, 0, 0, false}},
    };
    bool guide = true;
    for (size_t step = 0; step < boards.size(); ++step) {
        // The guide flag is handed from one Init to the next, and from the second board on each
        // call is a restart. The 7 × 8 outline would give 56 tiles but has no effect on these
        // fixed boards.
        logic.Init(Level(60), Shape(7, 8), view.get(), 1, step > 0, guide);
        EXPECT_TRUE(logic.isGuide);
        EXPECT_EQ(Records(logic.Box_), boards[step]);  // never shuffled
        guide = logic.isGuide;
    }
    EXPECT_EQ(PrefsCacheMgr::GetString("BoxData1"), "");
    EXPECT_EQ(progress, 0);
    // The third board teaches a route the rule refuses.
    std::vector<Point> path;
    // The 8s at (4,4) and (3,5) touch only at a corner, and the other two cells of that block hold
    // 7 and 9. The last argument, when true, lets the route through all the same.
    EXPECT_FALSE(logic.GetLinePoint(logic.Box_[1], logic.Box_[2], path, false));
    EXPECT_TRUE(logic.GetLinePoint(logic.Box_[1], logic.Box_[2], path, true));

    // The fourth call ends the tutorial although `guide` is still true: isGuide drops to false,
    // the full outline of 7 × 8 = 56 tiles is dealt and stored, and progress is reported for the
    // first time.
    logic.Init(Level(60), Shape(7, 8), view.get(), 1, true, guide);
    EXPECT_FALSE(logic.isGuide);
    EXPECT_EQ(logic.Step_, 4);
    EXPECT_EQ(logic.Box_.size(), 56u);
    EXPECT_EQ(progress, 1);
    EXPECT_NE(PrefsCacheMgr::GetString("BoxData1"), "");
}

}  // namespace
}  // namespace pebblix::test
