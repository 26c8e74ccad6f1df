// A player's way to a task reward, by taps only: levels won, props used, a video watched, a share and
// coins spent light the task button's red dot on the main window; the task window pays the reward and the
// achievements page shows the progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/MyData.h"
#include "data/TaskMgr.h"
#include "harness/GameHarness.h"
#include "link/LLLookCtrl.h"
#include "link/LLLookViewHost.h"
#include "link/LLLookWnd.h"
#include "link/windows/GameOverWnd.h"
#include "link/windows/LevelWnd.h"
#include "link/windows/PauseWnd.h"
#include "link/windows/TimeTipWnd.h"
#include "meta/MainWnd.h"
#include "meta/TaskWnd.h"
#include "sdk/DesktopNative.h"
#include "toolkit/Controller.h"
#include "toolkit/GButton.h"
#include "toolkit/GComponent.h"
#include "toolkit/GList.h"
#include "toolkit/GProgressBar.h"

namespace pebblix {
namespace {

using test::GameHarness;
using toolkit::GObject;

constexpr int kToolsTask = 1004;  // daily: use 3 props, 60 coins

// The demo ads fill every request and last a second or less, so the fixed waits after a video tap
// are long enough.
GameOptions Phone() {
    GameOptions o;
    o.width = 640;
    o.height = 1136;
    o.lang = "English";
    o.settings = {"ads.demoAlwaysFill=true", "ads.demoLoadSeconds=0.2", "ads.demoVideoSeconds=1",
                  "ads.demoInterstitialSeconds=0.5"};
    return o;
}

// Plays the game by taps on the real windows. The lookup helpers give null when a window is closed
// or a path does not exist, and Tap turns that null into a test failure.
struct Player {
    GameHarness h{Phone()};
    LLLookWnd* wnd() { return LLLookViewHost::inst() ? LLLookViewHost::inst()->Wnd() : nullptr; }
    // Goes through the view host without a check, so call it once wnd() is known to be non-null.
    LLLookLogic& logic() { return LLLookViewHost::inst()->Ctrl()->Logic_; }

    void Tap(const GObject* b) {
        // A failed assertion leaves just this helper; the calling test records the failure and
        // carries on.
        ASSERT_NE(b, nullptr);
        // Converts the centre of the object to root coordinates, so nested objects are hit
        // correctly too.
        const engine::Vec2 p = b->LocalToRoot({b->width() * 0.5f, b->height() * 0.5f});
        h.Tap(p.x, p.y);
    }
    GObject* Game(const char* path) {
        return wnd() && wnd()->Wnd() ? wnd()->Wnd()->GetChildByPath(path) : nullptr;
    }
    GObject* Result(const char* path) {
        if (!GameOverWnd::Exist() || !GameOverWnd::Instance()->Wnd()) return nullptr;
        return GameOverWnd::Instance()->Wnd()->GetChildByPath(path);
    }
    GObject* Tasks(const char* path) {
        return TaskWnd::Exist() && TaskWnd::Instance()->Wnd()
                   ? TaskWnd::Instance()->Wnd()->GetChildByPath(path)
                   : nullptr;
    }
    // Gives -1 when the button or its controller is absent, so a missing button matches neither
    // the lit state 1 nor the unlit state 0.
    int Red(GObject* btn) {
        auto* c = btn && btn->asCom() ? btn->asCom()->GetController("red") : nullptr;
        return c ? c->selectedIndex() : -1;
    }

    // Clears the board pair by pair and waits for the result window. Returns true just when the
    // game itself counts the round as won.
    bool WinBoard() {
        // The guard limits the loop, since passes that merely wait or close a window remove no
        // boxes.
        for (int guard = 0; guard < 300 && !logic().Box_.empty(); ++guard) {
            // This window can come up during play and has to be closed before the boxes are tapped
            // again.
            if (TimeTipWnd::Exist()) {
                GObject* ok = TimeTipWnd::Instance()->Wnd()->GetChildByPath("dipanel.okBtn");
                if (!ok) return false;
                Tap(ok);
                h.Run(0.6);
                continue;
            }
            std::vector<Point> points;
            // Asks the game for a path between two matching boxes; its first and last points are
            // the boxes themselves. With no path at the moment, wait and ask again.
            if (!logic().DrawLine(points) || points.size() < 2) {
                h.Run(0.5);
                continue;
            }
            toolkit::GButton* a = wnd()->FindBox(points.front().X, points.front().Y);
            toolkit::GButton* b = wnd()->FindBox(points.back().X, points.back().Y);
            if (!a || !b) return false;
            Tap(a);
            Tap(b);
            // Lets the pair disappear and the board settle before the next path is looked up.
            h.Run(1.4);
        }
        // Tells a cleared board from a loop that ran out of passes.
        if (!logic().Box_.empty()) return false;
        // Polls for up to 40 x 0.25 = 10 s, then the 4 s below let the result window finish
        // opening before the caller taps it.
        for (int i = 0; i < 40 && !GameOverWnd::Exist(); ++i) h.Run(0.25);
        if (!GameOverWnd::Exist()) return false;
        h.Run(4.0);
        return GameOverWnd::Instance()->IsWin();
    }
};

TEST(TaskScenario, PlayCountTapTheRedDotAndClaim) {
    Player p;
    p.h.Run(3.0);
    ASSERT_NE(p.wnd(), nullptr);
    // Leaves the guide first, as the rest of the scenario needs the normal board.
    p.Tap(p.Game("SKIPBtn"));
    p.h.Run(1.5);
    ASSERT_FALSE(p.logic().isGuide);

    // Level 1 with two props, then the doubled reward for a video.
    p.Tap(p.Game("tipbtn"));
    p.h.Run(1.0);
    p.Tap(p.Game("bomBtn"));
    p.h.Run(2.0);
    ASSERT_TRUE(p.WinBoard());
    p.Tap(p.Result("dipanel.LookAdsBtn"));
    p.h.Run(4.0);
    EXPECT_EQ(TaskMgr::GetStatus(2028)->Params(), 1) << "the video counted";
    // Each pass leaves the result window of the level just won. The next pass moves on from it,
    // and the one from level 3 is used after the loop.
    for (int lv = 2; lv <= 3; ++lv) {
        if (GameOverWnd::Exist()) {
            p.Tap(p.Result("dipanel.NextBtn"));
            p.h.Run(5.0);
        }
        ASSERT_EQ(p.logic().Lv(), lv);
        ASSERT_TRUE(p.WinBoard());
    }
    // The result window's task button opens the tasks over it; closing them leads back.
    EXPECT_EQ(p.Red(p.Result("taskBtn")), TaskMgr::IsRed() ? 1 : 0);
    p.Tap(p.Result("taskBtn"));
    p.h.Run(1.0);
    ASSERT_TRUE(TaskWnd::Exist() && TaskWnd::Instance()->Visible());
    p.Tap(p.Tasks("dipanel.close_btn"));
    p.h.Run(1.5);
    EXPECT_FALSE(TaskWnd::Exist());
    ASSERT_TRUE(GameOverWnd::Exist());
    p.Tap(p.Result("dipanel.NextBtn"));
    p.h.Run(5.0);
    ASSERT_EQ(p.logic().Lv(), 4);
    EXPECT_EQ(TaskMgr::GetStatus(2031)->Params(), 4) << "the highest level reached";

    // The reshuffle held, then one bought with coins.
    ASSERT_GE(MyData::CoinNum(), MyData::PropPrice);
    // Noted before both reshuffles. The first uses the one held and costs nothing, so the
    // difference is exactly one PropPrice.
    const int spent = TaskMgr::GetStatus(2013)->Params();
    p.Tap(p.Game("refashBtn"));
    p.h.Run(2.0);
    p.Tap(p.Game("refashBtn"));
    p.h.Run(2.0);
    EXPECT_EQ(TaskMgr::GetStatus(2013)->Params(), spent + MyData::PropPrice) << "coins spent";
    EXPECT_EQ(TaskMgr::GetStatus(2022)->Params(), 2) << "each reshuffle counted";
    // Idle spells on the first levels also show free hints, which count as hints used.
    const int hints = TaskMgr::GetStatus(2016)->Params();
    EXPECT_GE(hints, 1);
    // The 3 are one bomb and two reshuffles. Hints are added as counted, since idle time makes
    // their number vary between runs.
    EXPECT_EQ(TaskMgr::GetStatus(kToolsTask)->Params(), hints + 3) << "every prop counts for props used";

    // Home through the pause window; the task button shows the red dot.
    p.Tap(p.Game("pauseBtn"));
    p.h.Run(1.0);
    ASSERT_TRUE(PauseWnd::Exist());
    p.Tap(PauseWnd::Instance()->Wnd()->GetChildByPath("dipanel.shareBtn"));
    p.h.Run(0.5);
    EXPECT_EQ(TaskMgr::GetStatus(1002)->Params(), 1) << "the share counted";
    // The share is seen from outside through the list of native calls, which must include the copy
    // to the clipboard.
    const auto& calls = p.h.game().native()->calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "VexUtils.AdsUtils.copyTextToClipboard"), calls.end());
    p.Tap(PauseWnd::Instance()->Wnd()->GetChildByPath("dipanel.homeBtn"));
    p.h.Run(1.5);
    MainWnd* m = MainWnd::Instance();
    ASSERT_TRUE(m->Visible());
    // The dot is certain here: the tools task needs 3 props and has at least 4, and it is not
    // claimed yet.
    EXPECT_EQ(p.Red(m->TaskBtn()), 1);

    p.Tap(m->TaskBtn());
    p.h.Run(1.0);
    ASSERT_TRUE(TaskWnd::Exist() && TaskWnd::Instance()->Visible());
    TaskWnd* w = TaskWnd::Instance();
    EXPECT_EQ(w->page(), TaskWnd::kDailyPage);
    GObject* item = w->ItemOf(kToolsTask);
    ASSERT_NE(item, nullptr);
    // Taken right before the claim, so the 60 coins can be checked without knowing what was earned
    // on the way.
    const int coins = MyData::CoinNum();
    p.Tap(item->asCom()->GetChild("ClaimBtn"));
    p.h.Run(2.5);
    EXPECT_EQ(MyData::CoinNum(), coins + 60);
    EXPECT_EQ(w->ItemOf(kToolsTask), nullptr) << "a claimed task leaves the list";
    EXPECT_EQ(p.Tasks("CoinBtn")->text(), std::to_string(coins + 60));

    // The achievements: every one listed, the hint's on its way.
    p.Tap(p.Tasks("dipanel.tab0"));
    p.h.Run(0.5);
    EXPECT_EQ(w->page(), TaskWnd::kTrophyPage);
    const auto& rows = w->Chengjiu().Units();
    ASSERT_EQ(rows.size(), 14u);
    toolkit::GList* list = w->Chengjiu().List();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->visible());
    bool sawHint = false;
    // The list holds objects just for the rows on display, so each child is mapped to its item
    // index before its achievement can be looked up.
    for (int i = 0; i < list->numChildren(); ++i) {
        GObject* row = list->GetChildAt(i);
        const int index = list->ChildIndexToItemIndex(i);
        if (rows[index].Type_ != TaskType::USE_TIP) continue;
        sawHint = true;
        EXPECT_EQ(row->enabled(), hints >= 5) << "lit once its first tier is reached";
        auto* bar = row->asCom()->GetChild("bar")->asProgress();
        // Below the first tier the bar counts towards 5, for example 2 of 5. From 5 hints on it
        // would measure against a later tier, so its numbers are not compared then.
        if (hints < 5) {
            EXPECT_EQ(bar->value(), hints);
            EXPECT_EQ(bar->max(), 5);
        }
    }
    EXPECT_TRUE(sawHint) << "the hint's achievement is among the first rows, being one of the most advanced";

    p.Tap(p.Tasks("dipanel.close_btn"));
    p.h.Run(1.5);
    EXPECT_FALSE(TaskWnd::Exist());
    // The main window's button must have been updated by the claim, and may still be lit for other
    // tasks.
    EXPECT_EQ(p.Red(m->TaskBtn()), TaskMgr::IsRed() ? 1 : 0);

    // The level list's task button too.
    p.Tap(m->Wnd()->GetChildByPath("root.MainLvBtn"));
    p.h.Run(1.0);
    ASSERT_TRUE(LevelWnd::Exist() && LevelWnd::Instance()->Visible());
    // Reached through a third window, to show that each of the three buttons follows the same red
    // state and opens the same task window.
    GObject* levelTasks = LevelWnd::Instance()->Wnd()->GetChild("taskBtn");
    EXPECT_EQ(p.Red(levelTasks), TaskMgr::IsRed() ? 1 : 0);
    p.Tap(levelTasks);
    p.h.Run(1.0);
    EXPECT_TRUE(TaskWnd::Exist() && TaskWnd::Instance()->Visible());
}

}  // namespace
}  // namespace pebblix
