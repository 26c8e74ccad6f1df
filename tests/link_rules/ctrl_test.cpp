/*
 * Drives LLLookCtrl through the rules fixture's fake view and outcome, mostly without a running
 * game. A test builds a controller on the fake view, opens a level with Show, StartLevel or
 * NextLv, then calls Update by hand in 16 ms steps and reads the state left in Logic_, ImgMgr, the
 * saved preferences and the view's counters. Much of that state is shared statics, such as the
 * tutorial key, the current and highest level and the active controller, so tests set what they
 * depend on first. One test near the end runs the real game loop, and the last one loads its own
 * small record tables.
 */
#include <gtest/gtest.h>

#include "core/MainScript.h"
#include "data/PrefsCacheMgr.h"
#include "harness/GameHarness.h"
#include "link/GameCtrl.h"
#include "link/catalogue/ImgMgr.h"
#include "rules_test_util.h"

namespace pebblix::test {
namespace {

class Ctrl : public RulesFixture {
  protected:
    void SetUp() override {
        RulesFixture::SetUp();
        // The tests compare boards and times with entries of levels.Data_, so the shipped records
        // are loaded for each of them.
        LoadContent();
    }
    // Ticks the controller as the timer manager would.
    static void Run(LLLookCtrl& c, int ms) {
        // Time is rounded up to whole ticks: 1008 ms is exactly 63 updates, while 100 ms becomes 7
        // updates, or 112 ms.
        for (; ms > 0; ms -= 16) c.Update(16, 0);
    }
    // Takes every pair the board's search finds, letting the no-move checks run.
    static void Clear(LLLookCtrl& c) {
        LLLookLogic& l = c.Logic_;
        // The cap of 200 rounds ends the loop should the board never empty; each round takes one
        // pair.
        for (int guard = 0; !l.Box_.empty() && guard < 200; ++guard) {
            std::vector<Point> path;
            ASSERT_TRUE(l.DrawLine(path));
            LLLBox *a = nullptr, *b = nullptr;
            // DrawLine reports only the path, so the two tiles are looked up again by the cells at
            // its ends.
            for (LLLBox* t : l.Box_) {
                if (t->X == path.front().X && t->Y == path.front().Y) a = t;
                if (t->X == path.back().X && t->Y == path.back().Y) b = t;
            }
            ASSERT_TRUE(l.SelectPair(a, b));
            // 720 ms is 45 ticks, enough for the no-move check half a second after a match to
            // reshuffle a stuck board before the next search. Nothing is ticked after the last
            // pair, so the caller can time the end sequence from the first tick on the empty
            // board.
            if (!l.Box_.empty()) Run(c, 720);
        }
    }
};

TEST_F(Ctrl, OnlyTheFirstControllerOfAnInstallationHasTheTutorial) {
    LLLookCtrl first(view.get());
    EXPECT_TRUE(first.isGuide);
    // The key is written on construction, not when the tutorial is finished, which is why the
    // second controller goes without it.
    EXPECT_EQ(PrefsCacheMgr::GetInt(LLLookCtrl::kGuideKey), 1);
    LLLookCtrl second(view.get());  // the next run, even after an unfinished tutorial
    EXPECT_FALSE(second.isGuide);
}

TEST_F(Ctrl, TheTutorialDealsItsThreeBoardsThenLevelOneFromRecordZero) {
    LLLookCtrl ctrl(view.get());
    GameCtrl::SelectGame(&ctrl);
    LLLookLogic& l = ctrl.Logic_;
    ctrl.Show();
    EXPECT_EQ(view->shows, 1);
    EXPECT_EQ(ctrl.Status_, GameTypeStatus::Update);
    // Each round must leave the board ready for ReStart, which deals the next tutorial board and,
    // after the third, the ordinary level.
    for (int board = 1; board <= 3; ++board) {
        SCOPED_TRACE("board " + std::to_string(board));
        ASSERT_TRUE(l.isGuide);
        ASSERT_EQ(l.Box_.size(), 4u);
        EXPECT_EQ(l.Step_, board);
        // No clock, bombs or hints on a tutorial board.
        const int time = l.CurTime_;
        Run(ctrl, 6000);
        EXPECT_EQ(l.CurTime_, time);
        EXPECT_TRUE(view->idles.empty());
        std::vector<Point> path;
        EXPECT_EQ(l.GetLinePoint(l.Box_[1], l.Box_[2], path, false), board < 3);  // the third: three turns
        // Tiles 1 and 2 are the pair to be linked; a choice of tiles 0 and 3 is turned down and
        // leaves all four in place.
        EXPECT_FALSE(l.SelectPair(l.Box_[0], l.Box_[3]));
        // GuideLink takes the pair even on the third board, where GetLinePoint has just found no
        // allowed path.
        ASSERT_TRUE(l.GuideLink(l.Box_[1], l.Box_[2]));
        EXPECT_EQ(l.Box_.size(), 2u);
        GameCtrl::inst()->ReStart();  // the window, when it finishes the board
    }
    EXPECT_FALSE(l.isGuide);
    EXPECT_EQ(ctrl.LvData_, &levels.Data_[0]);
    EXPECT_EQ(static_cast<int>(l.Box_.size()), shapes.GetShape(levels.Data_[0].Shapeid_)->TileCount());
    // Outside the tutorial GuideLink must refuse, or it would remove tiles without the path rules.
    EXPECT_FALSE(l.GuideLink(l.Box_[0], l.Box_[1]));
    EXPECT_EQ(PrefsCacheMgr::GetString("BoxData1").empty(), false);  // ordinary boards are stored
}

TEST_F(Ctrl, SkippingTheTutorialGoesStraightToTheOrdinaryBoard) {
    LLLookCtrl ctrl(view.get());
    ctrl.Show();
    ASSERT_TRUE(ctrl.Logic_.isGuide);
    ctrl.Logic_.SkipGuide();
    ctrl.ReStart();
    EXPECT_FALSE(ctrl.Logic_.isGuide);
    EXPECT_EQ(ctrl.LvData_, &levels.Data_[0]);
    EXPECT_GT(ctrl.Logic_.Box_.size(), 4u);
}

TEST_F(Ctrl, TheRegistryKnowsTheActiveModeAndForgetsAControllerThatGoes) {
    // With no mode selected the registry still returns an object, so callers can use inst()
    // without a null check.
    CtrlMgr* standIn = GameCtrl::inst();
    ASSERT_NE(standIn, nullptr);
    standIn->ReStart();  // does nothing
    EXPECT_EQ(standIn->GetAllPassNum(), 0);
    EXPECT_EQ(standIn->UICtrl(), nullptr);
    {
        PrefsCacheMgr::SetInt(LLLookCtrl::kGuideKey, 1);
        LLLookCtrl ctrl(view.get());
        GameCtrl::SelectGame(&ctrl);
        EXPECT_EQ(GameCtrl::inst(), &ctrl);
        EXPECT_EQ(ctrl.UICtrl(), view.get());
        ImgMgr::SetMaxLv(9);
        EXPECT_EQ(GameCtrl::inst()->GetAllPassNum(), 9);
    }
    EXPECT_EQ(GameCtrl::inst(), standIn);
}

TEST_F(Ctrl, NextLevelRaisesTheHighestLevelAndCloseStopsTheTick) {
    PrefsCacheMgr::SetInt(LLLookCtrl::kGuideKey, 1);
    LLLookCtrl ctrl(view.get());
    // Current and highest level both start at 4, so the step to 5 has to raise both.
    ImgMgr::_cLv = 4;
    ImgMgr::SetMaxLv(4);
    ctrl.Show();
    EXPECT_EQ(ctrl.Logic_.Lv(), 4);
    ctrl.NextLv();
    EXPECT_EQ(ImgMgr::CurLv(), 5);
    EXPECT_EQ(ImgMgr::MaxLv(), 5);
    EXPECT_EQ(ctrl.Logic_.Lv(), 5);
    // Level 5 plays record 5; record 0 is used for level 1 straight after the tutorial.
    EXPECT_EQ(ctrl.LvData_, &levels.Data_[5]);

    ctrl.TouchBox();
    Run(ctrl, 1008);
    const int time = ctrl.Logic_.CurTime_;
    EXPECT_EQ(time, levels.Data_[5].Time_ * 1000 - 1008);
    ctrl.Close();
    EXPECT_EQ(view->hides, 1);
    EXPECT_EQ(ctrl.Status_, GameTypeStatus::None);
    // Update is still called after Close, so an unchanged clock shows that the controller itself
    // ignores the tick.
    Run(ctrl, 1008);
    EXPECT_EQ(ctrl.Logic_.CurTime_, time);
}

TEST_F(Ctrl, WithoutTheEndWindowsALostLevelRestartsAndAWonOneGoesOn) {
    LLLookCtrl ctrl(view.get());
    ASSERT_TRUE(ctrl.StartLevel(7));
    LLLookLogic& l = ctrl.Logic_;
    const int full = levels.Data_[7].Time_ * 1000;
    std::vector<std::string> info;
    // The subscriber writes to the local info by reference, so it has to be removed before this
    // test returns.
    const int handle =
        engine::Log::Subscribe([&](const std::string& m, const std::string&, engine::LogType t) {
            if (t == engine::LogType::Log) info.push_back(m);
        });
    l.TouchBox();
    // Two ticks of 16 ms use up the 32 ms left and end the level on the second.
    l.CurTime_ = 32;
    Run(ctrl, 32);
    engine::Log::Unsubscribe(handle);
    EXPECT_EQ(l.Status_, LLKStatus::End);
    const auto said = [&](const std::string& part) {
        return std::any_of(info.begin(), info.end(),
                           [&](const std::string& m) { return m.find(part) != m.npos; });
    };
    EXPECT_TRUE(said("level 7 lost: the time ran out"));
    EXPECT_TRUE(said("level 7 lost (no result window); restarting it"));
    const int begins = view->begins;
    // The restart comes one tick after the loss, not inside the tick that ends the level; begins
    // is read in between to show this.
    Run(ctrl, 16);
    EXPECT_EQ(view->begins, begins + 1);
    EXPECT_EQ(l.Status_, LLKStatus::None);
    EXPECT_EQ(l.CurTime_, full);
    EXPECT_EQ(l.Lv(), 7);

    ImgMgr::_cLv = 1;
    ctrl.Show(true);
    Clear(ctrl);
    // One tick notices the empty board and the rest lets the result delay pass. The stars are
    // recorded by then, and the move to level 2 takes one further tick.
    Run(ctrl, 16 + LLLookLogic::kResultDelay);
    EXPECT_EQ(MyData::GetStar(1), 3);
    Run(ctrl, 16);
    EXPECT_EQ(ImgMgr::CurLv(), 2);
    EXPECT_EQ(ImgMgr::MaxLv(), 2);
    EXPECT_EQ(l.Lv(), 2);
    EXPECT_EQ(l.Status_, LLKStatus::None);
}

TEST_F(Ctrl, AnAttachedOutcomeTakesTheLevelsEnd) {
    LLLookCtrl ctrl(view.get());
    ctrl.SetOutcome(&outcome);
    ASSERT_TRUE(ctrl.StartLevel(12));
    ctrl.Logic_.TouchBox();
    ctrl.Logic_.CurTime_ = 16;
    Run(ctrl, 16);
    ASSERT_EQ(outcome.continues.size(), 1u);
    // Answering false resumes play here. The level goes on with half its time: Time_ * 500 ms
    // against the full Time_ * 1000, so 120 s would give 60000 ms.
    outcome.continues[0].answer(false);
    EXPECT_EQ(ctrl.Logic_.Status_, LLKStatus::Start);
    EXPECT_EQ(ctrl.Logic_.CurTime_, levels.Data_[12].Time_ * 500);
    ctrl.SetOutcome(nullptr);  // back to the built-in ends
    EXPECT_NE(ctrl.Logic_.Outcome_, &outcome);
}

TEST_F(Ctrl, TheDeveloperOptionStartsAGivenLevelFreshWithoutTheTutorial) {
    LLLookCtrl ctrl(view.get());
    ASSERT_TRUE(ctrl.isGuide);
    EXPECT_TRUE(ctrl.StartLevel(40));
    EXPECT_FALSE(ctrl.isGuide);
    EXPECT_FALSE(ctrl.Logic_.isGuide);
    EXPECT_EQ(ctrl.Logic_.Lv(), 40);
    EXPECT_EQ(ctrl.LvData_, &levels.Data_[40]);
    EXPECT_EQ(ctrl.Logic_.CurTime_, levels.Data_[40].Time_ * 1000);
    EXPECT_EQ(ImgMgr::MaxLv(), 1);  // progress is not granted
    EXPECT_EQ(GameCtrl::inst(), &ctrl);
    EXPECT_EQ(ctrl.Status_, GameTypeStatus::Update);

    // Played a little and started again: a fresh board, not the stored one.
    ctrl.Logic_.TouchBox();
    // These 2000 ms take time off the clock, so a resumed board would show less than the full time
    // checked below.
    Run(ctrl, 2000);
    EXPECT_TRUE(ctrl.StartLevel(40));
    EXPECT_EQ(ctrl.Logic_.CurTime_, levels.Data_[40].Time_ * 1000);

    logged.clear();
    EXPECT_FALSE(ctrl.StartLevel(0));
    EXPECT_TRUE(LoggedContaining("level 0 does not exist"));
    // A refused level number leaves the level in play as it was.
    EXPECT_EQ(ctrl.Logic_.Lv(), 40);

    // No shape records: nothing to play, nothing ticks, nothing crashes.
    ShapeMgr none;
    logged.clear();
    EXPECT_FALSE(ctrl.StartLevel(3));
    EXPECT_TRUE(LoggedContaining("has no level or shape record"));
    EXPECT_EQ(ctrl.Status_, GameTypeStatus::None);
    Run(ctrl, 100);
}

// The controller in the running game: the timer manager ticks its board.
TEST(CtrlInGame, TheTimerManagerTicksTheBoard) {
    GameHarness h;
    // Start-up takes a number of frames; the wait gives up after 120 so that a failed start ends
    // in the assertion below.
    for (int i = 0; i < 120 && !(MainScript::inst() && MainScript::inst()->initialized()); ++i) h.Frames(1);
    ASSERT_TRUE(MainScript::inst() && MainScript::inst()->initialized());
    // Declared outside the inner scope so that the view outlives the controller that points to it.
    FakeView window;
    {
        LLLookCtrl ctrl(&window);
        ASSERT_TRUE(ctrl.StartLevel(3));
        const int start = ctrl.Logic_.CurTime_;
        // No tile is touched, yet the clock is expected to run; the bounds allow 100 ms either way
        // for frame timing.
        h.Run(2.0);
        const int gone = start - ctrl.Logic_.CurTime_;
        EXPECT_GE(gone, 1900);
        EXPECT_LE(gone, 2100);
        // More than 100 bar updates in two seconds means over 50 ticks a second, so the board is
        // ticked in small steps.
        EXPECT_GT(window.bars, 100);
    }
    h.Run(0.2);  // a controller that went away is no longer called
}

}  // namespace
}  // namespace pebblix::test

namespace pebblix::test {
namespace {

// A level whose shape is missing or malformed is not an empty screen for ever: the nearest record
// below with a usable shape is dealt instead.
TEST_F(RulesFixture, ALevelWithoutAUsableShapeDealsTheRecordBelow) {
    // Shape 5050 is a valid 5 by 5 outline, while the cells of 6080 cannot be read as one.
    shapes.Load(
        "outline\twidth\theight\tcells\n_ID\t_Row\t_Col\t_Datas\n"
        "5050\t5\t5\t10001/00000/00100/00000/10001\n6080\t6\t8\tnot/a/shape\n",
        "shapes");
    // Records 0 and 1 use the good shape and record 2 the bad one, so level 2 has to fall back by
    // one record.
    levels.Load(
        "level\tshape\tseconds\tbombs\tup\tdown\tleft\tright\thammers\n"
        "_ID\t_Shapeid\t_Time\t_Boom\t_Up\t_Down\t_Left\t_Right\t_Props\n"
        "0\t5050\t120\t0\t0\t0\t0\t0\t0\n1\t5050\t120\t0\t0\t0\t0\t0\t0\n"
        "2\t6080\t120\t0\t0\t0\t0\t0\t0\n",
        "levels");
    LLLookCtrl ctrl(view.get());
    GameCtrl::SelectGame(&ctrl);
    ASSERT_TRUE(ctrl.StartLevel(2));
    EXPECT_EQ(ctrl.Status_, GameTypeStatus::Update);
    // Only the record is replaced; the level keeps its own number, so progress still counts for
    // level 2.
    EXPECT_EQ(ctrl.Logic_.Lv(), 2);
    EXPECT_EQ(ctrl.Logic_.ModelStr_, "5-5") << "record 1's board";
    EXPECT_FALSE(ctrl.Logic_.Box_.empty());
    GameCtrl::Forget(&ctrl);
}

}  // namespace
}  // namespace pebblix::test
