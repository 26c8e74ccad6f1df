// The play-through's block-game leg, from a fresh data directory: the gate at level 20 on the main
// window, the tutorial, a game played to its end by taps and drags, home, and an app restart that keeps
// the coins and the best score.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "blocks/BlockPlay.h"
#include "blocks/ElsGuide.h"
#include "blocks/ElsParams.h"
#include "blocks/ElsStarScore.h"
#include "blocks/ElsWnds.h"
#include "data/MyData.h"
#include "data/PrefsCacheMgr.h"
#include "link/catalogue/ImgMgr.h"
#include "meta/MainWnd.h"
#include "toolkit/GComponent.h"

namespace pebblix {
namespace {

using toolkit::GObject;

constexpr int kStartCoins = 100;

GameOptions Phone() {
    GameOptions o = test::Sized(640, 1136);
    o.settings = {"ads.demoEnabled=false"};
    return o;
}

// Coins the block game's star bar pays for `points` scored since it was last reset.
int StarBarCoins(int points) {
    int coins = 0;
    for (size_t lv = 0; points > ElsStarScore::Scores_[lv]; lv = (lv + 1) % 3) {
        points -= ElsStarScore::Scores_[lv];
        coins += ElsStarScore::Rewards_[lv];
    }
    return coins;
}

// The block game's leg: a player who has won the first 19 levels finds the block game on the main
// window, learns it, plays a game to its end and goes home; the coins and the best outlive a restart.
TEST(Playthrough, BlockGameFromTheGateToGameOverAndRestart) {
    // A first launch: the link game's first level and its tutorial come up at once.
    test::BlockPlay b(Phone(), false);
    test::GameHarness& h = b.h;
    ASSERT_TRUE(MainWnd::Exist());
    ASSERT_EQ(ImgMgr::MaxLv(), 1);
    EXPECT_FALSE(MainWnd::Instance()->Wnd()->GetChildByPath("root._NewGameBtn")->visible());
    // Levels 1 to 19 as if won with two stars each, recorded the way a win records them (the link
    // play-through plays levels itself).
    for (int lv = 1; lv <= 19; ++lv) MyData::OverGame(2, lv);
    ImgMgr::SetCurLv(20);
    ASSERT_EQ(ImgMgr::MaxLv(), 20);
    PrefsCacheMgr::inst()->Flush();
    int coins = MyData::CoinNum();
    ASSERT_EQ(coins, kStartCoins);

    // The next launch opens on the main window, which now offers the block game.
    h.Restart();
    h.Run(3.0);
    ASSERT_TRUE(MainWnd::Exist());
    ASSERT_TRUE(MainWnd::Instance()->Visible());
    GObject* entry = MainWnd::Instance()->Wnd()->GetChildByPath("root._NewGameBtn");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->visible());
    b.TapOn(entry);
    h.Run(0.8);
    ASSERT_TRUE(NewGameWnd::Exist());
    b.TapOn(NewGameWnd::Instance()->Wnd()->GetChildByPath("dipanel.bigBtn1"));
    h.Run(1.0);
    ASSERT_TRUE(b.wnd() && b.wnd()->Exist());
    EXPECT_FALSE(MainWnd::Instance()->Visible());

    // The tutorial's three staged boards, then its storage lesson ended by a drop.
    ASSERT_TRUE(Els1010::inst->Guide()->OnGuide());
    for (const auto& [x, y] : {std::pair{4, 4}, std::pair{4, 6}, std::pair{4, 4}}) {
        b.DropOn(1, x, y);
        h.Run(2.5);
    }
    ASSERT_TRUE(b.PlayOneMove());
    h.Run(1.5);
    ASSERT_FALSE(Els1010::inst->Guide()->OnGuide());
    EXPECT_EQ(MyData::CoinNum(), coins) << "the tutorial costs nothing";
    const int tutorialScore = Els1010::inst->Params()->score;

    // A game to its end: until nothing fits and no coins are left for the storage slot.
    int parked = 0, moves = 0;
    while (moves < 400 && !b.wnd()->IsGameOver() && b.PlayOneMove(&parked)) ++moves;
    ASSERT_LT(moves, 400);
    const int score = Els1010::inst->Params()->score;
    EXPECT_GT(score, tutorialScore);
    auto* outcome = dynamic_cast<ElsOutcome*>(Els1010::inst->Outcome());
    ASSERT_NE(outcome, nullptr);
    // The first game's score is its best: the continue offer (which the player lets run out), the
    // new-best banner, then the result.
    for (int i = 0; i < 60 * 30 && !ElsGameOverWnd::Exist(); ++i) h.Frames(1);
    ASSERT_TRUE(ElsGameOverWnd::Exist());
    h.Run(6.0);
    toolkit::GComponent* over = ElsGameOverWnd::Instance()->Wnd();
    EXPECT_EQ(over->GetChildByPath("dipanel.score")->text(), std::to_string(score));
    EXPECT_EQ(over->GetChildByPath("dipanel.bestScore")->text(), std::to_string(score));
    coins += StarBarCoins(score - tutorialScore) - parked * ElsParams::PushDCoin_;
    EXPECT_EQ(MyData::CoinNum(), coins) << parked << " pieces parked";
    b.TapOn(over->GetChildByPath("dipanel.homeBtn"));
    h.Run(1.5);
    EXPECT_FALSE(ElsGameOverWnd::Exist());
    EXPECT_TRUE(MainWnd::Instance()->Visible());

    // After a restart: the same coins, the best on the entry window, a fresh game and no tutorial.
    h.Restart();
    h.Run(3.0);
    ASSERT_TRUE(MainWnd::Exist());
    EXPECT_EQ(MyData::CoinNum(), coins);
    b.TapOn(MainWnd::Instance()->Wnd()->GetChildByPath("root._NewGameBtn"));
    h.Run(0.8);
    ASSERT_TRUE(NewGameWnd::Exist());
    toolkit::GComponent* entryWnd = NewGameWnd::Instance()->Wnd();
    EXPECT_EQ(entryWnd->GetChildByPath("dipanel.bigBtn1.best")->text(), std::to_string(score));
    EXPECT_EQ(entryWnd->GetChildByPath("dipanel.bigBtn1.score")->text(), "0");
    b.TapOn(entryWnd->GetChildByPath("dipanel.bigBtn1"));
    h.Run(1.0);
    ASSERT_TRUE(b.wnd() && b.wnd()->Exist());
    EXPECT_FALSE(Els1010::inst->Guide()->OnGuide());
    EXPECT_EQ(b.Filled(), 0);
    EXPECT_EQ(Els1010::inst->Params()->MaxScore(), score);
}

}  // namespace
}  // namespace pebblix
