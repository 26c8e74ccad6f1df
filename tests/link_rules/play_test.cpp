#include <gtest/gtest.h>

#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "data/PrefsCacheMgr.h"
#include "rules_test_util.h"

namespace pebblix::test {
namespace {

using Play = RulesFixture;

TEST_F(Play, LevelOnePlayedToTheWinScoresRecordsItsStarsAndEndsInTheResult) {
    LoadContent();
    StartShipped(1, 1);
    ASSERT_EQ(logic.MaxNum_, 20);
    EXPECT_EQ(logic.StarScore_, (std::array<int, 3>{30, 70, 100}));
    const int box = MyData::CurBox();

    int score = 0;
    for (int pair = 0; !logic.Box_.empty(); ++pair) {
        ASSERT_LT(pair, 10);
        size_t cells = 0;
        ASSERT_TRUE(TakeFoundPair(&cells));
        score += static_cast<int>(cells);
        EXPECT_EQ(logic.StarNum(), score);
        EXPECT_EQ(logic.StarLv_, logic.StarsFor(score));
        if (!logic.Box_.empty()) Tick(16 * 45);  // past the no-move check
    }
    EXPECT_EQ(view->linked.size(), 10u);
    EXPECT_EQ(view->moves, std::vector<bool>(10, false));  // level 1 does not slide
    EXPECT_EQ(MyData::CurBox(), box + 20);                 // every tile into the piggy bank
    EXPECT_EQ(PrefsCacheMgr::GetInt("StarNum1"), score);
    EXPECT_EQ(logic.CurTime_, 120000);  // no clock on level 1

    // Cleared during a tick; 1.5 s later the level-up adds the seconds left, 4.8 s in the result.
    logic.Update(16);
    EXPECT_EQ(logic.Status_, LLKStatus::End);
    EXPECT_EQ(view->touch, std::vector<bool>{false});
    Tick(1484);
    EXPECT_TRUE(view->levelUps.empty());
    logic.Update(16);
    EXPECT_EQ(view->levelUps, std::vector<int>{120000});
    EXPECT_EQ(logic.StarNum(), score + 120);
    Tick(3284);
    EXPECT_TRUE(outcome.results.empty());
    logic.Update(16);
    ASSERT_EQ(outcome.results.size(), 1u);
    const auto& r = outcome.results[0];
    EXPECT_TRUE(r.flag);
    EXPECT_EQ(r.boxMax, 20);
    EXPECT_EQ(r.time, 120);
    EXPECT_EQ(r.starLv, 3);
    EXPECT_EQ(r.bornCount, 1);
    EXPECT_EQ(view->touch, (std::vector<bool>{false, true}));
    EXPECT_EQ(MyData::GetStar(1), 3);
    EXPECT_EQ(PrefsCacheMgr::GetString("BoxData1"), "{\"target\":[]}");
    EXPECT_TRUE(outcome.continues.empty());

    // The sequence runs once.
    Tick(10000);
    EXPECT_EQ(outcome.results.size(), 1u);
    EXPECT_EQ(view->levelUps.size(), 1u);
}

TEST_F(Play, AnEqualPairNeedingThreeTurnsIsRefusedAndOnLevelsOneAndTwoItsRouteShown) {
    // The third tutorial board: the pair 'i' boxed in diagonally.
    const std::vector<std::string> rows = {".......", ".......", ".......", "..hi...",
                                           "..ij...", ".......", ".......", "......."};
    for (int lv : {1, 2, 3, 7}) {
        SCOPED_TRACE("level " + std::to_string(lv));
        Deal(lv, rows);
        view->refused.clear();
        const auto before = Records();
        EXPECT_FALSE(logic.SelectPair(At(4, 4), At(3, 5)));
        EXPECT_EQ(Records(), before);
        EXPECT_EQ(logic.StarNum(), 0);
        EXPECT_TRUE(view->linked.empty());
        ASSERT_EQ(view->refused.size(), 1u);
        const auto& route = view->refused[0];
        if (lv <= 2) {
            ASSERT_FALSE(route.empty());
            EXPECT_GE(Turns(route), 3);
            std::set<std::pair<int, int>> ends = {{route.front().X, route.front().Y},
                                                  {route.back().X, route.back().Y}};
            EXPECT_EQ(ends, (std::set<std::pair<int, int>>{{4, 4}, {3, 5}}));
        } else {
            EXPECT_TRUE(route.empty());
        }
        EXPECT_EQ(logic.Status_, LLKStatus::Start);  // a touch all the same
    }
}

TEST_F(Play, WhatIsNoPairIsIgnoredQuietly) {
    Deal(2, {"aabb"});
    LLLBox* stranger = PoolExt::GetLLLBox(logic.BigImg_, 0, 1, 1);
    const auto before = Records();
    EXPECT_FALSE(logic.SelectPair(At(2, 1), At(3, 1)));  // different pictures
    EXPECT_FALSE(logic.SelectPair(At(1, 1), At(1, 1)));  // one tile twice
    EXPECT_FALSE(logic.SelectPair(At(2, 1), stranger));  // not on this board
    EXPECT_FALSE(logic.SelectPair(nullptr, At(1, 1)));
    std::vector<Point> path;
    EXPECT_FALSE(logic.CanLLL(At(2, 1), At(3, 1), path, false, true));  // no removal of a mixed pair
    EXPECT_EQ(Records(), before);
    EXPECT_TRUE(view->refused.empty());
    PoolsMgr::Reset(stranger);
}

TEST_F(Play, AMatchOnLevelTwoSlidesTheTilesDownAndStoresTheSlidBoard) {
    Deal(2, {"ad", "bd", "ba"});
    ASSERT_TRUE(logic.SelectPair(At(1, 2), At(1, 3)));
    EXPECT_EQ(view->linked.at(0).cells, 2u);  // neighbours score 2
    EXPECT_EQ(logic.StarNum(), 2);
    EXPECT_EQ(view->moves, std::vector<bool>{true});
    ASSERT_NE(At(1, 3), nullptr);
    EXPECT_EQ(At(1, 3)->ImgIndex_, 0);  // the 'a' on top fell to the bottom
    EXPECT_EQ(At(1, 1), nullptr);
    EXPECT_EQ(At(1, 2), nullptr);
    EXPECT_EQ(At(2, 1)->ImgIndex_, 3);  // the full column stays
    const auto stored = nlohmann::json::parse(PrefsCacheMgr::GetString("BoxData2"))["target"];
    ASSERT_EQ(stored.size(), 4u);
    bool fell = false;
    for (const auto& t : stored) fell |= t["X"] == 1 && t["Y"] == 3 && t["_ImgIndex"] == 0;
    EXPECT_TRUE(fell);
}

// A window that starts the level again from inside its match callback.
class RestartingView : public FakeView {
  public:
    void OnLinked(LLLBox* a, LLLBox* b, const std::vector<Point>& path) override {
        FakeView::OnLinked(a, b, path);
        if (onLinked) std::exchange(onLinked, nullptr)();
    }
    std::function<void()> onLinked;
};

TEST_F(Play, AMatchWhoseViewStartsAnotherLevelLeavesTheNewBoardAlone) {
    auto restarting = std::make_unique<RestartingView>();
    RestartingView* v = restarting.get();
    view = std::move(restarting);
    Deal(2, {"ad", "bd", "ba"});
    std::vector<Rec> fresh;
    v->onLinked = [&] {
        Deal(2, {"ab", "ab", "cc"});
        fresh = Records();
    };
    ASSERT_TRUE(logic.SelectPair(At(1, 2), At(1, 3)));
    EXPECT_TRUE(v->moves.empty());  // the old match's slide does not touch the new board
    EXPECT_EQ(Records(), fresh);
    EXPECT_EQ(logic.StarNum(), 0);
}

TEST_F(Play, AHammerClearsEveryTileOfOnePictureChainsAndNeverSlides) {
    // Level 2 slides down, which would drop the top row; the pair 'a' carries a hammer.
    const std::vector<std::string> rows = {"bbcC", "....", "Aa.."};
    bool sawChain = false, sawSingle = false;
    for (uint32_t seed = 1; seed <= 40 && !(sawChain && sawSingle); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        view = std::make_unique<FakeView>();
        Deal(2, rows);
        rng.Seed(seed);
        ASSERT_TRUE(logic.SelectPair(At(1, 3), At(2, 3)));
        EXPECT_TRUE(view->moves.empty());
        EXPECT_EQ(logic.StarNum(), 2);  // only the pair's path scores
        ASSERT_FALSE(view->cuizi.empty());
        const auto& first = view->cuizi[0];
        EXPECT_EQ(first.hop, 0);
        EXPECT_EQ(std::make_pair(first.fromX, first.fromY), std::make_pair(1, 3));
        ASSERT_EQ(first.tiles.size(), 2u);
        EXPECT_EQ(first.tiles[0].img, first.tiles[1].img);
        if (first.tiles[0].img == 2) {
            // The hammer on 'C' fires in turn and takes the 'b's.
            sawChain = true;
            ASSERT_EQ(view->cuizi.size(), 2u);
            EXPECT_EQ(view->cuizi[1].hop, 1);
            EXPECT_EQ(std::make_pair(view->cuizi[1].fromX, view->cuizi[1].fromY), std::make_pair(4, 1));
            EXPECT_EQ(view->cuizi[1].tiles.size(), 2u);
            EXPECT_EQ(view->cuizi[1].tiles[0].img, 1);
            EXPECT_TRUE(logic.Box_.empty());
        } else {
            sawSingle = true;
            EXPECT_EQ(first.tiles[0].img, 1);
            EXPECT_EQ(view->cuizi.size(), 1u);
            // The 'c's stay where they were, over empty cells.
            ASSERT_EQ(logic.Box_.size(), 2u);
            EXPECT_NE(At(3, 1), nullptr);
            EXPECT_NE(At(4, 1), nullptr);
        }
        EXPECT_TRUE(view->shown.size() == logic.Box_.size());
    }
    EXPECT_TRUE(sawChain);
    EXPECT_TRUE(sawSingle);
}

TEST_F(Play, AStuckBoardIsReshuffledFreeAfterTheSlideAndWhenResumed) {
    // Two pairs set diagonally in a block: no pair links.
    const std::vector<std::string> rows = {".....", ".ab..", ".ba..", ".....", "....."};
    Deal(1, rows);
    std::vector<Point> path;
    ASSERT_FALSE(logic.DrawLine(path));
    const int redraws = view->redraws;
    logic.OnAction();  // level 1 does not slide: the check comes 0.5 s later
    EXPECT_EQ(view->moves, std::vector<bool>{false});
    Tick(484);
    EXPECT_EQ(view->redraws, redraws);
    logic.Update(16);
    EXPECT_EQ(view->redraws, redraws + 1);
    EXPECT_TRUE(view->lastRefash);
    EXPECT_EQ(view->clearSelects, 1);
    EXPECT_TRUE(logic.DrawLine(path));
    EXPECT_EQ(MyData::Refash_Num, 1);  // free
    EXPECT_EQ(MyData::CoinNum(), 100);

    // A stored board without a move is reshuffled when the level is opened again.
    Deal(1, rows);
    logic.SaveBox();
    LevelData level;
    level.Time_ = 100;
    ShapeData shape;
    shape.Row_ = 5;
    shape.Col_ = 5;
    for (const std::string& r : rows)
        for (char c : r) shape.Datas_.push_back(c == '.' ? 1 : 0);
    const int clears = view->clearSelects;
    logic.Init(level, shape, view.get(), 1, false, false);
    EXPECT_EQ(logic.Box_.size(), 4u);
    EXPECT_EQ(view->clearSelects, clears + 1);
    EXPECT_TRUE(logic.DrawLine(path));
}

TEST_F(Play, StarsChangeExactlyAtTheirThresholds) {
    // 20 tiles, and a stored tile count of 21 (an odd count floors its thresholds).
    struct Case {
        int maxNum;
        std::array<int, 3> goals;
    };
    for (const Case& c : {Case{20, {30, 70, 100}}, Case{21, {31, 73, 105}}}) {
        SCOPED_TRACE(c.maxNum);
        Deal(6, {"aabbccddee", "ffgghhiijj"});
        if (c.maxNum != 20) {
            logic.MaxNum_ = c.maxNum;
            logic.SaveBox();
            LevelData level;
            level.Time_ = 100;
            ShapeData shape;
            shape.Row_ = 10;
            shape.Col_ = 2;
            shape.Datas_.assign(20, 0);
            logic.Init(level, shape, view.get(), 6, false, false);  // resumed
        }
        EXPECT_EQ(logic.StarScore_, c.goals);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(logic.StarLv(c.goals[k] - 1), k);
            EXPECT_EQ(logic.StarLv(c.goals[k]), k + 1);
            EXPECT_EQ(logic.StarLv_, k + 1);
        }
        logic.SetStarNum(c.goals[0] - 2);
        EXPECT_EQ(logic.StarLv_, 0);
        logic.AddStarNum(1);
        EXPECT_EQ(logic.StarLv_, 0);
        logic.AddStarNum(1);
        EXPECT_EQ(logic.StarLv_, 1);
    }
}

}  // namespace
}  // namespace pebblix::test
