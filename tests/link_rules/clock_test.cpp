/*
 * Checks what passing time does in the link game: the level clock, the continue offers, the bombs
 * and the automatic hint. A test deals a small text board, moves time on with Tick or a single
 * logic.Update, then reads the state of logic and what outcome and view recorded. Offers and lost
 * results carry an answer callback, where false plays on and true gives up. Several checks stop
 * just short of a limit and then add one 16 ms update, to pin down the frame in which something
 * happens.
 */
#include <gtest/gtest.h>

#include "data/PrefsCacheMgr.h"
#include "rules_test_util.h"

namespace pebblix::test {
namespace {

using Clock = RulesFixture;

TEST_F(Clock, TheClockRunsFromLevelThreeBeforeTheFirstTouchOnlyUpToLevelFour) {
    struct Case {
        int lv;
        bool beforeTouch, afterTouch, whilePaused;
    };
    const Case cases[] = {
        {1, false, false, false}, {2, false, false, false}, {3, true, true, true},
        {4, true, true, true},    {5, false, true, false},  {30, false, true, false},
    };
    // Three equal waits probe the untouched, touched and stopped level. The later two are measured
    // from a fresh reading of CurTime_, so they do not depend on what the earlier waits took off.
    // Levels 3 and 4 keep losing time even while the status is Pause.
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.lv));
        Deal(c.lv, {"aabb"});
        ASSERT_EQ(logic.Status_, LLKStatus::None);
        Tick(1008);
        EXPECT_EQ(logic.CurTime_, 100000 - (c.beforeTouch ? 1008 : 0));
        const int t0 = logic.CurTime_;
        logic.TouchBox();
        Tick(1008);
        EXPECT_EQ(logic.CurTime_, t0 - (c.afterTouch ? 1008 : 0));
        const int t1 = logic.CurTime_;
        logic.Stop();
        EXPECT_EQ(logic.Status_, LLKStatus::Pause);
        Tick(1008);
        EXPECT_EQ(logic.CurTime_, t1 - (c.whilePaused ? 1008 : 0));
    }
}

TEST_F(Clock, TheClockIsStoredWhenItMovedMoreThanASecond) {
    Deal(8, {"aabb"});
    logic.TouchBox();
    Tick(1008);
    EXPECT_EQ(PrefsCacheMgr::GetInt("BoxCurTime8"), 100000);
    // The check compares the time as it stood before this update's own 16 ms, so the stored value
    // is 98992.
    logic.Update(16);  // sees 1008 ms gone
    EXPECT_EQ(PrefsCacheMgr::GetInt("BoxCurTime8"), 100000 - 1008);
}

TEST_F(Clock, ATimeOutOffersAContinueAtRisingCountsAndHalfTheTimeBack) {
    Deal(5, {"aabb"}, 2);
    logic.TouchBox();
    Tick(1984);
    EXPECT_TRUE(outcome.continues.empty());
    // 1984 ms left 16 on the two-second clock; this update brings it to zero, which is enough to
    // end the level.
    logic.Update(16);
    ASSERT_EQ(outcome.continues.size(), 1u);
    // The flag tells the cause: false for a clock that ran out, true for a bomb.
    EXPECT_FALSE(outcome.continues[0].flag);
    EXPECT_EQ(outcome.continues[0].time, 2000);
    EXPECT_EQ(outcome.continues[0].bornCount, 1);
    EXPECT_EQ(logic.Status_, LLKStatus::End);

    // An ended level stays ended until the offer is answered.
    logic.TouchBox();
    logic.Stop();
    EXPECT_EQ(logic.Status_, LLKStatus::End);
    Tick(500);
    EXPECT_EQ(outcome.continues.size(), 1u);

    outcome.continues[0].answer(false);
    EXPECT_EQ(logic.Status_, LLKStatus::Start);
    // Half of the level's full 2000 ms, not of what was left.
    EXPECT_EQ(logic.CurTime_, 1000);
    outcome.continues[0].answer(false);  // a second answer changes nothing
    EXPECT_EQ(logic.CurTime_, 1000);
    Tick(1000);
    ASSERT_EQ(outcome.continues.size(), 2u);
    EXPECT_EQ(outcome.continues[1].bornCount, 2);

    // Giving up leads to the lost result, whose own continue still plays on.
    outcome.continues[1].answer(true);
    ASSERT_EQ(outcome.results.size(), 1u);
    const auto& r = outcome.results[0];
    EXPECT_FALSE(r.flag);
    EXPECT_EQ(std::make_tuple(r.boxMax, r.time, r.starLv, r.bornCount), std::make_tuple(0, 0, 0, 2));
    r.answer(false);
    EXPECT_EQ(logic.Status_, LLKStatus::Start);
    EXPECT_EQ(logic.CurTime_, 1000);
}

TEST_F(Clock, AnAnswerForALevelLeftSinceIsIgnored) {
    Deal(5, {"aabb"}, 1);
    logic.TouchBox();
    Tick(1008);
    ASSERT_EQ(outcome.continues.size(), 1u);
    // The level number is the same as before, so an answer has to be matched to its deal, not to
    // its level. If the old answer were accepted, the status would be Start and the clock 500,
    // half of 1000.
    Deal(5, {"aabb"}, 1);
    outcome.continues[0].answer(false);
    EXPECT_EQ(logic.Status_, LLKStatus::None);
    EXPECT_EQ(logic.CurTime_, 1000);
}

TEST_F(Clock, ABombCountsDownItsHundredSecondsAndGoingOffEndsTheLevel) {
    // The level gets 300 s so that the 100 s bomb is what ends it.
    Deal(20, {"aabb", "ccdd"}, 300);
    At(1, 1)->SetMaxTime(LLLBox::kBombTime);
    logic.RestartDraw(true);  // drawn bombs are the ones that count
    ASSERT_EQ(logic.BomDatas().size(), 1u);
    const LLLBox* bomb = At(1, 1);
    logic.TouchBox();
    // Leaves 10016 ms on the bomb, still above the range in which seconds are shown.
    Tick(89984);
    EXPECT_EQ(view->djsSeen[bomb], std::vector<int>{-1});  // no seconds written above 9
    Tick(10016);                                           // exactly 100 s: at 0, not yet gone off
    EXPECT_EQ(bomb->BomTime_, 0);
    EXPECT_EQ(view->djsSeen[bomb], (std::vector<int>{-1, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(view->lastBomMax, 100000);
    EXPECT_EQ(view->lastBomTime, 0);
    EXPECT_TRUE(outcome.continues.empty());
    // A bomb at exactly 0 needs one more update to go off, unlike the level clock, which ends the
    // level on reaching 0.
    logic.Update(16);
    ASSERT_EQ(outcome.continues.size(), 1u);
    EXPECT_TRUE(outcome.continues[0].flag);
    // The offer names the level's full time, although about 100 s of it have been played.
    EXPECT_EQ(outcome.continues[0].time, 300000);
    EXPECT_EQ(outcome.continues[0].bornCount, 1);
    EXPECT_EQ(logic.Status_, LLKStatus::End);

    // Not continued: the lost result, a bomb continue there costs one unit again.
    outcome.continues[0].answer(true);
    ASSERT_EQ(outcome.results.size(), 1u);
    EXPECT_FALSE(outcome.results[0].flag);
    // The lost result carries over the count of the refused offer instead of raising it.
    EXPECT_EQ(outcome.results[0].bornCount, 1);
}

TEST_F(Clock, AContinueDefusesEveryBombAndAReshuffleBringsBackTheOnesWithTimeLeft) {
    Deal(20, {"aabb", "ccdd"}, 300);
    At(1, 1)->SetMaxTime(LLLBox::kBombTime);
    At(1, 1)->BomTime_ = 1000;
    At(4, 2)->SetMaxTime(LLLBox::kBombTime);
    At(4, 2)->BomTime_ = 50000;
    logic.RestartDraw(true);
    ASSERT_EQ(logic.BomDatas().size(), 2u);
    logic.TouchBox();
    // Takes the first bomb past its 1000 ms and leaves the second at 48992.
    Tick(1008);
    ASSERT_EQ(outcome.continues.size(), 1u);
    EXPECT_TRUE(outcome.continues[0].flag);

    outcome.continues[0].answer(false);
    EXPECT_EQ(logic.Status_, LLKStatus::Start);
    EXPECT_TRUE(logic.BomDatas().empty());
    EXPECT_EQ(view->bomDefuses, 1);
    // Both bombs count towards the task, though the view is told once for the whole board.
    EXPECT_EQ(Steps(LLKTask::CLEAR_BOM), 2);
    const int ticks = view->bomTicks;
    Tick(2000);
    EXPECT_EQ(view->bomTicks, ticks);  // no bomb counts any more
    EXPECT_TRUE(outcome.continues.size() == 1u);

    logic.RandomPos(false, true);
    ASSERT_EQ(logic.BomDatas().size(), 1u);
    // The second bomb comes back with the 48992 ms it had when the first went off; the 2000 ms
    // played since did not count against it. The first has no time left and stays away.
    EXPECT_EQ(logic.BomDatas()[0].tile->BomTime_, 50000 - 1008);
    EXPECT_EQ(logic.BomDatas()[0].tile->_maxtime, 100000);
}

TEST_F(Clock, ABombTileTakenAwayStopsCounting) {
    Deal(20, {"aabb"}, 300);
    At(1, 1)->SetMaxTime(LLLBox::kBombTime);
    logic.RestartDraw(true);
    // Matching the tile defuses its bomb and earns one task step, reported to the view as a single
    // removal.
    ASSERT_TRUE(logic.SelectPair(At(1, 1), At(2, 1)));
    EXPECT_TRUE(logic.BomDatas().empty());
    EXPECT_EQ(view->bomSingles, 1);
    EXPECT_EQ(Steps(LLKTask::CLEAR_BOM), 1);
}

TEST_F(Clock, AnIdlePlayerGetsAHintThatCostsFromLevelThree) {
    // Level 3: a held hint first, then 150 coins, silently nothing when neither is there.
    Deal(3, {"aabb"});
    MyData::Tip_Num = 1;
    MyData::SetCoinNum(100);
    // The wait has to be exceeded: exactly 4000 ms does nothing, and the next update triggers the
    // hint.
    Tick(4000);
    EXPECT_TRUE(view->idles.empty());
    logic.Update(16);
    EXPECT_EQ(view->idles, std::vector<bool>{true});
    EXPECT_EQ(view->tips, 1);
    EXPECT_TRUE(logic.IsTiping());
    EXPECT_EQ(MyData::Tip_Num, 0);
    EXPECT_EQ(MyData::CoinNum(), 100);
    EXPECT_EQ(Steps(LLKTask::USE_TIP), 1);
    EXPECT_EQ(events, std::vector<std::string>{"USE:提示道具USE_TIP"});

    Tick(4016);  // still showing: nothing more is spent
    // The nudge repeats after another wait, while the hint itself is held back as long as one is
    // showing.
    EXPECT_EQ(view->idles.size(), 2u);
    EXPECT_EQ(view->tips, 1);

    logic.ResetLineTip();
    Tick(4016);  // 100 coins do not buy one
    EXPECT_EQ(view->tips, 1);
    EXPECT_EQ(MyData::CoinNum(), 100);
    EXPECT_TRUE(view->refusedProps.empty());  // no shop for the automatic hint

    MyData::SetCoinNum(300);
    Tick(4016);
    EXPECT_EQ(view->tips, 2);
    EXPECT_EQ(MyData::CoinNum(), 150);

    // A touch starts the wait again.
    logic.ResetLineTip();
    // The two waits add up to 6016 ms, so without the touch between them the 4000 ms limit would
    // have been passed.
    Tick(3008);
    logic.TouchBox();
    Tick(3008);
    EXPECT_EQ(view->tips, 2);
}

TEST_F(Clock, TheIdleHintIsFreeOnLevelsOneAndTwoAndAbsentAboveFour) {
    struct Case {
        int lv;
        int tips;
    };
    for (const Case c : {Case{1, 1}, Case{2, 1}, Case{5, 0}, Case{12, 0}}) {
        SCOPED_TRACE("level " + std::to_string(c.lv));
        // A new view starts with empty records, so the counts below belong to this level alone.
        view = std::make_unique<FakeView>();
        Deal(c.lv, {"aabb"});
        // With no held hint and no coins, a hint that still appears must have been free.
        MyData::Tip_Num = 0;
        MyData::SetCoinNum(0);
        logic.TouchBox();
        Tick(4016);
        EXPECT_EQ(view->idles, std::vector<bool>{c.lv <= 4});  // the hint button nudges everywhere
        EXPECT_EQ(view->tips, c.tips);
        EXPECT_EQ(MyData::Tip_Num, 0);
        EXPECT_EQ(MyData::CoinNum(), 0);
    }
}

TEST_F(Clock, TheLowTimeLookStartsBelowAFifth) {
    Deal(9, {"aabb"}, 10);
    logic.TouchBox();
    Tick(7984);
    EXPECT_FALSE(logic.IsLowTime());  // 2016 ms of 10000 left
    // Leaves 1984 ms, just under the 2000 ms that make a fifth of ten seconds.
    Tick(32);
    EXPECT_TRUE(logic.IsLowTime());
    Deal(1, {"aabb"}, 10);
    // The new deal starts with a full clock, so the low state of the previous level must not carry
    // over.
    EXPECT_FALSE(logic.IsLowTime());
}

}  // namespace
}  // namespace pebblix::test
