// The settings and the small windows, walked by taps from the main window (or a level): settings with
// volumes, language, colour symbols, privacy page and mail; exit by button and back key; the rating
// prompt's levels; the help of a level; idle dimming and the stop window's adverts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "blocks/ElsUnitUI.h"
#include "blocks/ElsWnds.h"
#include "core/AppParam.h"
#include "data/LgeLib.h"
#include "data/MutilLge.h"
#include "data/MyData.h"
#include "engine/log.h"
#include "link/LLLookViewHost.h"
#include "link/LLLookWnd.h"
#include "link/rules/LLKRules.h"
#include "link/windows/ContinueWnd.h"
#include "link/windows/GameOverWnd.h"
#include "link/windows/LevelOutcome.h"
#include "meta/AutoBrightness.h"
#include "meta/ExitWnd.h"
#include "meta/GoodWnd.h"
#include "meta/SettingWnd.h"
#include "meta/StopMgr.h"
#include "meta/TipsWnd.h"
#include "platform/VexUtilsAds.h"
#include "sdk/DesktopNative.h"
#include "settings/SettingsHarness.h"
#include "toolkit/Controller.h"
#include "toolkit/GButton.h"
#include "toolkit/GList.h"
#include "ui/UIRoot.h"

namespace pebblix {
namespace {

using test::Hub;
using test::HubOptions;
using toolkit::GObject;

// Resolves a dotted path from the window's root component. A null window, or one without a
// component, gives null, so a lookup in a window that never opened reaches the caller as null
// instead of being dereferenced here.
GObject* Child(UIBaseWindow* w, const char* path) {
    return w && w->Wnd() ? w->Wnd()->GetChildByPath(path) : nullptr;
}

// Searches the interface root's own list for a live stop window. The Exist() test matters: an
// entry that is still listed but no longer exists is passed over, so null means that no stop
// window is open, which the tests rely on after closing one.
StopWnd* OpenStop() {
    if (!UIRoot::inst()) return nullptr;
    for (IUI* ui : UIRoot::inst()->Data())
        if (auto* s = dynamic_cast<StopWnd*>(ui); s && s->Exist()) return s;
    return nullptr;
}

// The back key, handled in the next frame.
void Back(Hub& hub) {
    hub.h.app().input().PushBack();
    hub.h.Frames(1);
}

// Matches the whole name against every call recorded so far, however often it was made. A check
// that something was not called therefore has to come before the step that triggers it.
bool Called(sdk::DesktopNative* n, const std::string& call) {
    return n && std::find(n->calls().begin(), n->calls().end(), call) != n->calls().end();
}

// Every log line while it lives.
struct LogLines {
    LogLines() {
        // The subscription captures this, so the object must stay where it was built and must not
        // be copied. The lines vector is already constructed when this body runs, although it is
        // declared after id, so a message may arrive at once.
        id = engine::Log::Subscribe(
            [this](const std::string& m, const std::string&, engine::LogType) { lines.push_back(m); });
    }
    // Runs before the members are destroyed, so no message can be appended to a vector that is
    // already gone.
    ~LogLines() { engine::Log::Unsubscribe(id); }
    bool Has(const std::string& part) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != l.npos; });
    }
    int id;
    std::vector<std::string> lines;
};

TEST(SettingsWindow, VolumesLanguageSymbolsMailAndPrivacyByTaps) {
    // Both settings are needed for this walk: without an address the privacy and mail buttons are
    // hidden, as the next test shows, and there would be nothing to tap.
    Hub hub(HubOptions({"privacyUrl=https://pebblix.example/privacy", "feedbackEmail=help@pebblix.example"}));
    ASSERT_TRUE(hub.ready());
    hub.Tap(hub.main()->GetChild("SettingBtn"));
    hub.h.Run(0.6);
    ASSERT_TRUE(SettingWnd::Exist());
    SettingWnd* s = SettingWnd::Instance();
    ASSERT_TRUE(s->Visible());
    GObject* lge = Child(s, "dipanel.setPanel.lgeBtn");
    EXPECT_EQ(lge->text(), "English");
    EXPECT_EQ(lge->icon(), "ui://Game/United-states-flag");

    // The sliders store whole percents as they move.
    auto drag = [&](const char* path, float to) {
        // The drag starts at the middle of the grip, converted from the object's own coordinates
        // to the screen and then to design coordinates, which the runner takes. Only x changes,
        // and the target is a design x, not a percentage.
        GObject* grip = Child(s, path);
        // An ASSERT inside a lambda leaves only the lambda. A missing grip is reported here, but
        // the test carries on with the checks after the drag.
        ASSERT_NE(grip, nullptr);
        const engine::Vec2 from =
            hub.h.game().ScreenToDesign(grip->LocalToGlobal({grip->width() / 2, grip->height() / 2}));
        hub.h.runner().Drag(from.x, from.y, to, from.y, 0.3);
    };
    // Dragging to the far left must give exactly 0. The fallback of -1 in the stored read tells a
    // saved 0 apart from a key that was never written.
    drag("dipanel.setPanel.SoundBtn.grip", 0);
    EXPECT_EQ(MyData::Sound_, 0);
    EXPECT_EQ(PrefsCacheMgr::GetInt("MyDataSound", -1), 0);
    drag("dipanel.setPanel.MusicBtn.grip", 640);
    EXPECT_EQ(MyData::Music_, 100);

    // The block game's symbols: off by default, on after a tap, stored.
    EXPECT_FALSE(ElsUnitUI::SymbolsOn());
    hub.Tap(Child(s, "dipanel.setPanel.symbolBtn"));
    EXPECT_TRUE(ElsUnitUI::SymbolsOn());
    EXPECT_EQ(PrefsCacheMgr::GetInt(ElsUnitUI::kSymbolsKey, 0), 1);

    // Feedback: a mail to the configured address with the subject in the player's language.
    hub.Tap(Child(s, "dipanel.setPanel.emailBtn"));
    auto* native = hub.h.game().native();
    EXPECT_TRUE(Called(native, "VexUtils.AdsUtils.SendEmail"));
    ASSERT_FALSE(native->openedUrls().empty());
    // The at sign may arrive percent-encoded or plain, so both forms are accepted. The subject is
    // the English word because the language is changed only further down.
    EXPECT_TRUE(native->openedUrls().back().starts_with("mailto:help%40pebblix.example?subject=Feedback") ||
                native->openedUrls().back().starts_with("mailto:help@pebblix.example?subject=Feedback"))
        << native->openedUrls().back();
    {
        // The collector lives only for this block, so the address has to be logged by this tap and
        // cannot come from an earlier line.
        LogLines log;
        hub.Tap(Child(s, "dipanel.setPanel.ysqBtn"));
        EXPECT_TRUE(log.Has("https://pebblix.example/privacy"));
    }

    // The language list: the current one selected; a pick changes every window's texts.
    hub.Tap(lge);
    hub.h.Run(0.1);
    ASSERT_EQ(s->openLge()->selectedIndex(), SettingWnd::kListPage);
    EXPECT_TRUE(Child(s, "dipanel.lgePanel")->internalVisible());
    EXPECT_FALSE(Child(s, "dipanel.setPanel")->internalVisible());
    ASSERT_EQ(s->list()->selectedIndex(), 0);
    // The child's position equals its selection index: 0 is English, the language at the start,
    // and 3 is Russian. Reordering the language list means changing the index here and below.
    hub.Tap(s->list()->GetChildAt(3));
    EXPECT_EQ(AppParam::Lge(), "Russian");
    EXPECT_EQ(s->list()->selectedIndex(), 3);
    EXPECT_EQ(Child(s, "dipanel.ribbon.title")->text(), "Язык");
    // This label belongs to the main window behind the settings. It has to change its text while
    // that window stays open, without being closed and shown again.
    GObject* maxLabel = MainWnd::Instance()->Wnd()->GetChildByPath("root.MainLvBtn.MaxLabel");
    EXPECT_TRUE(maxLabel->text().starts_with(std::string(LgeLib::Lv["Russian"]))) << maxLabel->text();
    hub.Tap(Child(s, "dipanel.lgePanel.closeLanguage"));
    // The ribbon title depends on the page as well as on the language: it names the language list
    // while that is open and the settings after the return, both in Russian by now.
    EXPECT_EQ(s->openLge()->selectedIndex(), SettingWnd::kMainPage);
    EXPECT_EQ(lge->text(), "Русский");
    EXPECT_EQ(lge->icon(), "ui://Game/Russia-flag");
    EXPECT_EQ(Child(s, "dipanel.ribbon.title")->text(), "Настройки");

    hub.Tap(Child(s, "dipanel.close_btn"));
    hub.h.Run(1.0);
    EXPECT_FALSE(SettingWnd::Exist());

    // Kept for the next start, with the volumes and the symbols.
    hub.h.Restart();
    hub.h.Run(3.0);
    EXPECT_EQ(AppParam::Lge(), "Russian");
    EXPECT_EQ(MyData::Sound_, 0);
    EXPECT_EQ(MyData::Music_, 100);
    EXPECT_TRUE(ElsUnitUI::SymbolsOn());
}

TEST(SettingsWindow, PrivacyAndMailAreHiddenWithoutAnAddressAndBothChinesesShareAFlag) {
    Hub hub;
    ASSERT_TRUE(hub.ready());
    hub.Tap(hub.main()->GetChild("SettingBtn"));
    hub.h.Run(0.6);
    ASSERT_TRUE(SettingWnd::Exist());
    EXPECT_FALSE(Child(SettingWnd::Instance(), "dipanel.setPanel.ysqBtn")->visible());
    EXPECT_FALSE(Child(SettingWnd::Instance(), "dipanel.setPanel.emailBtn")->visible());
    // The flag lookup needs no open window. A language it does not know falls back to the same
    // flag as English, so an unknown name still yields a usable icon address.
    EXPECT_EQ(SettingWnd::FlagOf("ChineseSimplified"), "ui://Game/China-flag");
    EXPECT_EQ(SettingWnd::FlagOf("ChineseTraditional"), "ui://Game/China-flag");
    EXPECT_EQ(SettingWnd::FlagOf("Klingon"), "ui://Game/United-states-flag");
    const std::string body = SettingWnd::EmailBody();
    EXPECT_TRUE(body.starts_with("\n\n\n\n\n-----")) << body;
    EXPECT_NE(body.find("Pebblix\n"), std::string::npos);
}

TEST(ExitWindow, ButtonAndBackKeyOpenItCancelKeepsTheGameOkQuitsAfterTheInterstitial) {
    Hub hub;
    ASSERT_TRUE(hub.ready());
    hub.Tap(hub.main()->GetChild("exitBtn"));
    hub.h.Run(0.6);
    ASSERT_TRUE(ExitWnd::Exist());
    // The big banner has to follow the window's life: on while it is open, off again after it
    // closes. The cancel path below checks the second half.
    EXPECT_TRUE(VexUtilsAds::BannerShowBig_) << "the big banner while it is open";
    EXPECT_EQ(UIRoot::inst()->GetLasAds(), ExitWnd::Instance());
    hub.Tap(Child(ExitWnd::Instance(), "dipanel.CancelBtn"));
    hub.h.Run(0.6);
    EXPECT_FALSE(ExitWnd::Exist());
    EXPECT_FALSE(VexUtilsAds::BannerShowBig_);

    // The back key toggles it on the hub ...
    Back(hub);
    hub.h.Run(0.6);
    ASSERT_TRUE(ExitWnd::Exist());
    Back(hub);
    hub.h.Run(0.6);
    EXPECT_FALSE(ExitWnd::Exist());
    // ... but with another window over the hub, back closes that window and asks nothing.
    hub.Tap(hub.main()->GetChild("SettingBtn"));
    hub.h.Run(0.6);
    ASSERT_TRUE(SettingWnd::Exist());
    Back(hub);
    hub.h.Run(1.0);
    EXPECT_FALSE(SettingWnd::Exist());
    EXPECT_FALSE(ExitWnd::Exist());

    Back(hub);
    hub.h.Run(0.6);
    ASSERT_TRUE(ExitWnd::Exist());
    // Checked just before the tap, so the quit can only come from the OK button. No time is run
    // between the tap and the two checks after it, so both the advert request and the quit must
    // happen within the tap itself.
    EXPECT_FALSE(hub.h.app().quitting());
    hub.Tap(Child(ExitWnd::Instance(), "dipanel.OkBtn"));
    EXPECT_EQ(hub.ads->interstitials, 1);
    EXPECT_TRUE(hub.h.app().quitting()) << "no advert ready: it quits at once";
}

// A link level on screen with its result windows; the clock can be run out.
struct Level {
    Level()
        : h([] {
              GameOptions o = HubOptions({"dev.level=5"});
              return o;
          }()) {
        // The level needs this time to appear. The recorder is created only afterwards, so it
        // notes nothing from the start-up, and the outcome handling is installed only if the
        // controller exists. If it does not, ready() reports it.
        h.Run(3.0);
        ads = std::make_unique<test::AdRecorder>();
        if (LLLookViewHost::inst() && LLLookViewHost::inst()->Ctrl())
            LevelOutcome::Install(*LLLookViewHost::inst()->Ctrl());
    }
    bool ready() const { return LLLookViewHost::inst() && LLLookViewHost::inst()->Ctrl(); }
    // Looks the controller up on each call instead of keeping a reference, so it follows the host
    // across retries. It dereferences without a check, hence the ready() assertion at the top of
    // each test that uses this struct.
    LLLookLogic& logic() { return LLLookViewHost::inst()->Ctrl()->Logic_; }
    void Tap(const GObject* o) {
        ASSERT_NE(o, nullptr);
        const engine::Vec2 p = h.game().ScreenToDesign(o->LocalToGlobal({o->width() / 2, o->height() / 2}));
        h.Tap(p.x, p.y);
    }
    // Runs the clock out, refuses the continue and retries from the result window.
    void LoseAndRetry() {
        // The touch comes first because it puts the level into the Start state, and only then is
        // the clock moved. Closing the continue window counts as refusing it and leads to the
        // result window. The last wait leaves time for a rating prompt to open before the caller
        // looks for one.
        logic().TouchBox();
        logic().CurTime_ = 16;
        h.Run(0.2);
        ASSERT_TRUE(ContinueWnd::Exist());
        ContinueWnd::Instance()->Close();
        h.Run(1.0);
        ASSERT_TRUE(GameOverWnd::Exist());
        h.Run(1.0);
        Tap(Child(GameOverWnd::Instance(), "dipanel.NextBtn"));
        h.Run(2.0);
    }
    test::GameHarness h;
    // Declared after the harness so that it is destroyed first, while the game is still alive.
    std::unique_ptr<test::AdRecorder> ads;
};

TEST(RatingPrompt, AsksOnThe4th7th10thLevelEndOfARunNeverOnceTheStoreWasOpened) {
    test::GameHarness h(HubOptions());
    h.Run(1.0);
    std::vector<int> asked;
    // Each call stands for one level end. The first question comes at 4 and then every third one:
    // 4, 7, 10, 13. Running to 14 also shows that no extra question follows the last.
    for (int i = 1; i <= 14; ++i)
        if (GoodMgr::JumpGoodWnd()) asked.push_back(i);
    EXPECT_EQ(asked, (std::vector<int>{4, 7, 10, 13}));

    // A new run counts again from its first level end.
    h.Restart();
    h.Run(1.0);
    asked.clear();
    for (int i = 1; i <= 7; ++i)
        if (GoodMgr::JumpGoodWnd()) asked.push_back(i);
    EXPECT_EQ(asked, (std::vector<int>{4, 7}));
    // Accepting after the seventh end silences the ends at 10 and 13, which would otherwise ask.
    // After the next restart the same 14 ends stay silent too, so the answer outlives the run,
    // unlike the counter.
    GoodMgr::JumGoodOk();
    for (int i = 8; i <= 14; ++i) EXPECT_FALSE(GoodMgr::JumpGoodWnd()) << i;

    // And never again in later runs.
    h.Restart();
    h.Run(1.0);
    for (int i = 1; i <= 14; ++i) EXPECT_FALSE(GoodMgr::JumpGoodWnd()) << i;
}

TEST(RatingPrompt, TheFourthResultOpensItAndItsButtonGoesToTheStore) {
    Level l;
    ASSERT_TRUE(l.ready());
    // Each round is one lost level, so three rounds give results 1 to 3 without a prompt. The
    // trace names the round, because the assertions that may fail sit inside the helper.
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        l.LoseAndRetry();
        EXPECT_FALSE(GoodWnd::Exist());
    }
    l.LoseAndRetry();
    ASSERT_TRUE(GoodWnd::Exist());
    ASSERT_TRUE(GoodWnd::Instance()->Visible());
    l.Tap(Child(GoodWnd::Instance(), "dipanel.good_btn"));
    EXPECT_TRUE(Called(l.h.game().native(), "VexUtils.AdsUtils.JumpAppStore"));
    EXPECT_TRUE(l.ads->Logged("good", "", true));
    EXPECT_EQ(PrefsCacheMgr::GetInt(GoodMgr::kKey, 0), 1);
    l.h.Run(1.0);
    EXPECT_FALSE(GoodWnd::Exist());
}

TEST(HelpWindow, TheQuestionMarkOfALevelOpensItAndTheClockWaits) {
    Level l;
    ASSERT_TRUE(l.ready());
    // The clock has to be running first, otherwise the standing time below would prove nothing
    // about the pause.
    l.logic().TouchBox();
    ASSERT_EQ(l.logic().Status_, LLKStatus::Start);
    ASSERT_TRUE(LLLookWnd::Exist());
    l.Tap(Child(LLLookWnd::Instance(), "wenhaoBtn"));
    l.h.Run(0.6);
    ASSERT_TRUE(TipsWnd::Exist());
    EXPECT_TRUE(TipsWnd::Instance()->Visible());
    EXPECT_EQ(l.logic().Status_, LLKStatus::Pause);
    const int left = l.logic().CurTime_;
    l.h.Run(3.0);
    EXPECT_EQ(l.logic().CurTime_, left);
    EXPECT_FALSE(Child(TipsWnd::Instance(), "dipanel.row1.text")->text().empty());
    l.Tap(Child(TipsWnd::Instance(), "dipanel.close_btn"));
    l.h.Run(1.0);
    EXPECT_FALSE(TipsWnd::Exist());
}

TEST(IdleDimming, FourMinutesWithoutATouchDimAndOpenTheStopWindowATouchUndims) {
    Hub hub;
    ASSERT_TRUE(hub.ready());
    auto* native = hub.h.game().native();
    hub.Tap(hub.main()->GetChild("logo"));  // the four minutes start here
    // The two waits bracket the limit of 240 seconds: nothing may have happened at 239.5, and at
    // 240.5 the screen is dimmed and the stop window is open.
    hub.h.Run(239.5);
    EXPECT_EQ(OpenStop(), nullptr);
    EXPECT_FALSE(Called(native, "pebblix.engine.Player.currentActivity.screenBrightness"));
    hub.h.Run(1.0);
    StopWnd* stop = OpenStop();
    ASSERT_NE(stop, nullptr);
    EXPECT_FLOAT_EQ(native->brightness(), AutoBrightness::kDimBrightness);
    EXPECT_EQ(hub.h.app().time().targetFrameRate(), AutoBrightness::kDimFrameRate);
    EXPECT_TRUE(hub.ads->Logged("Brightness", "触发降低屏幕亮度"));
    EXPECT_EQ(UIRoot::inst()->GetLasAds(), stop);

    // Brightness and frame rate are checked right after the tap, before more time runs, so the
    // touch itself must restore them. The window and its advert follow within the next second.
    hub.Tap(stop->Wnd()->GetChildByPath("_BtmPanel._CloseBtn"));
    EXPECT_LT(native->brightness(), 0) << "back to the system's brightness";
    EXPECT_EQ(hub.h.app().time().targetFrameRate(), AutoBrightness::kFrameRate);
    hub.h.Run(1.0);
    EXPECT_EQ(OpenStop(), nullptr);
    EXPECT_EQ(hub.ads->interstitials, 1);
    EXPECT_EQ(hub.ads->intersVideos, 0);
    EXPECT_TRUE(hub.ads->Logged("OpenStopTime", "离线时间【插页】:", true));

    // A touch restarts the four minutes.
    hub.h.Run(200.0);
    // About 201 seconds have passed since the closing tap, still under the limit. Without a
    // restart the next 200 would bring the idle time to about 401 and open the window. With it the
    // count is 200, then 241 after the last wait.
    hub.Tap(hub.main()->GetChild("logo"));
    hub.h.Run(200.0);
    EXPECT_EQ(OpenStop(), nullptr);
    hub.h.Run(41.0);
    EXPECT_NE(OpenStop(), nullptr);
}

TEST(StopWindow, AdvertByTimeAway) {
    struct Case {
        int seconds;
        bool ready;
        StopWnd::Advert advert;
    };
    // The limit lies between 300 and 301 seconds: 300 still gets the plain advert. A longer
    // absence gets the video only if one is ready, and otherwise falls back to the plain one.
    for (const Case c :
         {Case{0, true, StopWnd::Advert::Interstitial}, Case{300, true, StopWnd::Advert::Interstitial},
          Case{301, true, StopWnd::Advert::InterstitialVideo},
          Case{301, false, StopWnd::Advert::Interstitial},
          Case{5000, true, StopWnd::Advert::InterstitialVideo}})
        EXPECT_EQ(StopWnd::AdvertFor(c.seconds, c.ready), c.advert) << c.seconds << " " << c.ready;
}

TEST(StopWindow, ClosedAfter301SecondsTheRewardedInterstitialAfter300ThePlainOne) {
    struct Case {
        int seconds;
        bool ready;
        int interstitials, videos;
        const char* log;
    };
    for (const Case c :
         {Case{300, true, 1, 0, "离线时间【插页】:300"}, Case{301, true, 0, 1, "离线时间【插页激励】:301"},
          Case{301, false, 1, 0, "离线时间【插页】:301"}}) {
        SCOPED_TRACE(c.log);
        Hub hub;
        ASSERT_TRUE(hub.ready());
        hub.ads->intersVideoReady = c.ready;
        // The message opens the window directly, without the four idle minutes, so the time away
        // is counted from this moment.
        Msg::Send(MsgID::OpenStopWnd);
        StopWnd* stop = OpenStop();
        ASSERT_NE(stop, nullptr);
        Msg::Send(MsgID::OpenStopWnd);  // a second request keeps the one open
        EXPECT_EQ(OpenStop(), stop);
        // The close lands about 0.45 s after the tap (the close delay and its motion).
        const double tapAt = stop->OpenStopTime() + c.seconds - 0.45 + 0.3;
        // Run takes a duration, so the current time is subtracted from the target. For 301 the tap
        // falls at 300.85 and the close at about 301.3. The extra 0.3 keeps the whole seconds at
        // 301 even if the closing takes slightly more or less time.
        hub.h.Run(tapAt - hub.h.app().time().realtimeSinceStartup());
        hub.Tap(stop->Wnd()->GetChildByPath("_BtmPanel._CloseBtn"));
        hub.h.Run(1.0);
        EXPECT_EQ(OpenStop(), nullptr);
        EXPECT_EQ(hub.ads->interstitials, c.interstitials);
        EXPECT_EQ(hub.ads->intersVideos, c.videos);
        EXPECT_TRUE(hub.ads->Logged("OpenStopTime", c.log));
    }
}

TEST(PauseRouting, TheBlockTagOpensTheBlockPauseOnceOtherTagsNothing) {
    Hub hub;
    ASSERT_TRUE(hub.ready());
    IMsgRst* r = Msg::Send(MsgID::OpenPauseWnd, 0);
    ASSERT_NE(r, nullptr);
    // The reply is 1 for the tag that opens nothing as well as for the one that does. It does not
    // tell whether a window opened, so that is checked separately.
    EXPECT_EQ(r->I(), 1);
    EXPECT_FALSE(ElsPauseWnd::Exist());
    r = Msg::Send(MsgID::OpenPauseWnd, 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->I(), 1);
    EXPECT_TRUE(ElsPauseWnd::Exist());
}

}  // namespace
}  // namespace pebblix
