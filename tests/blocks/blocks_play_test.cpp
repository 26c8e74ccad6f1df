#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "blocks/BlockPlay.h"
#include "blocks/Els1010.h"
#include "blocks/ElsAddOneCtrl.h"
#include "blocks/ElsAddOneWnd.h"
#include "blocks/ElsGroupBase.h"
#include "blocks/ElsGroupUI.h"
#include "blocks/ElsPanelUI.h"
#include "blocks/ElsParams.h"
#include "blocks/ElsStarScore.h"
#include "blocks/ElsUnitUI.h"
#include "core/Msg.h"
#include "data/MyData.h"
#include "data/PrefsCacheMgr.h"
#include "data/Serialization.h"
#include "engine/store.h"
#include "harness/GameHarness.h"
#include "toolkit/GComponent.h"

namespace pebblix {
namespace {

using engine::Vec2;
using test::BlockPlay;
using test::Code;

const std::vector<std::string> kCorner = {"#.........", "#.........", "#.........", "#.........",
                                          "#.........", "#.........", "#.........", "#.........",
                                          "#.........", ".#########"};

TEST(BlockPlay, DraggingPiecesClearsLinesParksInStorageAndSurvivesARestart) {
    BlockPlay p;
    p.Lay(kCorner, {Code(0, 2), Code(1, 5), Code(13, 3), 0});
    MyData::SetCoinNum(100);
    p.Start();
    ASSERT_NE(p.wnd(), nullptr);
    ASSERT_TRUE(p.wnd()->Exist());
    EXPECT_EQ(p.Filled(), 18);
    ASSERT_NE(p.wnd()->GetGroup(0), nullptr);

    // The single square over the corner: a preview and both lines marked, before letting go.
    const Vec2 f = p.FingerFor(0, 0, 9);
    p.Press(0, f);
    EXPECT_EQ(p.wnd()->GetGroup(0)->CtrlPanelUnit().size(), 1u);
    EXPECT_EQ(p.at(0, 9)->Status(), ElsStatus::READY_BOM);  // the preview is part of both lines
    EXPECT_EQ(p.at(0, 9)->PreStatus_, ElsStatus::NONE);
    EXPECT_EQ(p.wnd()->GetGroup(0)->BomLine(), 2);
    EXPECT_EQ(p.at(5, 9)->Status(), ElsStatus::READY_BOM);
    EXPECT_EQ(p.at(0, 4)->Status(), ElsStatus::READY_BOM);
    EXPECT_EQ(p.at(5, 5)->Status(), ElsStatus::NONE);
    p.Release(f);
    // A row and a column together: 1 square + 30.
    EXPECT_EQ(p.Filled(), 0);
    EXPECT_EQ(Els1010::inst->Params()->score, 31);
    EXPECT_EQ(Msg::Send(MsgID::ElsScore)->I(), 31);
    EXPECT_EQ(Msg::Send(MsgID::ElsMaxScore)->I(), 31);
    EXPECT_EQ(PrefsCacheMgr::GetInt("ElsGroups_0"), 0);
    EXPECT_EQ(p.wnd()->StarScore()->CurScore(), 31);

    // The domino, vertical, on an empty board: no line, 2 points, shown at once.
    p.DropOn(1, 4, 4);
    EXPECT_EQ(p.at(4, 4)->Status(), ElsStatus::FILL);
    EXPECT_EQ(p.at(4, 5)->Status(), ElsStatus::FILL);
    EXPECT_EQ(p.at(4, 5)->Color(), 5);
    EXPECT_EQ(Els1010::inst->Params()->score, 33);

    // Park the 3 × 3: down over the storage slot, where it has no legal drop.
    const Vec2 store = p.wnd()->SlotPos(3) + Vec2{0, 170};
    p.Press(2, store);
    EXPECT_EQ(p.wnd()->DPage(), 1);
    p.Release(store);
    EXPECT_EQ(MyData::CoinNum(), 96);
    ElsAddOneCtrl* ctrl = Els1010::inst->Ctrl();
    ASSERT_NE(ctrl->Group(3), nullptr);
    EXPECT_EQ(ctrl->Group(3)->Kind(), 13);
    EXPECT_EQ(PrefsCacheMgr::GetInt("ElsGroups_3"), Code(13, 3));
    ElsGroupUI* parked = p.wnd()->GetGroup(3);
    ASSERT_NE(parked, nullptr);
    EXPECT_NEAR(parked->Root()->x(), p.wnd()->SlotPos(3).x, 0.5f);
    // That emptied the offer: three new pieces, the first two placeable.
    for (int slot = 0; slot < 3; ++slot) ASSERT_NE(ctrl->Group(slot), nullptr) << slot;
    EXPECT_EQ(ElsAddOneCtrl::CheckCanPush(ctrl->Group(0)), 1);

    // The stored piece plays from storage.
    p.DropOn(3, 0, 0);
    EXPECT_EQ(p.at(2, 2)->Status(), ElsStatus::FILL);
    EXPECT_EQ(ctrl->Group(3), nullptr);
    EXPECT_EQ(PrefsCacheMgr::GetInt("ElsGroups_3"), 0);
    EXPECT_EQ(Els1010::inst->Params()->score, 42);

    // An app restart brings back the board, the offer (kinds and colours) and the scores.
    // Free cells keep whatever colour page they last showed; only filled ones carry theirs.
    auto cellCode = [&p](int x, int y) {
        return p.at(x, y)->Status() == ElsStatus::NONE ? 0 : p.at(x, y)->GetKey();
    };
    std::vector<int> board, offer;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) board.push_back(cellCode(x, y));
    for (int slot = 0; slot < 4; ++slot)
        offer.push_back(ctrl->Group(slot) ? ctrl->Group(slot)->GetOnlyKey() : 0);
    p.h.Restart();
    p.h.Run(3.0);
    p.Start();
    std::vector<int> board2, offer2;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) board2.push_back(cellCode(x, y));
    ctrl = Els1010::inst->Ctrl();
    for (int slot = 0; slot < 4; ++slot)
        offer2.push_back(ctrl->Group(slot) ? ctrl->Group(slot)->GetOnlyKey() : 0);
    EXPECT_EQ(board2, board);
    EXPECT_EQ(offer2, offer);
    EXPECT_EQ(Els1010::inst->Params()->score, 42);
    EXPECT_EQ(Els1010::inst->Params()->MaxScore(), 42);
    EXPECT_EQ(p.wnd()->StarScore()->CurScore(), 42);
}

TEST(BlockPlay, ACancelledDragSendsThePieceHome) {
    BlockPlay p;
    p.Lay({}, {Code(8, 1), 0, 0, 0});
    p.Start();
    ElsGroupUI* g = p.wnd()->GetGroup(0);
    ASSERT_NE(g, nullptr);
    const Vec2 f = p.FingerFor(0, 3, 3);
    p.Press(0, f);
    EXPECT_EQ(p.at(3, 3)->Status(), ElsStatus::HIGHLIGHT);
    p.h.app().SetFocused(false);
    p.h.Run(0.5);
    p.h.app().SetFocused(true);
    EXPECT_EQ(p.at(3, 3)->Status(), ElsStatus::NONE);
    EXPECT_FALSE(g->Dragging());
    p.Release(f);
    EXPECT_EQ(p.Filled(), 0);
    EXPECT_EQ(p.wnd()->GetGroup(0), g);
    EXPECT_NEAR(g->Root()->x(), p.wnd()->SlotPos(0).x, 0.5f);
    EXPECT_NEAR(g->Root()->y(), p.wnd()->SlotPos(0).y, 0.5f);
    EXPECT_EQ(Els1010::inst->Ctrl()->Group(0)->Kind(), 8);
}

// One hole in every row and column, none next to another: only a single square fits.
const std::vector<std::string> kStuck = {".#########", "#.########", "##.#######", "###.######",
                                         "####.#####", "#####.####", "######.###", "#######.##",
                                         "########.#", "#########."};

TEST(BlockPlay, AStuckBoardWithFewerThanFourCoinsEndsAndTheChainOffersTheRescueOnce) {
    BlockPlay p;
    p.Lay(kStuck, {Code(13, 0), Code(13, 1), Code(5, 2), 0});
    MyData::SetCoinNum(3);
    p.Start();
    EXPECT_TRUE(p.wnd()->IsGameOver());
    EXPECT_TRUE(p.wnd()->GetGroup(0)->Gray());
    EXPECT_TRUE(p.recorder->calls.empty());
    p.h.Run(2.5);  // a second, then the board greys cell by cell
    EXPECT_TRUE(p.at(3, 3)->Gray());
    ASSERT_EQ(p.recorder->calls, (std::vector<std::string>{"nomove"}));

    // Score 0 against a best of 0: the continue offer, once.
    Msg::Send(MsgID::Over1010);
    EXPECT_EQ(p.recorder->calls.back(), "continue");
    EXPECT_TRUE(Els1010::inst->IsContinued());
    // Taken: three single squares fly in and the board is live again.
    Msg::Send(MsgID::Get3Block);
    p.h.Run(3.0);
    EXPECT_FALSE(p.wnd()->IsGameOver());
    EXPECT_FALSE(p.at(3, 3)->Gray());
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(Els1010::inst->Ctrl()->Group(slot)->Kind(), 0);
    p.DropOn(0, 0, 0);
    EXPECT_EQ(Els1010::inst->Params()->score, 1 + 30);  // its row and its column
    // Stuck again after the rescue: the game ends.
    Msg::Send(MsgID::Over1010);
    EXPECT_EQ(p.recorder->calls.back(), "over 31 31 best");
}

TEST(BlockPlay, WithFourCoinsTheStorageSlotIsShownInsteadOfTheEnd) {
    BlockPlay p;
    p.Lay(kStuck, {Code(13, 0), Code(13, 1), Code(5, 2), 0});
    MyData::SetCoinNum(4);
    p.Start();
    EXPECT_FALSE(p.wnd()->IsGameOver());
    p.h.Run(2.5);
    EXPECT_TRUE(p.recorder->calls.empty());
    EXPECT_EQ(p.wnd()->PushBlockPage(), 2);  // the finger points at the storage slot
    EXPECT_EQ(p.wnd()->NeedYindaoBox(), 2);
}

TEST(BlockPlay, ProtectionIsOfferedBelowHalfTheBestAndTheContinueFromHalf) {
    struct Case {
        int score, best;
        std::string first;
    };
    for (const Case& c : {Case{499, 1000, "protection 499"}, Case{500, 1000, "continue"}}) {
        BlockPlay p;
        PrefsCacheMgr::Store()->SetInt("MaxEls1010Score", c.best);
        PrefsCacheMgr::Store()->SetInt("Els1010Score", c.score);
        PrefsCacheMgr::inst()->Flush();
        p.h.Restart();
        p.h.Run(3.0);
        p.Lay({}, {Code(1, 0), 0, 0, 0});
        p.Start();
        Msg::Send(MsgID::Over1010);
        EXPECT_EQ(p.recorder->calls, (std::vector<std::string>{c.first})) << c.score;
        if (c.score == 499) {
            // Protection bought: a fresh board that keeps the score, and its rescue is there again.
            Msg::Send(MsgID::Restart1010, 1);
            p.h.Run(0.5);
            EXPECT_EQ(Els1010::inst->Params()->score, 499);
            EXPECT_FALSE(Els1010::inst->IsContinued());
            EXPECT_EQ(p.Filled(), 0);
        } else {
            // The continue ran out below the best: straight to the end.
            Msg::Send(MsgID::ElsBest, 1);
            EXPECT_EQ(p.recorder->calls.back(), "over 500 1000");
        }
    }
}

TEST(BlockPlay, TheStarBarPaysAfterMoreThanItsPoints) {
    BlockPlay p;
    p.Lay({}, {Code(1, 0), 0, 0, 0});
    MyData::SetCoinNum(100);
    p.Start();
    p.wnd()->SetStarScore(1000);
    p.h.Run(2.0);
    EXPECT_EQ(MyData::CoinNum(), 100);
    EXPECT_EQ(p.wnd()->StarScore()->CurLv(), 0);
    p.wnd()->SetStarScore(1);
    p.h.Run(3.0);
    EXPECT_EQ(MyData::CoinNum(), 120);
    EXPECT_EQ(p.wnd()->StarScore()->CurScore(), 1);
    EXPECT_EQ(p.wnd()->StarScore()->CurLv(), 1);
    EXPECT_EQ(PrefsCacheMgr::GetInt("ElsStarLv"), 1);
}

TEST(BlockPlay, NewBestDuringPlayShowsTheBannerAndAgainAtTheEnd) {
    BlockPlay p;
    PrefsCacheMgr::Store()->SetInt("MaxEls1010Score", 2);
    PrefsCacheMgr::inst()->Flush();
    p.h.Restart();
    p.h.Run(3.0);
    p.Lay({}, {Code(8, 0), 0, 0, 0});
    p.Start();
    p.DropOn(0, 0, 0);
    EXPECT_EQ(p.recorder->calls, (std::vector<std::string>{"best"}));
    Msg::Send(MsgID::ElsBest, 1);
    EXPECT_EQ(p.recorder->calls.back(), "best+over");
    p.recorder->best();
    EXPECT_EQ(p.recorder->calls.back(), "over 4 4 best");
}

}  // namespace
}  // namespace pebblix

namespace pebblix {
namespace {

TEST(BlockPlay, ClosingTheWindowDuringAClearLeavesEveryCellDrawable) {
    test::BlockPlay p;
    p.Lay(kCorner, {test::Code(0, 2), 0, 0, 0});
    p.Start();
    const engine::Vec2 f = p.FingerFor(0, 0, 9);
    p.Press(0, f);
    p.h.app().input().Push(engine::PointerPhase::Ended, p.Screen(f));
    p.h.Run(0.42);  // landed: the copies of the cleared cells are about to burst
    Msg::Send(MsgID::Close1010);
    p.h.Run(2.0);
    Msg::Send(MsgID::Start1010AddOne);
    p.h.Run(1.0);
    ASSERT_TRUE(p.wnd()->Exist());
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            toolkit::GObject* v = p.at(x, y)->View();
            ASSERT_NE(v, nullptr);
            EXPECT_FALSE(v->isDisposed());
            EXPECT_EQ(v->parent(), p.wnd()->GamePanel());
            ASSERT_NE(v->asCom(), nullptr);
            EXPECT_GT(v->asCom()->numChildren(), 0);
        }
    // The burst copies went back to the pool after their window had gone; whatever takes them next
    // (the squares of the next pieces) must still draw.
    std::vector<ElsUnitUI*> taken;
    for (int i = 0; i < 60; ++i) {
        auto* c = PoolsMgr::Get<ElsUnitUI>();
        c->SetValue(0, 0, 0, p.wnd()->GamePanel(), {0, 0}, 1);
        ASSERT_NE(c->View(), nullptr);
        EXPECT_FALSE(c->View()->isDisposed()) << i;
        EXPECT_GT(c->View()->asCom()->numChildren(), 0) << i;
        taken.push_back(c);
    }
    for (ElsUnitUI* c : taken) PoolsMgr::Reset(c);
}

}  // namespace
}  // namespace pebblix
