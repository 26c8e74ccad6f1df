// The block game from the main window, by taps and drags: its gate, the end-of-board windows, the
// pause, the tutorial, and the ways back to the main window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks/BlockPlay.h"
#include "blocks/ElsGuide.h"
#include "blocks/ElsParams.h"
#include "blocks/ElsUnitUI.h"
#include "blocks/ElsWnds.h"
#include "core/PoolsMgr.h"
#include "data/MutilLge.h"
#include "data/MyData.h"
#include "engine/store.h"
#include "link/LLLookCtrl.h"
#include "link/catalogue/ImgMgr.h"
#include "meta/FreeGiftWnd.h"
#include "meta/MainWnd.h"
#include "meta/ShopWnd.h"
#include "meta/ZhuanPanWnd.h"
#include "toolkit/GComponent.h"
#include "toolkit/GTextField.h"

namespace pebblix {
namespace {

using engine::Vec2;
using test::BlockPlay;
using test::Code;
using toolkit::GObject;

GameOptions NoAds() {
    GameOptions o = test::Sized();
    o.settings = {"ads.demoEnabled=false"};
    return o;
}

using test::kStuck;

struct Hub : test::Hub {
    explicit Hub(int score = 0, int best = 0, bool guideSeen = true)
        : test::Hub(NoAds(), score, best, guideSeen) {}
};

TEST(BlockWindows, TheMainWindowOffersTheBlockGameFromLevel20) {
    Hub hub;
    ImgMgr::SetMaxLv(19);
    MainWnd::Instance()->Show();
    EXPECT_FALSE(hub.Main("root._NewGameBtn")->visible());
    ImgMgr::SetMaxLv(20);
    MainWnd::Instance()->Show();
    ASSERT_TRUE(hub.Main("root._NewGameBtn")->visible());
    hub.p.TapOn(hub.Main("root._NewGameBtn"));
    hub.p.h.Run(0.8);
    ASSERT_TRUE(NewGameWnd::Exist());
    EXPECT_FALSE(NewGameWnd::Instance()->Wnd()->GetChildByPath("dipanel.bigBtn2")->visible());
}

// The board's hundred cells are made while the entry window is up, a few a tick, so the frame that
// opens the first game only takes them from their pool.
TEST(BlockWindows, TheEntryWindowMakesTheCellsOfTheGameAhead) {
    Hub hub;
    auto made = [] {
        const PoolBase* pool = PoolsMgr::FindPool(PoolType::ElsUnitUI);
        return pool ? pool->CreateCount : 0;
    };
    EXPECT_EQ(made(), 0);
    hub.p.TapOn(hub.Main("root._NewGameBtn"));
    hub.p.h.Run(0.8);
    ASSERT_TRUE(NewGameWnd::Exist());
    EXPECT_EQ(made(), ElsUnitUI::kPrebuilt) << "made ahead, and no more";
    hub.p.TapOn(NewGameWnd::Instance()->Wnd()->GetChildByPath("dipanel.bigBtn1"));
    hub.p.h.Run(1.0);
    ASSERT_TRUE(hub.p.wnd() && hub.p.wnd()->Exist());
    EXPECT_EQ(made(), ElsUnitUI::kPrebuilt) << "the opening made no cell of its own";
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            const GObject* view = hub.p.at(x, y)->View();
            ASSERT_NE(view, nullptr);
            EXPECT_TRUE(view->onStage()) << x << "," << y;
        }
}

TEST(BlockWindows, AStuckBoardGoesThroughTheContinueToGameOverAndHome) {
    Hub hub(600, 1000);
    hub.p.Lay(kStuck, {Code(13, 0), Code(13, 1), Code(5, 2), 0});
    MyData::SetCoinNum(3);
    hub.Enter();
    ASSERT_NE(hub.p.wnd(), nullptr);
    ASSERT_TRUE(hub.p.wnd()->Exist());
    EXPECT_FALSE(MainWnd::Instance()->Visible());
    EXPECT_EQ(Els1010::inst->Params()->score, 600);
    EXPECT_EQ(hub.p.wnd()->Wnd()->GetChildByPath("_ScoreLab")->text(), "600");
    EXPECT_EQ(hub.p.wnd()->Wnd()->GetChildByPath("_MaxScoreLab")->text(), "1000");
    // A second, the grey-out, then the notice.
    hub.p.h.Run(3.0);
    auto* outcome = dynamic_cast<ElsOutcome*>(Els1010::inst->Outcome());
    ASSERT_NE(outcome, nullptr);
    hub.p.h.Run(2.5);
    // Half the best or more: the continue offer, coins only (no video), with its countdown.
    ASSERT_TRUE(outcome->Continue.Exist());
    GObject* coinBtn = hub.In(outcome->Continue, "_BtmPanel._ContinueBtn");
    EXPECT_TRUE(coinBtn->visible());
    EXPECT_FALSE(hub.In(outcome->Continue, "_BtmPanel._AdsBtn")->visible());
    EXPECT_EQ(coinBtn->asCom()->GetChild("name")->text(), "X200");
    // Too few coins: nothing is paid and the offer stays.
    hub.p.TapOn(coinBtn);
    hub.p.h.Run(0.5);
    EXPECT_TRUE(outcome->Continue.Exist());
    EXPECT_EQ(MyData::CoinNum(), 3);
    // ... and the free coins are offered instead; the count waits while they are open.
    ASSERT_TRUE(Moonpail::FreeCoinsWnd::Exist());
    Moonpail::FreeCoinsWnd::Instance()->Close();
    hub.p.h.Run(1.0);
    EXPECT_FALSE(Moonpail::FreeCoinsWnd::Exist());
    // While the shop is open the count waits.
    ShopWnd::Instance()->Show();
    hub.p.h.Run(0.2);
    const int left = outcome->Continue.SumTime();
    hub.p.h.Run(2.0);
    EXPECT_EQ(outcome->Continue.SumTime(), left);
    ShopWnd::Instance()->Close();
    hub.p.h.Run(1.0);
    // Leaving the shop empty-handed offers today's free coins; turned down.
    ASSERT_TRUE(FreeCoinsWnd::Exist());
    FreeCoinsWnd::Instance()->Close();
    hub.p.h.Run(12.0);
    // The count ran out (no interstitial here): not the best, so straight to game over.
    EXPECT_FALSE(outcome->Continue.Exist());
    ASSERT_TRUE(ElsGameOverWnd::Exist());
    hub.p.h.Run(3.0);
    toolkit::GComponent* over = ElsGameOverWnd::Instance()->Wnd();
    EXPECT_EQ(over->GetChildByPath("dipanel.score")->text(), "600");
    EXPECT_EQ(over->GetChildByPath("dipanel.bestScore")->text(), "1000");
    EXPECT_TRUE(over->GetChildByPath("dipanel.phbBtn")->visible());  // the leaderboard answers
    // Home: the main window again, and the next visit deals a fresh game.
    hub.p.TapOn(over->GetChildByPath("dipanel.homeBtn"));
    hub.p.h.Run(1.5);
    EXPECT_FALSE(ElsGameOverWnd::Exist());
    EXPECT_FALSE(hub.p.wnd()->Exist());
    EXPECT_TRUE(MainWnd::Instance()->Visible());
    EXPECT_EQ(Els1010::inst->Params()->score, 0);
    EXPECT_EQ(Els1010::inst->Params()->MaxScore(), 1000);
    EXPECT_FALSE(PrefsCacheMgr::Store()->HasKey("ZfxDic"));
}

TEST(BlockWindows, ProtectionBoughtWithCoinsKeepsTheScoreOnAFreshBoard) {
    Hub hub(499, 1000);
    hub.p.Lay(kStuck, {Code(13, 0), Code(13, 1), Code(5, 2), 0});
    MyData::SetCoinNum(3);
    hub.Enter();
    hub.p.h.Run(7.0);
    auto* outcome = dynamic_cast<ElsOutcome*>(Els1010::inst->Outcome());
    ASSERT_NE(outcome, nullptr);
    ASSERT_TRUE(outcome->Protection.Exist());
    EXPECT_FALSE(outcome->Continue.Exist());
    GObject* coin = hub.In(outcome->Protection, "_BtmPanel._UseCoinBtn");
    EXPECT_TRUE(coin->visible());
    EXPECT_EQ(coin->asCom()->GetChild("name")->text(), "50");
    EXPECT_NE(hub.In(outcome->Protection, "_BtmPanel._Desc2Lab")->text().find("499"), std::string::npos);
    MyData::SetCoinNum(60);
    hub.p.TapOn(coin);
    hub.p.h.Run(1.5);
    EXPECT_FALSE(outcome->Protection.Exist());
    EXPECT_EQ(MyData::CoinNum(), 10);
    EXPECT_EQ(Els1010::inst->Params()->score, 499);
    EXPECT_FALSE(Els1010::inst->IsContinued());
    EXPECT_EQ(hub.p.Filled(), 0);
    EXPECT_FALSE(hub.p.wnd()->IsGameOver());
    for (int slot = 0; slot < 3; ++slot) EXPECT_NE(Els1010::inst->Ctrl()->Group(slot), nullptr);
}

TEST(BlockWindows, TheContinueBoughtGivesThreeSquaresAndThePauseLeadsHome) {
    Hub hub(600, 1000);
    hub.p.Lay(kStuck, {Code(13, 0), Code(13, 1), Code(5, 2), 0});
    MyData::SetCoinNum(3);
    hub.Enter();
    hub.p.h.Run(7.0);
    auto* outcome = dynamic_cast<ElsOutcome*>(Els1010::inst->Outcome());
    ASSERT_TRUE(outcome && outcome->Continue.Exist());
    MyData::SetCoinNum(250);
    hub.p.TapOn(hub.In(outcome->Continue, "_BtmPanel._ContinueBtn"));
    hub.p.h.Run(3.5);
    EXPECT_FALSE(outcome->Continue.Exist());
    EXPECT_EQ(MyData::CoinNum(), 50);
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(Els1010::inst->Ctrl()->Group(slot)->Kind(), 0);
    EXPECT_FALSE(hub.p.wnd()->IsGameOver());
    hub.p.DropOn(0, 0, 0);
    EXPECT_EQ(Els1010::inst->Params()->score, 631);

    // Pause, then home.
    hub.p.TapOn(hub.p.wnd()->Wnd()->GetChild("_PauseBtn"));
    hub.p.h.Run(0.8);
    ASSERT_TRUE(ElsPauseWnd::Exist());
    EXPECT_EQ(Els1010::inst->Status(), GameCoreBase::GameCoreStatus::STOP);
    hub.p.TapOn(ElsPauseWnd::Instance()->Wnd()->GetChildByPath("dipanel.homeBtn"));
    hub.p.h.Run(1.5);
    EXPECT_FALSE(ElsPauseWnd::Exist());
    EXPECT_FALSE(hub.p.wnd()->Exist());
    EXPECT_TRUE(MainWnd::Instance()->Visible());
    // The game waits as it was.
    EXPECT_EQ(Msg::Send(MsgID::ElsScore)->I(), 631);
}

// The pause manager routes the pause by the mode's tag: the block game's window for tag 1 only.
TEST(BlockWindows, ThePauseGoesToTheBlockPauseWindowByTheModesTag) {
    Hub hub;
    hub.Enter();
    ASSERT_TRUE(hub.p.wnd()->Exist());
    for (int tag : {0, 2}) {
        EXPECT_EQ(Msg::Send(MsgID::OpenPauseWnd, tag)->I(), 1);
        hub.p.h.Run(0.5);
        EXPECT_FALSE(ElsPauseWnd::Exist()) << "tag " << tag;
    }
    EXPECT_EQ(Els1010::inst->Status(), GameCoreBase::GameCoreStatus::PLAYER);
    hub.p.TapOn(hub.p.wnd()->Wnd()->GetChild("_PauseBtn"));
    hub.p.h.Run(0.8);
    ASSERT_TRUE(ElsPauseWnd::Exist());
    EXPECT_EQ(Els1010::inst->Status(), GameCoreBase::GameCoreStatus::STOP);
    hub.p.TapOn(ElsPauseWnd::Instance()->Wnd()->GetChildByPath("dipanel.continueBtn"));
    hub.p.h.Run(0.8);
    EXPECT_FALSE(ElsPauseWnd::Exist());
    EXPECT_EQ(Els1010::inst->Status(), GameCoreBase::GameCoreStatus::PLAYER);
}

TEST(BlockWindows, TheTutorialTeachesThreeBoardsAndStorageThenPlaysOn) {
    Hub hub(0, 0, false);
    MyData::SetCoinNum(100);
    hub.Enter();
    BlockPlay& p = hub.p;
    ASSERT_TRUE(Els1010::inst->Guide()->OnGuide());
    // Board 1: only the square of slot 1 fits; the others are greyed but the game goes on.
    EXPECT_EQ(p.at(0, 0)->Status(), ElsStatus::NOUSE);
    EXPECT_EQ(ElsAddOneCtrl::CheckCanPush(Els1010::inst->Ctrl()->Group(0)), -1);
    EXPECT_EQ(ElsAddOneCtrl::CheckCanPush(Els1010::inst->Ctrl()->Group(1)), 1);
    EXPECT_TRUE(p.wnd()->GetGroup(0)->Gray());
    EXPECT_TRUE(p.board()->HasTip());
    p.DropOn(1, 4, 4);
    EXPECT_EQ(Els1010::inst->Params()->score, 4 + 30);
    p.h.Run(2.5);
    // Board 2: the corner.
    EXPECT_EQ(p.at(6, 4)->Status(), ElsStatus::NONE);
    EXPECT_EQ(Els1010::inst->Ctrl()->Group(1)->Kind(), 9);
    p.DropOn(1, 4, 6);
    EXPECT_EQ(Els1010::inst->Params()->score, 34 + 5 + 60);
    p.h.Run(2.5);
    // Board 3: the 3 × 3 into the cross.
    EXPECT_EQ(Els1010::inst->Ctrl()->Group(1)->Kind(), 13);
    p.DropOn(1, 4, 4);
    EXPECT_EQ(Els1010::inst->Params()->score, 99 + 9 + 210);
    p.h.Run(2.5);
    // The storage lesson: a normal offer on an empty board, the storage slot pointed at.
    EXPECT_FALSE(p.wnd()->isGuide);
    EXPECT_EQ(p.wnd()->PushBlockPage(), 2);
    EXPECT_EQ(p.Filled(), 0);
    const Vec2 store = p.wnd()->SlotPos(3) + Vec2{0, 170};
    p.Press(0, store);
    p.Release(store);
    EXPECT_NE(Els1010::inst->Ctrl()->Group(3), nullptr);
    EXPECT_EQ(MyData::CoinNum(), 96);
    p.h.Run(1.5);
    // Over: a fresh offer for slots 0 to 2, the parked piece kept, and the normal game.
    EXPECT_FALSE(Els1010::inst->Guide()->OnGuide());
    EXPECT_NE(Els1010::inst->Ctrl()->Group(3), nullptr);
    for (int slot = 0; slot < 3; ++slot) EXPECT_NE(Els1010::inst->Ctrl()->Group(slot), nullptr);
    EXPECT_EQ(p.wnd()->Wnd()->GetChild("_GuideLab")->text(), MutilLge::GetValue("LABEL_GOOD_MOVE"));
    EXPECT_EQ(PrefsCacheMgr::Store()->GetInt(ELS::Guide::Key_), 1);
}

TEST(BlockWindows, LeavingDuringTheFirstBoardContinuesWithTheSecond) {
    Hub hub(0, 0, false);
    hub.Enter();
    BlockPlay& p = hub.p;
    ASSERT_EQ(Els1010::inst->Guide()->Step(), 1);
    p.TapOn(p.wnd()->Wnd()->GetChild("_PauseBtn"));
    p.h.Run(0.8);
    ASSERT_TRUE(ElsPauseWnd::Exist());
    p.TapOn(ElsPauseWnd::Instance()->Wnd()->GetChildByPath("dipanel.homeBtn"));
    p.h.Run(1.5);
    EXPECT_TRUE(MainWnd::Instance()->Visible());
    hub.Enter();
    p.h.Run(2.5);
    EXPECT_EQ(Els1010::inst->Ctrl()->Group(1)->Kind(), 9);  // board 2
    EXPECT_EQ(p.at(6, 4)->Status(), ElsStatus::NONE);
    EXPECT_EQ(p.at(0, 0)->Status(), ElsStatus::NOUSE);
    p.DropOn(1, 4, 6);
    p.h.Run(2.5);
    EXPECT_EQ(Els1010::inst->Ctrl()->Group(1)->Kind(), 13);  // board 3
    // A restart from the pause goes on with the tutorial too: the pause, then the storage lesson.
    p.TapOn(p.wnd()->Wnd()->GetChild("_PauseBtn"));
    p.h.Run(0.8);
    p.TapOn(ElsPauseWnd::Instance()->Wnd()->GetChildByPath("dipanel.restarBtn"));
    p.h.Run(3.5);
    EXPECT_FALSE(p.wnd()->isGuide);
    EXPECT_EQ(p.wnd()->PushBlockPage(), 2);
}

TEST(BlockWindows, ClosingTheContinueOfferRefusesIt) {
    Hub hub(600, 1000);
    hub.p.Lay(kStuck, {Code(13, 0), Code(13, 1), Code(5, 2), 0});
    MyData::SetCoinNum(3);
    hub.Enter();
    hub.p.h.Run(7.0);
    auto* outcome = dynamic_cast<ElsOutcome*>(Els1010::inst->Outcome());
    ASSERT_TRUE(outcome && outcome->Continue.Exist());
    MyData::SetCoinNum(500);
    hub.p.TapOn(hub.In(outcome->Continue, "_BtmPanel._CloseBtn"));
    hub.p.h.Run(1.5);
    EXPECT_FALSE(outcome->Continue.Exist());
    EXPECT_TRUE(ElsGameOverWnd::Exist());
    EXPECT_EQ(MyData::CoinNum(), 500);
    // Starting again from game over: a fresh game at 0 after the (absent) interstitial.
    hub.p.h.Run(3.0);
    hub.p.TapOn(ElsGameOverWnd::Instance()->Wnd()->GetChildByPath("dipanel.StartBtn"));
    hub.p.h.Run(1.5);
    EXPECT_FALSE(ElsGameOverWnd::Exist());
    EXPECT_EQ(Els1010::inst->Params()->score, 0);
    EXPECT_TRUE(hub.p.wnd()->Exist());
    EXPECT_FALSE(hub.p.wnd()->IsGameOver());
    EXPECT_EQ(hub.p.Filled(), 0);
    for (int slot = 0; slot < 3; ++slot) EXPECT_NE(Els1010::inst->Ctrl()->Group(slot), nullptr);
}

}  // namespace
}  // namespace pebblix
