// The windows around a link level, driven through the real game: continue offer, result, pause and
// the level list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/MessagerBase.h"
#include "core/Msg.h"
#include "data/MyData.h"
#include "harness/GameHarness.h"
#include "link/LLLookCtrl.h"
#include "link/LLLookViewHost.h"
#include "link/LLLookWnd.h"
#include "link/catalogue/ImgMgr.h"
#include "link/catalogue/LevelMgr.h"
#include "link/windows/ContinueWnd.h"
#include "link/windows/GameOverWnd.h"
#include "link/windows/LevelOutcome.h"
#include "link/windows/LevelWnd.h"
#include "link/windows/PauseWnd.h"
#include "toolkit/Controller.h"
#include "toolkit/GComponent.h"
#include "toolkit/GList.h"
#include "toolkit/GRoot.h"
#include "toolkit/ScrollPane.h"

namespace pebblix {
namespace {

using test::GameHarness;
using toolkit::GObject;

GameOptions AtLevel(int level) {
    GameOptions o;
    o.width = 640;
    o.height = 1136;
    // The demo ad layer is off: FakeAds below answers for it.
    o.settings = {"dev.level=" + std::to_string(level), "ads.demoEnabled=false"};
    return o;
}

// Stands in for the ad layer: whether a rewarded video or an interstitial video is ready, and what
// showing one answers. Bound after the game's own handlers, so its answers win.
class FakeAds : public MessagerBase {
  public:
    // The handlers read these when a message arrives, so a test can change them at any time after
    // the level is up.
    bool video = false, intersVideo = false, watched = true;
    int videosShown = 0;
    FakeAds() {
        Bind(MsgID::HasVideo, [this](IMsg*) { return MsgRstBool::Get(video); });
        Bind(MsgID::HasInterstitialVideo, [this](IMsg*) { return MsgRstBool::Get(intersVideo); });
        // The callback runs inside the handler, so the game has its answer before the message call
        // returns. A message of another type, or one with an empty callback, is still counted.
        auto show = [this](IMsg* m) -> IMsgRst* {
            ++videosShown;
            if (auto* cb = dynamic_cast<MsgCallBackBool*>(m); cb && cb->Cb_) cb->Cb_(watched);
            return MsgRstInt::One();
        };
        Bind(MsgID::ShowVideo, show);
        Bind(MsgID::ShowIntersVideo, show);
    }
};

// A link level on screen with the level windows attached.
struct Level {
    // Three virtual seconds bring the game up to the level. If there is still no view host or
    // controller, the constructor returns early, and tests check ready() before they touch
    // anything else, because logic() dereferences both without a check.
    explicit Level(int lv) : h(AtLevel(lv)) {
        h.Run(3.0);
        ads = std::make_unique<FakeAds>();  // the message center exists now
        if (!LLLookViewHost::inst() || !LLLookViewHost::inst()->Ctrl()) return;
        LevelOutcome::Install(*LLLookViewHost::inst()->Ctrl());
    }
    bool ready() const { return LLLookViewHost::inst() && LLLookViewHost::inst()->Ctrl(); }
    LLLookLogic& logic() { return LLLookViewHost::inst()->Ctrl()->Logic_; }
    // Runs the clock out.
    void TimeOut() {
        // The clock of a fresh board stands still until the board is touched, so the touch comes
        // first. CurTime_ counts down in milliseconds: 16 is used up well within the 0.1 s that
        // follows.
        logic().TouchBox();
        logic().CurTime_ = 16;
        h.Run(0.1);
    }
    // Taps the middle of the object, converted from its own coordinates to the root's. The ASSERT
    // leaves only this helper: after a null object the test is marked failed but carries on
    // without the tap.
    void TapObject(const GObject* o) {
        ASSERT_NE(o, nullptr);
        const engine::Vec2 p = o->LocalToRoot({o->width() / 2, o->height() / 2});
        h.Tap(p.x, p.y);
    }
    std::string Text(const GObject* o) { return o ? o->text() : "<none>"; }

    // Members are destroyed in reverse order, so the fake ads go while the game still exists.
    GameHarness h;
    std::unique_ptr<FakeAds> ads;
};

GObject* Child(UIBaseWindow* w, const char* path) {
    return w && w->Wnd() ? w->Wnd()->GetChildByPath(path) : nullptr;
}

// The price grows with each time-out of the same level: 150 for the first, 300 for the second. The
// payment in between takes 1000 coins to 850.
TEST(ContinueOffer, EachTimeOutInALevelCosts150More) {
    Level l(5);
    ASSERT_TRUE(l.ready());
    MyData::SetCoinNum(1000);
    l.TimeOut();
    ASSERT_TRUE(ContinueWnd::Exist());
    ContinueWnd* w = ContinueWnd::Instance();
    EXPECT_EQ(w->Price(), 150);
    EXPECT_EQ(l.Text(Child(w, "dipanel.continueBtn.name")), "150");
    EXPECT_EQ(l.logic().Status_, LLKStatus::End);

    l.h.Run(0.6);
    l.TapObject(Child(w, "dipanel.continueBtn"));
    l.h.Run(0.5);
    EXPECT_EQ(MyData::CoinNum(), 850);
    EXPECT_TRUE(ContinueWnd::Exist()) << "the time stars are on their way";
    EXPECT_FALSE(toolkit::GRoot::inst()->touchable()) << "no taps while they fly";
    l.h.Run(5.0);
    EXPECT_FALSE(ContinueWnd::Exist());
    EXPECT_TRUE(toolkit::GRoot::inst()->touchable());
    EXPECT_FALSE(GameOverWnd::Exist());
    EXPECT_EQ(l.logic().Status_, LLKStatus::Start) << "the level goes on";
    // Continuing sets the clock to half the full time. At most 5.5 s have run since the tap, so
    // less than 6000 ms can be gone from that half.
    EXPECT_GT(l.logic().CurTime_, l.logic().AllTime_ / 2 - 6000);
    EXPECT_LE(l.logic().CurTime_, l.logic().AllTime_ / 2);

    l.TimeOut();
    ASSERT_TRUE(ContinueWnd::Exist());
    EXPECT_EQ(ContinueWnd::Instance()->Price(), 300);
    EXPECT_EQ(l.Text(Child(ContinueWnd::Instance(), "dipanel.continueBtn.name")), "300");
}

TEST(ContinueOffer, ShortOfCoinsTheLevelIsNotContinued) {
    Level l(5);
    ASSERT_TRUE(l.ready());
    // One coin below the price of 150, to test the edge.
    MyData::SetCoinNum(149);
    l.TimeOut();
    ContinueWnd* w = ContinueWnd::Instance();
    l.h.Run(0.6);
    l.TapObject(Child(w, "dipanel.continueBtn"));
    l.h.Run(0.3);
    EXPECT_EQ(MyData::CoinNum(), 149);
    EXPECT_TRUE(ContinueWnd::Exist()) << "the offer stays open";
    EXPECT_EQ(l.logic().Status_, LLKStatus::End);
}

TEST(ContinueOffer, CountdownSoundsEachSecondAndEndsInTheLostResult) {
    Level l(5);
    ASSERT_TRUE(l.ready());
    MyData::SetCoinNum(0);
    // Sounds played while the level came up are already in the count, so only the difference is
    // compared later.
    const uint64_t shots = l.h.app().audio().oneShotCount();
    l.TimeOut();
    ContinueWnd* w = ContinueWnd::Instance();
    // The first second is announced as the offer opens.
    l.h.Run(1.95);
    // The offer has been open for a little over 2 s: ticks at 0, 1 and 2 s make three. The later
    // checks fall at about 3 s with four ticks and a little over 9 s with ten.
    EXPECT_EQ(w->Ticks(), 3);
    EXPECT_FALSE(w->AttentionStarted());
    l.h.Run(1.0);
    EXPECT_EQ(w->Ticks(), 4);
    EXPECT_TRUE(w->AttentionStarted()) << "6 s left";
    EXPECT_FALSE(w->Answered());
    l.h.Run(6.1);
    EXPECT_EQ(w->Ticks(), 10);
    EXPECT_FALSE(w->Answered()) << "the last second runs";
    // A lower bound, because other sounds may play besides the ten ticks.
    EXPECT_GE(l.h.app().audio().oneShotCount() - shots, 10u);
    // This passes the ten-second mark, where the unanswered offer closes.
    l.h.Run(1.3);
    EXPECT_FALSE(ContinueWnd::Exist());
    ASSERT_TRUE(GameOverWnd::Exist()) << "no advert ready: the lost result";
    GameOverWnd* r = GameOverWnd::Instance();
    EXPECT_FALSE(r->IsWin());
    EXPECT_EQ(r->ContinuePrice(), 150);
    EXPECT_EQ(l.ads->videosShown, 0);
}

TEST(ContinueOffer, AWatchedAdvertAtTheEndContinues) {
    Level l(5);
    ASSERT_TRUE(l.ready());
    MyData::SetCoinNum(0);
    // FakeAds answers true by default, so the video counts as watched. The 16 s cover the
    // ten-second countdown and the return to the board, and the player gets on with no coins at
    // all.
    l.ads->intersVideo = true;
    l.TimeOut();
    l.h.Run(16.0);
    EXPECT_EQ(l.ads->videosShown, 1);
    EXPECT_FALSE(ContinueWnd::Exist());
    EXPECT_FALSE(GameOverWnd::Exist());
    EXPECT_EQ(l.logic().Status_, LLKStatus::Start);
    EXPECT_EQ(MyData::CoinNum(), 0);
}

TEST(ResultWindow, LostResultRetriesTheLevelOrContinuesForCoins) {
    Level l(5);
    ASSERT_TRUE(l.ready());
    MyData::SetCoinNum(0);
    l.TimeOut();
    // Closing the offer unanswered leads to the lost result, just as letting it run out does.
    ContinueWnd::Instance()->Close();
    l.h.Run(1.0);
    ASSERT_TRUE(GameOverWnd::Exist());
    GameOverWnd* r = GameOverWnd::Instance();
    EXPECT_EQ(l.Text(Child(r, "dipanel._ContinueBtn.name")), "150");
    // The coins arrive after the window has opened, so the tap must go by the balance of that
    // moment: 200 - 150 leaves 50.
    MyData::SetCoinNum(200);
    l.TapObject(Child(r, "dipanel._ContinueBtn"));
    l.h.Run(2.0);
    EXPECT_FALSE(GameOverWnd::Exist());
    EXPECT_EQ(MyData::CoinNum(), 50);
    EXPECT_EQ(l.logic().Status_, LLKStatus::Start) << "paid: the same board goes on";
    EXPECT_EQ(ImgMgr::CurLv(), 5);
}

struct RewardCase {
    int stars;
    bool video;
    int paid;
};

TEST(ResultWindow, WinPaysByStarsAndTheVideoDoubles) {
    // The base reward is 80, 60 or 50 for three, two or one star, and no stars still pay 50. A
    // watched video doubles it, as in 80 to 160.
    const std::vector<RewardCase> cases = {
        {3, false, 80}, {2, false, 60}, {1, false, 50}, {0, false, 50},
        {3, true, 160}, {2, true, 120}, {1, true, 100},
    };
    for (const RewardCase& c : cases) {
        SCOPED_TRACE("stars " + std::to_string(c.stars) + (c.video ? " with video" : ""));
        // Each case gets its own game and data directory, so no coins or level progress carry over
        // from the case before.
        Level l(5);
        ASSERT_TRUE(l.ready());
        l.ads->video = c.video;
        MyData::SetCoinNum(1000);
        LevelOutcome::Get().ShowResult(true, 40, 12, c.stars, nullptr, 1);
        ASSERT_TRUE(GameOverWnd::Exist());
        GameOverWnd* r = GameOverWnd::Instance();
        EXPECT_EQ(r->CoinNum(), GameOverWnd::Reward(c.stars));
        // The number after the x is the doubled sum and not a factor. It is shown even when no
        // video is ready.
        EXPECT_EQ(l.Text(Child(r, "dipanel.LookAdsBtn")), "x" + std::to_string(c.stars >= 3   ? 160
                                                                               : c.stars == 2 ? 120
                                                                                              : 100));
        l.h.Run(2.5);
        EXPECT_EQ(MyData::CoinNum(), 1000) << "nothing is paid before the coins fly";
        l.TapObject(Child(r, c.video ? "dipanel.LookAdsBtn" : "dipanel.NextBtn"));
        // Payment is tied to the end of the coin flight: 0.3 s after the tap the balance is still
        // 1000, and 3 s later the reward is in.
        l.h.Run(0.3);
        EXPECT_EQ(MyData::CoinNum(), 1000) << "paid when the flight lands";
        l.h.Run(3.0);
        EXPECT_EQ(MyData::CoinNum(), 1000 + c.paid);
        EXPECT_FALSE(GameOverWnd::Exist());
        EXPECT_EQ(ImgMgr::CurLv(), 6) << "on to the next level";
    }
}

TEST(ResultWindow, VideoOnALossPays100) {
    Level l(5);
    ASSERT_TRUE(l.ready());
    l.ads->video = true;
    MyData::SetCoinNum(0);
    LevelOutcome::Get().ShowResult(false, 0, 0, 0, nullptr, 1);
    GameOverWnd* r = GameOverWnd::Instance();
    EXPECT_EQ(l.Text(Child(r, "dipanel.LookAdsBtn")), "x100");
    l.h.Run(1.0);
    // The advert pays for a loss too, but the level number must stay at 5, where a win would move
    // it to 6.
    l.TapObject(Child(r, "dipanel.LookAdsBtn"));
    l.h.Run(3.5);
    EXPECT_EQ(MyData::CoinNum(), 100);
    EXPECT_EQ(ImgMgr::CurLv(), 5) << "a lost level is played again";
}

TEST(LevelList, PathWindsInRunsOfTen) {
    // In rows of five, the first row of a run counts down and the second counts up. Entries 11 to
    // 15 show levels 15 to 11 and entries 16 to 20 show their own number, so level 16 sits
    // directly under level 15 and the path never jumps.
    const std::vector<int> shown = {15, 14, 13, 12, 11, 16, 17, 18, 19, 20};
    const std::vector<int> dirs = {1, 0, 0, 0, 0, 2, 2, 2, 2, 1};
    for (int n = 11; n <= 20; ++n) {
        EXPECT_EQ(LevelWnd::CellFor(n).level, shown[n - 11]) << "entry " << n;
        EXPECT_EQ(LevelWnd::CellFor(n).dir, dirs[n - 11]) << "entry " << n;
    }
    EXPECT_EQ(LevelWnd::CellFor(1).level, 5);
    EXPECT_EQ(LevelWnd::CellFor(10).level, 10);
    EXPECT_EQ(LevelWnd::EntryCount(12, 500), 500);
    // A highest level above the given maximum extends the list: 600 against 500 gives 700 entries,
    // 100 beyond the highest level.
    EXPECT_EQ(LevelWnd::EntryCount(600, 500), 700);
    EXPECT_EQ(LevelWnd::EntryCount(12, 1501), 1510) << "rows of five line up with the runs of ten";
    EXPECT_EQ(LevelWnd::EntryCount(0, 0), 0);
}

TEST(LevelList, LevelsAboveTheHighestAreLocked) {
    Level l(5);
    ASSERT_TRUE(l.ready());
    ImgMgr::SetMaxLv(12);
    // Stars come first, then the level: level 7 is finished with two stars, which is the 2
    // expected in played.lv below.
    MyData::OverGame(2, 7);
    // The three kinds of button around a highest level of 12: the level itself has type 2, a
    // played one below it type 1 and a locked one above it type 0. Only the locked one refuses
    // touches.
    const LevelWnd::Look cur = LevelWnd::LookFor(12, 12), played = LevelWnd::LookFor(7, 12),
                         locked = LevelWnd::LookFor(13, 12);
    EXPECT_EQ(cur.lv, 0);
    EXPECT_EQ(cur.lvType, 2);
    EXPECT_TRUE(cur.touchable);
    EXPECT_EQ(played.lv, 2);
    EXPECT_EQ(played.lvType, 1);
    EXPECT_TRUE(played.touchable);
    EXPECT_EQ(locked.lv, 4);
    EXPECT_EQ(locked.lvType, 0);
    EXPECT_FALSE(locked.touchable);

    LevelWnd* w = LevelWnd::Instance();
    w->Show();
    l.h.Run(0.5);
    ASSERT_NE(LevelMgr::inst(), nullptr);
    EXPECT_EQ(w->MaxValue(), LevelWnd::EntryCount(12, LevelMgr::inst()->Max()));
    auto* list = Child(w, "lv_list")->asList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->numItems(), w->MaxValue());
    // The rendered buttons around the highest level.
    int seen = 0;
    // The list may hold fewer buttons than it has items, so the loop checks what is visible. The
    // count of levels 11 to 13 makes sure it met both sides of the limit and did not pass on an
    // empty list.
    for (const auto& c : list->children()) {
        auto* item = c->asCom();
        if (!item || !item->visible()) continue;
        const int lv = std::stoi(item->text());
        const int type = item->GetController("lvType")->selectedIndex();
        EXPECT_EQ(type, lv > 12 ? 0 : lv == 12 ? 2 : 1) << "level " << lv;
        EXPECT_EQ(item->touchable(), lv <= 12) << "level " << lv;
        if (lv >= 11 && lv <= 13) ++seen;
    }
    EXPECT_EQ(seen, 3) << "the list shows the highest level and its neighbours";

    // The direct call goes round the button's touchable flag, so the window itself has to refuse
    // level 13.
    w->LvOnClick(13);
    EXPECT_TRUE(w->Visible()) << "a locked level does not start";
    w->LvOnClick(11);
    EXPECT_EQ(ImgMgr::CurLv(), 11);
    EXPECT_FALSE(w->Visible());
    EXPECT_EQ(l.logic().Lv(), 11);
}

TEST(PauseWindow, StopsAndRestartsTheClock) {
    Level l(5);
    ASSERT_TRUE(l.ready());
    l.logic().TouchBox();
    l.h.Run(0.5);
    // OpenPause is a hook, so the test stops here if it is not set.
    ASSERT_TRUE(LLLookWnd::OpenPause);
    LLLookWnd::OpenPause();
    ASSERT_TRUE(PauseWnd::Exist());
    // Read after the pause window is up; the clock must then not move by even one millisecond in
    // two seconds.
    const int at = l.logic().CurTime_;
    l.h.Run(2.0);
    EXPECT_EQ(l.logic().CurTime_, at) << "paused";
    EXPECT_EQ(l.logic().Status_, LLKStatus::Pause);
    l.TapObject(Child(PauseWnd::Instance(), "dipanel.continueBtn"));
    l.h.Run(1.0);
    EXPECT_FALSE(PauseWnd::Exist());
    EXPECT_EQ(l.logic().Status_, LLKStatus::Start);
    const int resumed = l.logic().CurTime_;
    // Already lower than at the pause, because the clock starts again during the second after the
    // tap.
    EXPECT_LT(resumed, at);
    l.h.Run(1.0);
    EXPECT_NEAR(resumed - l.logic().CurTime_, 1000, 40) << "running again";
}

TEST(PauseWindow, RestartDealsTheLevelAfresh) {
    Level l(5);
    ASSERT_TRUE(l.ready());
    l.logic().TouchBox();
    LLLookWnd::OpenPause();
    l.h.Run(0.6);
    l.TapObject(Child(PauseWnd::Instance(), "dipanel.restarBtn"));
    l.h.Run(1.5);
    EXPECT_FALSE(PauseWnd::Exist());
    EXPECT_EQ(l.logic().Lv(), 5);
    // Exactly equal although the game has run on since the tap: the new board waits for its first
    // touch before it counts down.
    EXPECT_EQ(l.logic().CurTime_, l.logic().AllTime_) << "a new board with a full clock";
}

// The inner block destroys the whole game while a finger still holds the list. The counters live
// outside the block because the renderer may be called during that teardown.
TEST(LevelList, QuittingWhileTheListIsPulledCallsNoDestroyedWindow) {
    int late = 0, early = 0;
    {
        Level l(12);
        ASSERT_TRUE(l.ready());
        LevelWnd::Instance()->Show();
        l.h.Run(0.6);
        auto* list = Child(LevelWnd::Instance(), "lv_list")->asList();
        ASSERT_NE(list, nullptr);
        // Replaces the window's own renderer with one that only notes whether LevelWnd still
        // exists when it is called.
        list->SetItemRenderer([&](int, GObject*) { ++(LevelWnd::Exist() ? early : late); });
        // A drag past the end of the list, still held when the game goes away.
        const engine::Vec2 p = list->LocalToRoot({list->width() / 2, list->height() / 2});
        auto& app = l.h.app();
        list->scrollPane()->ScrollBottom();
        app.input().Push(engine::PointerPhase::Began, l.h.game().DesignToScreen(p));
        l.h.Frames(1);
        // Ten moves of 40 units pull the list 400 units beyond its end. Each gets a frame of its
        // own, and no Ended follows, so the list cannot spring back before the game goes.
        for (int i = 1; i <= 10; ++i) {
            app.input().Push(engine::PointerPhase::Moved, l.h.game().DesignToScreen({p.x, p.y - 40.f * i}));
            l.h.Frames(1);
        }
        ASSERT_GT(list->scrollPane()->posY(), list->scrollPane()->maxPos().y) << "pulled past the end";
    }
    EXPECT_EQ(late, 0) << "the list rendered into a window already destroyed";
}

}  // namespace
}  // namespace pebblix
