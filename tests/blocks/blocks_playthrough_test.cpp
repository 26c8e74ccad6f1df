// A whole block game from a fresh data directory, by taps and drags only: the main window's gate, the
// tutorial, a game played until the board is stuck, the end-of-board chain to the game-over window,
// home, and an app restart that keeps the coins and the best score.
#include <gtest/gtest.h>

#include <string>

#include "blocks/BlockPlay.h"
#include "blocks/ElsGuide.h"
#include "blocks/ElsParams.h"
#include "blocks/ElsWnds.h"
#include "data/MyData.h"
#include "engine/store.h"
#include "link/LLLookCtrl.h"
#include "link/catalogue/ImgMgr.h"
#include "meta/MainWnd.h"
#include "toolkit/GComponent.h"

namespace pebblix {
namespace {

using test::BlockPlay;

TEST(BlockPlaythrough, FromAFreshStartThroughTheTutorialToGameOverAndBack) {
    GameOptions o = test::Sized();
    o.settings = {"ads.demoEnabled=false"};
    BlockPlay p(o, false);
    PrefsCacheMgr::SetInt(LLLookCtrl::kGuideKey, 1, true);
    PrefsCacheMgr::inst()->Flush();
    p.h.Restart();
    p.h.Run(3.0);
    for (int i = 0; i < 600 && !MainWnd::Exist(); ++i) p.h.Frames(1);
    p.h.Run(0.5);
    // The gate: the block game from level 20.
    ImgMgr::SetMaxLv(20);
    MainWnd::Instance()->Show();
    p.h.Run(0.5);
    p.TapOn(MainWnd::Instance()->Wnd()->GetChildByPath("root._NewGameBtn"));
    p.h.Run(0.8);
    ASSERT_TRUE(NewGameWnd::Exist());
    p.TapOn(NewGameWnd::Instance()->Wnd()->GetChildByPath("dipanel.bigBtn1"));
    p.h.Run(1.0);
    ASSERT_TRUE(p.wnd() && p.wnd()->Exist());

    // The tutorial: the staged piece of each board, then a drop that ends the storage lesson.
    p.DropOn(1, 4, 4);
    p.h.Run(2.5);
    p.DropOn(1, 4, 6);
    p.h.Run(2.5);
    p.DropOn(1, 4, 4);
    p.h.Run(2.5);
    ASSERT_TRUE(p.PlayOneMove());
    p.h.Run(1.5);
    ASSERT_FALSE(Els1010::inst->Guide()->OnGuide());

    // Play until no piece fits anywhere (storage included): a stuck board ends the game.
    auto* outcome = dynamic_cast<ElsOutcome*>(Els1010::inst->Outcome());
    ASSERT_NE(outcome, nullptr);
    int moves = 0;
    while (moves < 400 && !p.wnd()->IsGameOver()) {
        if (!p.PlayOneMove()) break;
        ++moves;
    }
    ASSERT_LT(moves, 400);
    p.h.Run(6.0);
    const int score = Els1010::inst->Params()->score;
    EXPECT_GT(score, 318);
    // Coins were spent on storage at most, earned by the star bar at most; the chain offers the continue
    // (the score is the best, so more than half of it) and, with no video and too few coins, counts down.
    ASSERT_TRUE(outcome->Continue.Exist())
        << "moves " << moves << " score " << score << " over " << p.wnd()->IsGameOver() << " nomove "
        << outcome->NoMove.Exist() << " prot " << outcome->Protection.Exist() << " coins "
        << MyData::CoinNum();
    const int coins = MyData::CoinNum();
    p.h.Run(11.0);
    // The best was reached this game: the banner, then the game-over window.
    EXPECT_TRUE(outcome->Best.Exist() || ElsGameOverWnd::Exist());
    p.h.Run(9.0);
    ASSERT_TRUE(ElsGameOverWnd::Exist());
    EXPECT_EQ(ElsGameOverWnd::Instance()->Wnd()->GetChildByPath("dipanel.bestScore")->text(),
              std::to_string(score));
    p.TapOn(ElsGameOverWnd::Instance()->Wnd()->GetChildByPath("dipanel.homeBtn"));
    p.h.Run(1.5);
    EXPECT_TRUE(MainWnd::Instance()->Visible());
    EXPECT_EQ(MyData::CoinNum(), coins);

    // After a restart of the app: the same coins and best; the next game starts fresh.
    p.h.Restart();
    p.h.Run(3.5);
    EXPECT_EQ(MyData::CoinNum(), coins);
    EXPECT_EQ(Msg::Send(MsgID::ElsMaxScore)->I(), score);
    EXPECT_EQ(Msg::Send(MsgID::ElsScore)->I(), 0);
    EXPECT_EQ(PrefsCacheMgr::Store()->GetInt(ELS::Guide::Key_), 1);
}

}  // namespace
}  // namespace pebblix
