// The window bases and the window root in the running game.
#include <gtest/gtest.h>

#include "core/AppParam.h"
#include "data/MyData.h"
#include "toolkit/Transition.h"
#include "ui/AdOverlay.h"
#include "ui/UIRoot.h"
#include "ui/UIServices.h"
#include "ui/UIUtils.h"
#include "ui/UiTestUtil.h"

namespace pebblix::test {
namespace {

using toolkit::GObject;
using toolkit::GRoot;

// Follows one window class through building, closing and building again, checking the singleton,
// the root's window list and the touch lock at each stage.
TEST(SingletonWindow, ClosedWindowIsBuiltAfreshByInstance) {
    GameHarness h;
    StartUp(h);
    // The counter is static and outlives the window and the test, so it starts from zero here. The
    // template gives each window class a counter of its own.
    TestPauseWnd::created = 0;
    TestPauseWnd* w = TestPauseWnd::Instance();
    ASSERT_TRUE(TestPauseWnd::Exist());
    ASSERT_NE(w->Wnd(), nullptr);
    EXPECT_TRUE(w->Wnd()->onStage());
    EXPECT_EQ(TestPauseWnd::Instance(), w) << "one instance while it lives";
    EXPECT_EQ(TestPauseWnd::created, 1);
    ASSERT_FALSE(UIRoot::inst()->Data().empty());
    // The back of the list is the topmost window.
    EXPECT_EQ(UIRoot::inst()->Data().back(), w);
    // Full width at offxy, between the banners it asks for (the big one above, the bottom one below).
    const engine::Rect free = AdOverlay::FreeOfBanners(w->CanShowAdsBanner());
    // Makes sure the banners really take space; with no banner above, the position check below
    // would prove nothing about them.
    ASSERT_GT(free.y, 400.0f);
    EXPECT_FLOAT_EQ(w->Wnd()->width(), static_cast<float>(AppParam::GUIBaseWidth()));
    EXPECT_FLOAT_EQ(w->Wnd()->height(), free.h);
    EXPECT_FLOAT_EQ(w->Wnd()->LocalToRoot({0, 0}).y, free.y);
    EXPECT_FLOAT_EQ(w->Wnd()->x(), AppParam::offxy.x);
    // A weak pointer lets the test watch the object without keeping it alive.
    std::weak_ptr<GObject> first = w->Wnd()->weak_from_this();
    // Lets the opening motion end, so that the close starts from a settled window.
    h.Run(0.6);

    w->Close();
    // The close motion plays with every tap blocked; a second close meanwhile changes nothing.
    EXPECT_TRUE(TestPauseWnd::Exist());
    EXPECT_FALSE(GRoot::inst()->touchable());
    // If this second request took a touch lock of its own, the lock count checked after the close
    // would not be back at zero.
    w->close(nullptr);
    h.Run(0.5);
    EXPECT_FALSE(TestPauseWnd::Exist());
    EXPECT_TRUE(GRoot::inst()->touchable());
    EXPECT_EQ(UIUtils::TouchLockCount(), 0);
    EXPECT_TRUE(UIRoot::inst()->Data().empty());
    // Something may still hold the closed object for a while, so disposed counts as gone too.
    EXPECT_TRUE(first.expired() || first.lock()->isDisposed());

    TestPauseWnd* again = TestPauseWnd::Instance();
    ASSERT_NE(again->Wnd(), nullptr);
    // Compared through lock(), which gives null for a destroyed object, so a new object at the
    // same address is not taken for the old one.
    EXPECT_NE(again->Wnd()->weak_from_this().lock(), first.lock());
    EXPECT_EQ(TestPauseWnd::created, 2) << "the window's own set-up runs again";
    EXPECT_EQ(UIRoot::inst()->Data().size(), 1u);
}

TEST(SingletonWindow, WithoutCloseMotionClosesAtOnce) {
    GameHarness h;
    StartUp(h);
    TestPlainWnd* w = TestPlainWnd::Instance();
    ASSERT_NE(w->Wnd(), nullptr);
    w->Close();
    // No frames are run after Close: without a motion to wait for, the window must be gone when
    // the call returns.
    EXPECT_FALSE(TestPlainWnd::Exist());
    EXPECT_TRUE(GRoot::inst()->touchable());
    EXPECT_TRUE(UIRoot::inst()->Data().empty());
    h.Frames(2);  // the closed object goes with the next tick
    EXPECT_NE(TestPlainWnd::Instance()->Wnd(), nullptr);
}

// Two phases are told apart by the touch lock: during the button's delay the root still takes
// taps, and it is blocked only once the close motion starts.
TEST(SingletonWindow, CloseButtonInThePanelClosesAfterItsDelay) {
    GameHarness h;
    StartUp(h);
    TestPauseWnd* w = TestPauseWnd::Instance();
    h.Run(0.6);
    TapObject(h, w->Wnd()->GetChildByPath("dipanel.close_btn"));
    h.Run(0.15);
    EXPECT_TRUE(TestPauseWnd::Exist());
    EXPECT_TRUE(GRoot::inst()->touchable()) << "the close has not begun within the delay";
    // Long enough for the rest of the delay and the close motion together.
    h.Run(0.8);
    EXPECT_FALSE(TestPauseWnd::Exist());
    EXPECT_TRUE(GRoot::inst()->touchable());
}

TEST(SingletonWindow, TapOnTheBackdropCloses) {
    GameHarness h;
    StartUp(h);
    // Instance builds and opens the window, so the returned pointer is not needed.
    TestPauseWnd::Instance();
    h.Run(0.6);
    h.Tap(320, 100);  // above the panel
    EXPECT_FALSE(GRoot::inst()->touchable()) << "the close motion runs at once";
    h.Run(0.5);
    EXPECT_FALSE(TestPauseWnd::Exist());
}

// Hide takes the window out of sight but keeps the instance, so Show must bring back the same
// object above a window opened in the meantime.
TEST(SingletonWindow, HiddenWindowStaysAndComesBackOnTop) {
    GameHarness h;
    StartUp(h);
    TestPauseWnd* pause = TestPauseWnd::Instance();
    h.Run(0.6);
    pause->Hide();
    EXPECT_FALSE(pause->Visible());
    TestTipWnd* tip = TestTipWnd::Instance();
    h.Run(0.6);
    EXPECT_EQ(UIRoot::inst()->Data().back(), tip);
    EXPECT_TRUE(TestPauseWnd::Exist()) << "hidden, not discarded";

    pause->Show();
    EXPECT_TRUE(pause->Visible());
    EXPECT_EQ(UIRoot::inst()->Data().back(), pause);
    // The window list and the root's children are two separate orders and have to agree on which
    // window is on top.
    EXPECT_EQ(UIRoot::inst()->Root()->children().back().get(), pause->Wnd());
    // It opens with motion again.
    auto* panel = pause->Wnd()->GetChild("dipanel");
    ASSERT_NE(panel, nullptr);
    // The opening motion shifts the panel's pivot and ends with it at 0.5, so a different value
    // right after Show tells that the motion has begun.
    EXPECT_NE(panel->pivotY(), 0.5f);
    h.Run(0.6);
    EXPECT_FLOAT_EQ(panel->pivotX(), 0.5f);
    EXPECT_FLOAT_EQ(panel->pivotY(), 0.5f);
}

// The pause window asks for 6 and the tip window above it for 255, which yields to a window with a
// preference. So 6 is reported while both are open, and 255 once the tip is alone.
TEST(WindowRoot, BannerReportFollowsTheTopWindowWithAPreference) {
    GameHarness h;
    StartUp(h);
    ReportCatcher catcher(h);
    h.Run(0.3);
    EXPECT_TRUE(catcher.ads.empty()) << "no window, no banner report";

    TestPauseWnd::Instance();
    TestTipWnd::Instance();
    // Drops what was reported while the two windows were being opened one after the other.
    catcher.ads.clear();
    h.Run(0.3);
    ASSERT_FALSE(catcher.ads.empty());
    for (int v : catcher.ads) EXPECT_EQ(v, 6) << "a tip over the pause window leaves the banners to it";

    // Every report is more than 100 ms after the last.
    catcher.ads.clear();
    h.Run(1.0);
    // Reports come on the first frame more than 100 ms after the last. With frames of 1/60 s that
    // is 7 frames, about 117 ms, giving 8 or 9 in a second; 10 is the limit set by the interval
    // itself.
    EXPECT_GE(catcher.ads.size(), 8u);
    EXPECT_LE(catcher.ads.size(), 10u);

    // The window still exists, so Instance returns it rather than building another.
    TestPauseWnd::Instance()->Close();
    h.Run(0.6);
    ASSERT_FALSE(TestPauseWnd::Exist());
    catcher.ads.clear();
    h.Run(0.3);
    ASSERT_FALSE(catcher.ads.empty());
    EXPECT_EQ(catcher.ads.back(), 255) << "alone, the tip window decides";
}

TEST(WindowRoot, IdleReportsAfter30sThenEvery2200msUntilATouch) {
    GameOptions small;
    small.width = 320;  // a small surface keeps this long run quick
    small.height = 568;
    GameHarness h(small);
    StartUp(h);
    ReportCatcher catcher(h);
    int fingerStops = 0;
    // Counts the calls a touch makes to end the idle hint; such a call is expected only after an
    // idle report.
    UIServices::Get()->stopFinger = [&] { ++fingerStops; };
    // Tap takes design coordinates, so the smaller surface does not change where this lands.
    h.Tap(320, 568);  // the splash takes the touch; the count starts here
    EXPECT_EQ(fingerStops, 0) << "no idle report yet, nothing to stop";
    const double start = h.app().time().time();

    h.Run(29.5);
    EXPECT_TRUE(catcher.idle.empty());
    h.Run(3.0);
    ASSERT_EQ(catcher.idle.size(), 2u);
    EXPECT_NEAR(catcher.idle[0] - start, 30.0, 0.05);
    EXPECT_NEAR(catcher.idle[1] - catcher.idle[0], 2.2, 0.05);
    // The flag stays set from the idle report until the next touch clears it.
    EXPECT_TRUE(UIRoot::inst()->NoUseEvent());

    h.Tap(320, 568);
    EXPECT_EQ(fingerStops, 1);
    EXPECT_FALSE(UIRoot::inst()->NoUseEvent());
    const double touched = h.app().time().time();
    catcher.idle.clear();
    h.Run(29.5);
    EXPECT_TRUE(catcher.idle.empty()) << "the touch started the count again";
    // Ends 30.5 s after the touch: past the first report, short of the next at 32.2 s.
    h.Run(1.0);
    ASSERT_EQ(catcher.idle.size(), 1u);
    EXPECT_NEAR(catcher.idle[0] - touched, 30.0, 0.05);
}

TEST(WindowRoot, CoinAndLanguageMessagesReachEveryWindow) {
    GameHarness h;
    StartUp(h);
    TestPopup popup;
    popup.Open();
    GObject* coins = popup.CoinBtn();
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->text(), std::to_string(MyData::CoinNum()));
    MyData::SetCoin(37);
    // Read without running a frame, so SetCoin must reach the open window within the call.
    EXPECT_EQ(coins->text(), std::to_string(MyData::CoinNum()));

    // The label takes the number carried by the message, not the stored amount. The reply of 1
    // shows that a handler answered.
    IMsgRst* r = Msg::Send(MsgID::RefashCoin, 5);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->I(), 1);
    EXPECT_EQ(coins->text(), "5");
    r = Msg::Send(MsgID::ChangeLge);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->I(), 1);
}

TEST(ManagedWindow, SecondOpenReplaysTheOpeningOnTop) {
    GameHarness h;
    StartUp(h);
    // Declared after the harness, so both windows are destroyed before the game they live in.
    TestPopup a, b;
    a.Open();
    ASSERT_TRUE(a.Exist());
    toolkit::GComponent* com = a.Wnd();
    // A reference, so after the second Open it shows the transition chosen then; `RandomNum_` may
    // differ between openings.
    const auto& t = a.transition();
    ASSERT_NE(t.OpenTrans_[t.RandomNum_], nullptr);
    EXPECT_TRUE(t.OpenTrans_[t.RandomNum_]->playing());
    h.Run(0.3);
    b.Open();
    h.Run(0.3);
    EXPECT_EQ(UIRoot::inst()->Data().back(), &b);
    // Both transitions are checked, whichever of the two was chosen, so that the one found playing
    // below must have been started by the second Open.
    EXPECT_FALSE(t.OpenTrans_[0]->playing() || t.OpenTrans_[1]->playing()) << "the first opening is over";

    a.Open();
    EXPECT_EQ(a.Wnd(), com) << "the built window is reused";
    // Opening again has to move the component to the top, not add it a second time.
    EXPECT_EQ(CountChildren(UIRoot::inst()->Root(), com), 1);
    EXPECT_EQ(UIRoot::inst()->Root()->children().back().get(), com);
    EXPECT_EQ(UIRoot::inst()->Data().back(), &a);
    EXPECT_TRUE(t.OpenTrans_[t.RandomNum_]->playing()) << "the opening plays a second time";
}

// Sends three close requests, two by tap and one by direct call, and expects a single OnClose.
TEST(ManagedWindow, DoubleTapOnCloseClosesOnce) {
    GameHarness h;
    StartUp(h);
    TestPopup w;
    w.Open();
    h.Run(0.6);
    GObject* close = w.Wnd()->GetChildByPath("_BtmPanel._CloseBtn");
    ASSERT_NE(close, nullptr);
    TapObject(h, close);
    EXPECT_TRUE(w.closing());
    EXPECT_NE(w.Wnd()->GetChild("_Occlude"), nullptr) << "taps on the closing window are swallowed";
    TapObject(h, close);
    // A direct call does not pass through the occluding object, so the closing state itself has to
    // turn it away.
    w.OnCloseBtn(nullptr);
    h.Run(0.1);
    EXPECT_TRUE(w.Exist()) << "the close waits 0.2 s";
    h.Run(0.8);
    EXPECT_FALSE(w.Exist());
    EXPECT_EQ(w.closes, 1);
    EXPECT_TRUE(UIRoot::inst()->Data().empty());

    w.Open();
    ASSERT_TRUE(w.Exist()) << "the manager's window opens again with a new component";
    EXPECT_EQ(w.Wnd()->GetChild("_Occlude"), nullptr);
    h.Run(1.0);
    // The extra second gives a close left over from the first window time to fire; it would show
    // as a count of 2.
    EXPECT_EQ(w.closes, 1);
}

TEST(ManagedWindow, BlankTapClosesUnlessTheWindowSaysNo) {
    GameHarness h;
    StartUp(h);
    TestPopup keep;
    // From here on the window refuses to close for a tap outside it.
    keep.blank = false;
    keep.Open();
    h.Run(0.6);
    h.Tap(320, 160);  // beside the frame
    h.Run(1.0);
    EXPECT_TRUE(keep.Exist());
    // The refusal covers blank taps only, so Close still works. It also clears the screen for the
    // second window.
    keep.Close();
    h.Run(1.0);
    ASSERT_FALSE(keep.Exist());

    TestPopup w;
    w.Open();
    h.Run(0.6);
    h.Tap(320, 160);
    h.Run(1.0);
    EXPECT_FALSE(w.Exist());
    EXPECT_EQ(w.closes, 1);
}

// Close only schedules the end of the window, so an Open 0.1 s later can still call it off.
TEST(ManagedWindow, OpenWhileClosingKeepsTheWindow) {
    GameHarness h;
    StartUp(h);
    TestPopup w;
    w.Open();
    h.Run(0.6);
    w.Close();
    h.Run(0.1);
    w.Open();
    // Well past the time the close would have finished, so a close that was not called off would
    // show.
    h.Run(1.0);
    EXPECT_TRUE(w.Exist());
    EXPECT_EQ(w.closes, 0);
    EXPECT_FALSE(w.closing());
    EXPECT_EQ(w.Wnd()->GetChild("_Occlude"), nullptr) << "the window takes taps again";
    // Calling off one close must not stop the next one from working.
    TapObject(h, w.Wnd()->GetChildByPath("_BtmPanel._CloseBtn"));
    h.Run(1.0);
    EXPECT_FALSE(w.Exist());
}

}  // namespace
}  // namespace pebblix::test
