// The ad layer: the two demo providers, the slots over them (ids, reload clocks, outcomes, the
// interstitial countdown, banners and the fallback to the mediation SDK), consent and start-up, the
// ad messages with the one pending completion, remove-ads and the return to the app.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/Msg.h"
#include "data/MyData.h"
#include "data/PrefsCacheMgr.h"
#include "engine/app.h"
#include "engine/random.h"
#include "platform/AdsCtrl.h"
#include "platform/AdsMgr.h"
#include "platform/IAds.h"
#include "platform/VexUtilsAds.h"
#include "sdk/DemoAdSdk.h"
#include "sdk/DemoMediation.h"
#include "sdk/DesktopNative.h"
#include "toolkit/GGraph.h"
#include "toolkit/GRoot.h"
#include "ui/AdOverlay.h"
#include "ui/ConsentWnd.h"
#include "ui/UIRoot.h"
#include "ui/UiTestUtil.h"

namespace pebblix::test {
namespace {

using Format = sdk::DemoAdSdk::Format;
// Both ids have the accepted form, 16 digits before the slash and 10 after it. Tests that want a
// load to fail for its id pass a short word such as "bad".
const std::string kUnit = "demo-app-pub-0000000000000001/0000000003";
const std::string kUnit2 = "demo-app-pub-0000000000000001/0000000004";
constexpr double kFrame = 1.0 / 60.0;

// Gives a provider that fills every load after `load` seconds and has short shows, so that tests
// can count in seconds: a rewarded video ends 2 s after its Show. Tests copy the result and change
// single fields to bring about one failure.
sdk::DemoNetworkConfig Filling(double load = 0.5) {
    sdk::DemoNetworkConfig c;
    c.alwaysFill = true;
    c.loadSeconds = load;
    c.initSeconds = 0.1;
    c.videoSeconds = 2;
    c.interstitialSeconds = 3;
    return c;
}

// ---- the providers on their own ----

TEST(DemoAdSdk, LoadsAfterTheDelayAndFillsByConfig) {
    // `after` is simulated time in seconds. `loaded` and `failed` are the expected numbers of
    // callbacks; both are 0 while the load is still running.
    struct Case {
        const char* name;
        sdk::DemoNetworkConfig cfg;
        std::string unit;
        double after;
        int loaded, failed;
    };
    sdk::DemoNetworkConfig fill = Filling(2);
    sdk::DemoNetworkConfig never = fill;
    // Always-fill is switched off here so that the rate of 0 alone decides the outcome.
    never.alwaysFill = false;
    never.fillRate = 0;
    sdk::DemoNetworkConfig failing = fill;
    failing.fail = true;  // overrides always-fill
    sdk::DemoNetworkConfig slow = fill;
    slow.slow = true;
    slow.slowLoadSeconds = 10;
    const Case cases[] = {
        {"before the delay", fill, kUnit, 1.9, 0, 0},
        {"after the delay", fill, kUnit, 2.1, 1, 0},
        {"fill rate 0", never, kUnit, 2.1, 0, 1},
        {"fail switch", failing, kUnit, 2.1, 0, 1},
        {"slow: still loading", slow, kUnit, 5, 0, 0},
        {"slow: done", slow, kUnit, 10.1, 1, 0},
        {"malformed unit id", fill, "ca-pub-1/2", 2.1, 0, 1},
        {"empty unit id", fill, "", 2.1, 0, 1},
    };
    for (const auto& c : cases) {
        engine::Random rnd(7);
        sdk::DemoAdSdk ads(c.cfg, &rnd);
        int loaded = 0, failed = 0;
        // The handlers are attached only after Load has returned. That works because the outcome
        // arrives in a later Tick, also for an id that is malformed or empty.
        auto ad = ads.Load(Format::Rewarded, c.unit, {});
        ad->OnAdLoaded = [&] { ++loaded; };
        ad->OnAdFailedToLoad = [&](const std::string&) { ++failed; };
        // The steps are 0.05 s, so 1.9 s stays short of the 2 s delay even if rounding adds one
        // step (1.95 s), while 2.1 s is past it.
        for (double t = 0; t < c.after; t += 0.05) ads.Tick(0.05);
        EXPECT_EQ(loaded, c.loaded) << c.name;
        EXPECT_EQ(failed, c.failed) << c.name;
        EXPECT_EQ(ad->loaded(), c.loaded == 1) << c.name;
    }
}

// At a rate of 0.5, 400 loads fill 200 times on average with a standard deviation of 10. The
// bounds 140 and 260 are six deviations away, and the fixed seed makes each run draw the same
// numbers.
TEST(DemoAdSdk, FillRateIsRoughlyHonoured) {
    sdk::DemoNetworkConfig cfg;
    cfg.fillRate = 0.5;
    cfg.loadSeconds = 0.1;
    engine::Random rnd(3);
    sdk::DemoAdSdk ads(cfg, &rnd);
    int filled = 0;
    std::vector<std::shared_ptr<sdk::DemoAdSdk::Ad>> keep;
    for (int i = 0; i < 400; ++i) {
        keep.push_back(ads.Load(Format::Interstitial, kUnit, {}));
        keep.back()->OnAdLoaded = [&] { ++filled; };
    }
    // One step of 0.2 s passes the 0.1 s delay of all 400 loads at once.
    ads.Tick(0.2);
    EXPECT_GT(filled, 140);
    EXPECT_LT(filled, 260);
}

// A negative or NaN duration is replaced by the default of the config struct, while a fill rate of
// 7 is limited to 1. The provider is built without a random source here.
TEST(DemoAdSdk, BadSettingsFallBackToSaneValues) {
    sdk::DemoNetworkConfig cfg;
    cfg.loadSeconds = -3;
    cfg.videoSeconds = std::numeric_limits<double>::quiet_NaN();
    cfg.fillRate = 7;
    sdk::DemoAdSdk ads(cfg, nullptr);
    EXPECT_EQ(ads.config().loadSeconds, sdk::DemoNetworkConfig{}.loadSeconds);
    EXPECT_EQ(ads.config().videoSeconds, sdk::DemoNetworkConfig{}.videoSeconds);
    EXPECT_EQ(ads.config().fillRate, 1.0);
    // Bad frame times advance nothing.
    auto ad = ads.Load(Format::Rewarded, kUnit, {});
    // Without a check, an infinite step would finish the load at once and a NaN would spoil the
    // clock for later ticks.
    for (double dt : {-1.0, std::numeric_limits<double>::infinity(), std::nan("")}) ads.Tick(dt);
    EXPECT_FALSE(ad->loaded());
}

TEST(DemoAdSdk, UnitIdsHaveTheSdksForm) {
    EXPECT_TRUE(sdk::DemoAdSdk::ValidUnitId(kUnit));
    EXPECT_TRUE(sdk::DemoAdSdk::ValidPublisherId("demo-app-pub-0000000000000001"));
    // Each id breaks the form in its own way: empty, a short publisher number, a short slot
    // number, no slot at all, a letter in front, and a letter among the digits.
    for (const char* bad :
         {"", "demo-app-pub-1/0000000003", "demo-app-pub-0000000000000001/3", "demo-app-pub-0000000000000001",
          "xdemo-app-pub-0000000000000001/0000000003", "demo-app-pub-00000000000000a1/0000000003"})
        EXPECT_FALSE(sdk::DemoAdSdk::ValidUnitId(bad)) << bad;
    // A valid key has nine hexadecimal digits. The bad ones are empty, one digit short, one digit
    // long, and of the right length but with a "z" in it.
    EXPECT_TRUE(sdk::DemoMediation::ValidAppKey("0a1b2c3d4"));
    for (const char* bad : {"", "0a1b2c3d", "0a1b2c3d4e", "0a1b2c3dz"})
        EXPECT_FALSE(sdk::DemoMediation::ValidAppKey(bad)) << bad;
}

// All handlers write into one list, so the test checks the order of events across two ads and not
// just their number.
TEST(DemoAdSdk, AFullScreenAdEndsWatchedOrClosedAndOneIsOnScreenAtATime) {
    sdk::DemoAdSdk ads(Filling(0.1), nullptr);
    std::vector<std::string> events;
    auto make = [&](Format f) {
        auto ad = ads.Load(f, kUnit, {});
        ad->OnAdOpening = [&] { events.push_back("open"); };
        ad->OnUserEarnedReward = [&] { events.push_back("reward"); };
        ad->OnAdClosed = [&] { events.push_back("close"); };
        ad->OnAdFailedToShow = [&](const std::string&) { events.push_back("fail"); };
        return ad;
    };
    auto video = make(Format::Rewarded), inter = make(Format::Interstitial);
    ads.Tick(0.2);
    video->Show();
    inter->Show();  // another is on screen
    EXPECT_EQ(events, (std::vector<std::string>{"open", "fail"}));
    ads.Tick(1.0);
    // After 1.0 s of the 2 s video, 1.0 s remains. The next 1.1 s passes the end, where the reward
    // is reported before the close.
    EXPECT_NEAR(ads.screen().remaining, 1.0, 1e-9);
    ads.Tick(1.1);
    EXPECT_EQ(events, (std::vector<std::string>{"open", "fail", "reward", "close"}));
    video->Show();  // used up
    EXPECT_EQ(events.back(), "fail");
    events.clear();
    auto second = make(Format::Rewarded);
    ads.Tick(0.2);
    second->Show();
    ads.Tick(0.5);
    // Closed after 0.5 s of 2 s, the ad reports its close without a reward, so a close by itself
    // does not mean that the video was watched.
    ads.CloseShowing();
    EXPECT_EQ(events, (std::vector<std::string>{"open", "close"})) << "closed early: no reward";
}

TEST(DemoMediation, StartsOnlyWithAValidKeyAndKeepsItsVideoLoaded) {
    sdk::DemoMediation bad(Filling(0.2), nullptr);
    bad.Init("not-a-key");
    // These 60 frames make one second, ten times the start-up delay of 0.1 s, so a provider that
    // is still not started has refused the key and is not merely late.
    for (int i = 0; i < 60; ++i) bad.Tick(kFrame);
    EXPECT_FALSE(bad.initialized());

    sdk::DemoMediation m(Filling(0.2), nullptr);
    int inits = 0;
    std::vector<bool> availability;
    m.onInitCompleted = [&] { ++inits; };
    m.onRewardedVideoAvailabilityChanged = [&](bool b) { availability.push_back(b); };
    m.Init("0a1b2c3d4");
    // Half a second covers the 0.1 s start and the 0.2 s load that follows it; the test itself
    // asks for no load.
    for (int i = 0; i < 30; ++i) m.Tick(kFrame);
    EXPECT_EQ(inits, 1);
    EXPECT_TRUE(m.IsRewardedVideoAvailable()) << "loaded by the SDK itself";
    m.ShowRewardedVideo();
    EXPECT_FALSE(m.IsRewardedVideoAvailable());
    // Paused, the video on screen waits.
    m.OnApplicationPause(true);
    // Five seconds of frames would end the 2 s video if the pause did not stop its clock.
    for (int i = 0; i < 300; ++i) m.Tick(kFrame);
    EXPECT_TRUE(m.showing());
    m.OnApplicationPause(false);
    // 2.5 s covers the 2 s of video still to play and the 0.2 s reload after it.
    for (int i = 0; i < 150; ++i) m.Tick(kFrame);
    EXPECT_FALSE(m.showing());
    EXPECT_TRUE(m.IsRewardedVideoAvailable()) << "reloaded after the show";
    // Only changes are reported: true after the first load, false at the show, true after the
    // reload.
    EXPECT_EQ(availability, (std::vector<bool>{true, false, true}));
}

// ---- the slots, driven frame by frame without the game ----

struct Slots {
    // Drives the ad slots with both providers but without a game. `env` points at the providers
    // inside the same object, so a Slots must stay where it was built: a copy would still point
    // into the first one.
    sdk::DemoAdSdk sdk;
    sdk::DemoMediation relay;
    AdsEnv env;
    explicit Slots(sdk::DemoNetworkConfig direct = Filling(), sdk::DemoNetworkConfig relayCfg = Filling())
        : sdk(direct, nullptr), relay(relayCfg, nullptr) {
        env.sdk = &sdk;
        env.relay = &relay;
    }
    // Runs `seconds` of frames; `each` sees every slot result.
    template <class Fn>
    void Run(double seconds, Fn&& each) {
        // The tolerance keeps rounding in the repeated sum from adding a frame, so 1 s runs 60
        // frames and not 61. The providers tick before `each`, so a slot sees the callbacks of a
        // frame in that same frame.
        for (double t = 0; t < seconds - 1e-9; t += kFrame) {
            env.playTime += kFrame;
            sdk.Tick(kFrame);
            relay.Tick(kFrame);
            each();
        }
    }
};

TEST(AdSlots, IdsAreTriedInTurnAndAFailedRoundWaitsForTheReloadClock) {
    struct Case {
        const char* name;
        std::vector<std::string> ids;
        ADS_STATUS after;
        int loads;  // in the first 10 s
    };
    // Each id that is tried costs one load, so a bad id before a good one makes 2. Ten seconds is
    // less than the 15 s reload clock, so no second round adds to the counts.
    const Case cases[] = {
        {"first id loads", {kUnit, "bad"}, ADS_STATUS::DONE, 1},
        {"second id after the first fails", {"bad", kUnit}, ADS_STATUS::DONE, 2},
        {"every id fails", {"bad", "worse"}, ADS_STATUS::NONE, 2},
        {"no ids", {}, ADS_STATUS::NONE, 0},
    };
    for (const auto& c : cases) {
        Slots s;
        InterstitialAds inter(s.env, c.ids);
        s.Run(10, [&] { inter.Update(kFrame); });
        EXPECT_EQ(inter.Status_, c.after) << c.name;
        EXPECT_EQ(s.sdk.loads(), c.loads) << c.name;
    }
    // A failed round is retried after RefashTime: 15 s for interstitials, 20 s for videos.
    sdk::DemoNetworkConfig none = Filling();
    none.alwaysFill = false;
    none.fillRate = 0;
    Slots s(none);
    InterstitialAds inter(s.env, {kUnit});
    s.Run(40, [&] { inter.Update(kFrame); });
    EXPECT_EQ(s.sdk.loads(), 3) << "at 0, 15 and 30 s";
    Slots v(none);
    VideoAds video(v.env, {kUnit});
    v.Run(40, [&] { video.Update(kFrame); });
    EXPECT_EQ(v.sdk.loads(), 2) << "at 0 and 20 s";
}

TEST(AdSlots, AVideoIsReadyFromItsLoadAndReportsItsOutcomeOnce) {
    Slots s;
    VideoAds video(s.env, {kUnit});
    std::vector<int> results;
    // Update returns -1 while there is no news, 1 for a watched video and 0 for one closed early.
    // Everything but -1 is collected, so an outcome reported twice would show up in the list.
    auto tick = [&] {
        if (int r = video.Update(kFrame); r != -1) results.push_back(r);
    };
    // The load takes 0.5 s, so the slot is ready after 0.6 s.
    s.Run(0.6, tick);
    ASSERT_EQ(video.Status_, ADS_STATUS::DONE);
    EXPECT_GT(video.CanLookVideoTime_, 0) << "loaded in the first second of play, still ready";
    s.Run(20, tick);  // past the reload clock of the first load
    video.Show();
    EXPECT_EQ(video.CanLookVideoTime_, -1);
    // It reloads while the first is on screen; the reward is not lost to that load.
    s.Run(2.5, tick);
    EXPECT_EQ(results, std::vector<int>{1});
    EXPECT_EQ(video.Status_, ADS_STATUS::DONE) << "the next one is loaded";
    video.Show();
    s.Run(0.5, tick);
    s.sdk.CloseShowing();
    s.Run(0.5, tick);
    EXPECT_EQ(results, (std::vector<int>{1, 0})) << "closed early reports failure once";
}

TEST(AdSlots, InterstitialCountsAsShownWhenItsProviderSaysNothing) {
    sdk::DemoNetworkConfig silent = Filling();
    // The provider shows the ad but does not report the opening, so the slot has to settle the
    // show by its own timer.
    silent.silentOpen = true;
    // With 30 s the ad cannot end within the 3 s watched below, so the result cannot come from its
    // close.
    silent.interstitialSeconds = 30;
    Slots s(silent);
    InterstitialAds inter(s.env, {kUnit});
    int frame = 0, resultFrame = -1, results = 0;
    s.Run(1, [&] { inter.Update(kFrame); });
    inter.Show();
    // Three seconds are 180 frames. The result is expected once, at frame 63 or 1.05 s, and the
    // remaining frames show that it is not repeated.
    s.Run(3, [&] {
        ++frame;
        if (inter.Update(kFrame) == 1) {
            ++results;
            if (resultFrame < 0) resultFrame = frame;
        }
    });
    EXPECT_EQ(results, 1);
    EXPECT_EQ(resultFrame, 63) << "by the 63rd frame after the show";
    // A provider that reports the opening settles it on the next frame instead.
    Slots loud;
    InterstitialAds open(loud.env, {kUnit});
    loud.Run(1, [&] { open.Update(kFrame); });
    // The opening is reported inside Show, which sets the timer to -1 before any frame has run;
    // the next Update then returns 1.
    open.Show();
    EXPECT_EQ(open.OpenTouchTime_, -1) << "disarmed by the opening";
    EXPECT_EQ(open.Update(kFrame), 1);
}

TEST(AdSlots, BannersShowOnlyWhileAskedAndTheMediationStandsInWithoutAnSdkBanner) {
    sdk::DemoNetworkConfig none = Filling();
    none.fail = true;
    Slots s(Filling());
    s.relay.Init("0a1b2c3d4");
    BannerMgr btm(s.env, {kUnit}, sdk::DemoAdSdk::BannerPos::Bottom, sdk::DemoAdSdk::BannerSize::Adaptive,
                  false);
    btm.AddRelay(s.env, {""}, false);
    // BeginLoad has not been called yet: the slot loads its banner ahead, but nothing goes on
    // screen until the banner is asked for.
    s.Run(1, [&] { btm.Update(kFrame); });
    EXPECT_EQ(btm.DirectAds_->Status_, ADS_STATUS::DONE) << "kept loaded while not asked for";
    EXPECT_FALSE(s.sdk.screen().bottom);
    btm.BeginLoad();
    s.Run(1, [&] { btm.Update(kFrame); });
    EXPECT_TRUE(s.sdk.screen().bottom);
    EXPECT_FALSE(s.relay.screen().bottom) << "the ad SDK banner is there";
    btm.HideAds();
    s.Run(0.2, [&] { btm.Update(kFrame); });
    EXPECT_FALSE(s.sdk.screen().bottom);

    // The ad SDK has no fill: the mediation banner shows instead.
    Slots f(none);
    f.relay.Init("0a1b2c3d4");
    BannerMgr fb(f.env, {kUnit}, sdk::DemoAdSdk::BannerPos::Bottom, sdk::DemoAdSdk::BannerSize::Adaptive,
                 true);
    // These 0.3 s let the mediation pass its 0.1 s start-up before its banner slot is added.
    f.Run(0.3, [&] { fb.Update(kFrame); });
    fb.AddRelay(f.env, {""}, true);
    fb.BeginLoad();
    f.Run(3, [&] { fb.Update(kFrame); });
    EXPECT_FALSE(f.sdk.screen().bottom);
    EXPECT_TRUE(f.relay.screen().bottom);
}

// ---- the ad layer in the running game ----

GameOptions AdOptions(std::vector<std::string> extra = {}) {
    GameOptions o;
    o.width = 640;
    o.height = 1136;
    // The demo lengths match those of Filling, for the ad SDK and the mediation alike, so times
    // carry over between the slot tests and the game tests.
    o.settings = {"ads.demoAlwaysFill=true",          "ads.demoLoadSeconds=0.5",
                  "ads.demoVideoSeconds=2",           "ads.demoInterstitialSeconds=3",
                  "ads.demoVideoCloseAfterSeconds=0", "ads.relayAlwaysFill=true",
                  "ads.relayLoadSeconds=0.5",         "ads.relayVideoSeconds=2",
                  "ads.relayInterstitialSeconds=3",   "ads.relayVideoCloseAfterSeconds=0"};
    // Extra settings go last, and tests rely on the later entry winning:
    // "ads.demoAlwaysFill=false" has to beat the true set above.
    for (auto& e : extra) o.settings.push_back(std::move(e));
    return o;
}

// A running game with the ad layer installed. Each completion adds its answer to `calls`, so
// comparing the list with {true} checks both the answer and that the completion ran just once.
struct AdGame {
    GameHarness h;
    VexUtilsAds* ads = nullptr;
    std::vector<bool> calls;

    // The default 1.5 s lets the providers start and finish their 0.5 s loads. Tests that watch
    // the start itself pass 0 and run the game on their own.
    explicit AdGame(std::vector<std::string> extra = {}, double settle = 1.5)
        : h(AdOptions(std::move(extra))) {
        // Installed before StartUp, so the ad layer is already in place when the game starts.
        // Install may return null when ads are switched off, which is why `ads` is a pointer.
        ads = VexUtilsAds::Install(h.game().app(), h.game().config());
        StartUp(h);
        // No window asks for banners of its own during these tests.
        if (UIRoot::inst())
            while (!UIRoot::inst()->Data().empty()) UIRoot::inst()->Forget(UIRoot::inst()->Data().back());
        h.Run(settle);
    }
    std::function<void(bool)> Recorder() {
        // The callback keeps a pointer to this AdGame, so the object must stay in place while a
        // completion is pending.
        return [this](bool ok) { calls.push_back(ok); };
    }
    AdOverlay& overlay() { return *ads->overlay(); }
    bool Has(MsgID id) {
        // A message that nobody answers gives null, which counts here as false.
        IMsgRst* r = Msg::Send(id);
        return r && r->B();
    }
    sdk::DesktopNative& native() { return *dynamic_cast<sdk::DesktopNative*>(h.app().native()); }
    int NativeCalls(const std::string& name) {
        int n = 0;
        for (const auto& c : native().calls()) n += c == name;
        return n;
    }
    // Adds up both providers, so a test can tell that an ad was shown without knowing which one
    // served it.
    int Shown() { return ads->adSdk().shown() + ads->mediation().shown(); }
};

TEST(AdStart, ConsentAnswersDecideWhetherTheProvidersStart) {
    struct Case {
        const char* consent;
        int isChild;
        bool started;
    };
    // IsChildAds_ is expected to be 2 for personalized ads, 1 for non-personalized ones and 0
    // while undecided. An unknown answer such as "MAYBE" is treated like no answer.
    for (const Case c : {Case{"PERSONALIZED", 2, true}, Case{"NON_PERSONALIZED", 1, true},
                         Case{"MAYBE", 0, false}, Case{"none", 0, false}}) {
        AdGame g({std::string("native.consent=") + c.consent}, 0);
        // 11.5 s has room for the questions at the start and about 5 s and 10 s later, hence 3
        // calls without a usable answer. An answer that starts the ads ends the repeats after 1.
        g.h.Run(11.5);
        EXPECT_EQ(g.ads->IsChildAds_, c.isChild) << c.consent;
        EXPECT_EQ(g.ads->isLinkAdsed, c.started) << c.consent;
        EXPECT_EQ(g.ads->adSdk().initialized(), c.started) << c.consent << ": no provider without consent";
        EXPECT_EQ(g.ads->mediation().initialized(), c.started) << c.consent;
        EXPECT_EQ(g.Has(MsgID::HasVideo), c.started) << c.consent;
        // Until an answer starts the ads, the question is asked again every 5 s.
        EXPECT_EQ(g.NativeCalls("VexUtils.AdsUtils.RequestConsentInfoUpdate"), c.started ? 1 : 3)
            << c.consent;
    }
}

TEST(AdStart, WithoutANetworkNothingIsAskedUntilItReturns) {
    AdGame g({"native.offline=true"}, 0);
    // Six seconds is longer than the 5 s between questions, so the count of 0 comes from the
    // missing network and not from a question that is not yet due.
    g.h.Run(6);
    EXPECT_EQ(g.NativeCalls("VexUtils.AdsUtils.RequestConsentInfoUpdate"), 0);
    EXPECT_FALSE(g.ads->isLinkAdsed);
    g.h.app().mutableDevice().internetReachable = true;
    g.h.Run(1.5);
    EXPECT_TRUE(g.ads->isLinkAdsed);
    EXPECT_TRUE(g.Has(MsgID::HasVideo));
}

TEST(AdStart, TheConsentDialogAsksOnceAndItsAnswerIsKept) {
    AdGame g({"native.consent=ask", "privacyUrl=https://example.org/privacy"}, 0);
    g.h.Run(1.0);
    ASSERT_TRUE(ConsentWnd::Exist());
    ConsentWnd* w = ConsentWnd::Instance();
    ASSERT_NE(w->NonPersonalizedBtn(), nullptr);
    EXPECT_TRUE(w->PrivacyBtn() && w->PrivacyBtn()->visible());
    // Long enough for the 5 s repeat to fall due while the dialog is open; the ads must still not
    // start without the player's choice.
    g.h.Run(6);  // the repeated question waits for the dialog
    EXPECT_FALSE(g.ads->isLinkAdsed);
    TapObject(g.h, w->NonPersonalizedBtn());
    g.h.Run(1.5);
    EXPECT_EQ(g.ads->IsChildAds_, 1);
    EXPECT_TRUE(g.ads->isLinkAdsed);
    g.h.Restart();
    // The pointer in `g` belongs to the run that has ended, so the ad layer of the new run is
    // taken from this second Install.
    auto* again = VexUtilsAds::Install(g.h.game().app(), g.h.game().config());
    StartUp(g.h);
    g.h.Run(1.0);
    EXPECT_FALSE(ConsentWnd::Exist()) << "answered once";
    EXPECT_EQ(again->IsChildAds_, 1);
}

TEST(AdMessages, RewardedAdWatchedToTheEndPaysOnce) {
    // Both rewarded kinds must behave alike. Only ShowVideo is also checked for its direct answer
    // to the sender; the other one is judged by its completion alone.
    for (MsgID id : {MsgID::ShowVideo, MsgID::ShowIntersVideo}) {
        AdGame g;
        ASSERT_NE(g.ads, nullptr);
        ASSERT_TRUE(g.Has(id == MsgID::ShowVideo ? MsgID::HasVideo : MsgID::HasInterstitialVideo));
        IMsgRst* r = Msg::Send(id, g.Recorder());
        if (id == MsgID::ShowVideo) {
            ASSERT_NE(r, nullptr);
            EXPECT_TRUE(r->B());
        }
        g.h.Frames(1);
        EXPECT_TRUE(g.overlay().fullVisible());
        EXPECT_TRUE(g.calls.empty()) << "nothing before the end";
        // One frame and 1.0 s are within the 2 s video, so nothing may be paid yet. The next 1.5 s
        // passes its end, and the 3 s after that would reveal a second completion.
        g.h.Run(1.0);
        EXPECT_TRUE(g.calls.empty());
        g.h.Run(1.5);
        EXPECT_EQ(g.calls, std::vector<bool>{true});
        EXPECT_EQ(AdsCtrl::OnlineShowVideoNum_, 1);
        EXPECT_FALSE(g.overlay().fullVisible());
        g.h.Run(3.0);
        EXPECT_EQ(g.calls.size(), 1u) << "the completion runs once";
    }
}

TEST(AdMessages, EveryEndOfAFullScreenAdRunsItsCompletionOnce) {
    struct Case {
        const char* name;
        MsgID id;
        std::vector<std::string> cfg;
        enum { Watch, CloseEarly, PauseDuring } how;
        bool expected;
    };
    // In these cases a loaded interstitial always answers true, even when it fails to show or is
    // closed at once, since its completion only lets the game go on. A rewarded ad answers true
    // only when it was watched to its end.
    const Case cases[] = {
        {"video watched", MsgID::ShowVideo, {}, Case::Watch, true},
        {"video closed early", MsgID::ShowVideo, {}, Case::CloseEarly, false},
        {"video fails to show", MsgID::ShowVideo, {"ads.demoFailShow=true"}, Case::Watch, false},
        {"video, app paused during it", MsgID::ShowVideo, {}, Case::PauseDuring, true},
        {"rewarded interstitial watched", MsgID::ShowIntersVideo, {}, Case::Watch, true},
        {"rewarded interstitial closed early", MsgID::ShowIntersVideo, {}, Case::CloseEarly, false},
        {"rewarded interstitial fails to show",
         MsgID::ShowIntersVideo,
         {"ads.demoFailShow=true"},
         Case::Watch,
         false},
        {"interstitial opened", MsgID::ShowInterstitial, {}, Case::Watch, true},
        {"interstitial closed at once", MsgID::ShowInterstitial, {}, Case::CloseEarly, true},
        {"interstitial fails to show", MsgID::ShowInterstitial, {"ads.demoFailShow=true"}, Case::Watch, true},
        {"interstitial that reports nothing",
         MsgID::ShowInterstitial,
         {"ads.demoSilentOpen=true"},
         Case::Watch,
         true},
        {"interstitial, app paused during it", MsgID::ShowInterstitial, {}, Case::PauseDuring, true},
    };
    for (const auto& c : cases) {
        AdGame g(c.cfg);
        Msg::Send(c.id, g.Recorder());
        g.h.Frames(1);
        if (c.how == Case::CloseEarly) {
            g.h.Run(0.3);
            ASSERT_TRUE(g.overlay().fullVisible()) << c.name;
            TapObject(g.h, g.overlay().closeBtn());
        } else if (c.how == Case::PauseDuring) {
            // Leaving pauses first and then drops the focus; coming back undoes this in reverse
            // order. The 20 s away are longer than any ad here, so an ad whose clock ran on would
            // be gone by the check.
            g.h.app().SetPaused(true);
            g.h.app().SetFocused(false);
            g.h.Run(20);
            EXPECT_TRUE(g.overlay().fullVisible()) << c.name << ": the ad waits for the return";
            g.h.app().SetFocused(true);
            g.h.app().SetPaused(false);
        }
        // Four seconds outlast the 2 s video and the 3 s interstitial, so an ad that nobody closes
        // has ended by itself.
        g.h.Run(4);
        EXPECT_EQ(g.calls, std::vector<bool>{c.expected}) << c.name;
        EXPECT_FALSE(g.overlay().fullVisible()) << c.name;
        // The count of watched videos goes up only for a rewarded ad that paid; an interstitial
        // leaves it at 0 although it answers true.
        EXPECT_EQ(AdsCtrl::OnlineShowVideoNum_, c.id != MsgID::ShowInterstitial && c.expected ? 1 : 0)
            << c.name;
    }
}

TEST(AdMessages, TheVideoLoadedEarlierIsShownFirstAndTheOtherStaysReady) {
    AdGame g;
    // The slots are reached directly, because which of two ready videos is picked cannot be told
    // from the messages alone.
    VideoAds& one = *g.ads->VideoAds1_->DirectAds_;
    VideoAds& two = *g.ads->VideoAds2_->DirectAds_;
    g.h.Run(20);  // past the reload clock of their first loads
    ASSERT_EQ(one.Status_, ADS_STATUS::DONE);
    ASSERT_EQ(two.Status_, ADS_STATUS::DONE);
    // As if the first finished loading at 55 s of play and the second at 40 s.
    one.CanLookVideoTime_ = 55;
    two.CanLookVideoTime_ = 40;
    Msg::Send(MsgID::ShowVideo, g.Recorder());
    EXPECT_EQ(two.CanLookVideoTime_, -1) << "the one loaded at 40 s is shown";
    EXPECT_EQ(one.CanLookVideoTime_, 55);
    // 0.2 s is less than the 0.5 s load, so the slot is caught while it is loading. Its reload
    // clock had run out before the show, so the load did not have to wait.
    g.h.Run(0.2);
    EXPECT_EQ(two.Status_, ADS_STATUS::LOAD) << "it reloads at once";
    EXPECT_EQ(one.CanLookVideoTime_, 55) << "the other stays ready";
    EXPECT_TRUE(g.Has(MsgID::HasVideo));
    g.h.Run(2.5);
    EXPECT_EQ(g.calls, std::vector<bool>{true});
}

TEST(AdMessages, ASkippedVideoGivesNothingAndTheNextRequestWorks) {
    AdGame g;
    // The coins are noted before the skipped video, to show that neither the coins nor the watched
    // count change without a reward.
    const int coins = MyData::CoinNum();
    Msg::Send(MsgID::ShowVideo, g.Recorder());
    g.h.Run(0.5);
    TapObject(g.h, g.overlay().closeBtn());
    g.h.Run(1.0);
    EXPECT_EQ(g.calls, std::vector<bool>{false});
    EXPECT_EQ(AdsCtrl::OnlineShowVideoNum_, 0);
    EXPECT_EQ(MyData::CoinNum(), coins);
    // A refused reward must leave no pending completion behind, or this request would be turned
    // down.
    Msg::Send(MsgID::ShowVideo, g.Recorder());
    g.h.Run(2.5);
    EXPECT_EQ(g.calls, (std::vector<bool>{false, true}));
    EXPECT_EQ(AdsCtrl::OnlineShowVideoNum_, 1);
}

TEST(AdMessages, TheMediationStandsInWhenTheAdSdkHasNoFill) {
    // The longer settling time covers the failed loads of the ad SDK as well as the start of the
    // mediation and its own 0.5 s load.
    AdGame g({"ads.demoAlwaysFill=false", "ads.demoFillRate=0"}, 3.0);
    EXPECT_EQ(g.ads->VideoAds1_->DirectAds_->Status_, ADS_STATUS::NONE);
    ASSERT_NE(g.ads->VideoAds1_->Relay_, nullptr) << "added once the mediation started";
    EXPECT_TRUE(g.Has(MsgID::HasVideo)) << "the mediation's video";
    EXPECT_FALSE(g.Has(MsgID::HasInterstitialVideo)) << "no mediation rewarded interstitial";
    Msg::Send(MsgID::ShowVideo, g.Recorder());
    g.h.Frames(1);
    EXPECT_TRUE(g.ads->mediation().showing());
    g.h.Run(2.5);
    EXPECT_EQ(g.calls, std::vector<bool>{true});
    Msg::ShowInterstitial(g.Recorder());
    // Two frames are enough although the interstitial lasts 3 s: its completion runs when it
    // opens, not when it ends.
    g.h.Frames(2);
    EXPECT_EQ(g.calls, (std::vector<bool>{true, true}));
    EXPECT_EQ(g.ads->mediation().shown(), 2);
    Msg::Send(MsgID::AdsPos, 4);
    g.h.Run(1.0);
    EXPECT_TRUE(g.overlay().bannerVisible(4)) << "the mediation's bottom banner";
    EXPECT_TRUE(g.ads->mediation().screen().bottom);
    // Told apart on screen by its accent.
    auto* fill = g.overlay().banner(4)->GetChildByPath("badge.fill");
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->color().g, 170);

    // Neither has anything: every request answers false at once.
    AdGame none(
        {"ads.demoAlwaysFill=false", "ads.demoFail=true", "ads.relayAlwaysFill=false", "ads.relayFail=true"},
        3.0);
    EXPECT_FALSE(none.Has(MsgID::HasVideo));
    Msg::Send(MsgID::ShowVideo, none.Recorder());
    Msg::Send(MsgID::ShowIntersVideo, none.Recorder());
    Msg::Send(MsgID::ShowInterstitial, none.Recorder());
    // Checked before any frame has run, so the three answers were given while the messages were
    // being sent.
    EXPECT_EQ(none.calls, (std::vector<bool>{false, false, false}));
    none.h.Frames(1);
    EXPECT_FALSE(none.overlay().fullVisible());
}

TEST(AdMessages, SecondShowWhileOneIsOnScreenIsRefused) {
    AdGame g;
    std::vector<bool> second;
    Msg::Send(MsgID::ShowVideo, g.Recorder());
    // Both requests are refused inside Send, with no frame in between, and they must not replace
    // the completion of the video that is already on screen.
    Msg::Send(MsgID::ShowVideo, [&](bool ok) { second.push_back(ok); });
    Msg::Send(MsgID::ShowInterstitial, [&](bool ok) { second.push_back(ok); });
    EXPECT_EQ(second, (std::vector<bool>{false, false}));
    EXPECT_TRUE(g.calls.empty());
    g.h.Run(2.5);
    EXPECT_EQ(g.calls, std::vector<bool>{true}) << "the first keeps its completion";
}

TEST(AdMessages, RemovedAdsSkipInterstitialsAndBannersButKeepRewardedAds) {
    AdGame g;
    Msg::Send(MsgID::AdsPos, 4);
    g.h.Run(0.5);
    ASSERT_TRUE(g.overlay().bannerVisible(4));
    PrefsCacheMgr::SetInt("REMOVE_ADS", 1, true);
    g.h.Frames(1);
    EXPECT_FALSE(g.overlay().bannerVisible(4)) << "gone at once, the mask unchanged";
    // Nothing is shown, yet the completion gets true at once, so game code that waits for the
    // interstitial goes on as usual.
    Msg::ShowInterstitial(g.Recorder());
    EXPECT_EQ(g.calls, std::vector<bool>{true});
    VexUtilsAds::OnShowInterstitial(nullptr);  // no completion: nothing at all
    g.h.Frames(1);
    EXPECT_FALSE(g.overlay().fullVisible());
    EXPECT_EQ(g.Shown(), 0);
    EXPECT_TRUE(g.Has(MsgID::HasVideo));
    EXPECT_TRUE(g.Has(MsgID::HasInterstitialVideo));
}

TEST(AdMessages, BannerMaskPlacesTheStripsAndAnUnchangedMaskDoesNothing) {
    // A fresh game starts without banners, and each step below starts from the state the step
    // before it left, so the order of the steps is part of the test.
    AdGame g;
    struct Step {
        int mask;
        bool top, big, bottom;
    };
    // The top banner has no unit id, so bit 1 shows nothing.
    const Step steps[] = {
        {4, false, false, true},   {255, false, false, true}, {6, false, true, true},
        {255, false, true, true},  {0, false, false, false},  {1, false, false, false},
        {-3, false, false, false}, {2, false, true, false},
    };
    for (const auto& s : steps) {
        Msg::Send(MsgID::AdsPos, s.mask);
        // 0.7 s is more than the 0.5 s load, so a banner that had to load first has time to
        // appear.
        g.h.Run(0.7);
        EXPECT_EQ(g.overlay().bannerVisible(1), s.top) << "mask " << s.mask;
        EXPECT_EQ(g.overlay().bannerVisible(2), s.big) << "mask " << s.mask;
        EXPECT_EQ(g.overlay().bannerVisible(4), s.bottom) << "mask " << s.mask;
    }
    // The same mask again sends no show: a banner hidden behind its back stays hidden.
    Msg::Send(MsgID::AdsPos, 4);
    g.h.Run(0.7);
    ASSERT_TRUE(g.overlay().bannerVisible(4));
    // Hidden at the slot and not by a message, so the remembered mask is still 4 and the next
    // message brings no change.
    g.ads->BtmAds_->HideAds();
    Msg::Send(MsgID::AdsPos, 4);
    g.h.Run(0.3);
    EXPECT_FALSE(g.overlay().bannerVisible(4));
    // The bottom strip sits at the bottom edge across the width.
    Msg::Send(MsgID::AdsPos, 6);
    Msg::Send(MsgID::AdsPos, 4);
    g.h.Run(0.3);
    auto* root = toolkit::GRoot::inst();
    auto* btm = g.overlay().banner(4);
    ASSERT_TRUE(btm && root);
    EXPECT_FLOAT_EQ(btm->y() + btm->height(), root->height());
    EXPECT_FLOAT_EQ(btm->width(), root->width());
}

TEST(AdMessages, BannersAskedForBeforeTheStartShowOnceLoaded) {
    AdGame g({"native.consent=none"}, 0);
    Msg::Send(MsgID::AdsPos, 4);
    g.h.Run(1.0);
    EXPECT_FALSE(g.overlay().bannerVisible(4));
    // Hands in the answer directly instead of waiting for the next question. The mask sent before
    // the start must have been remembered, since it is not sent again.
    VexUtilsAds::OkBack("PERSONALIZED");
    g.h.Run(1.0);
    EXPECT_TRUE(g.overlay().bannerVisible(4));
}

TEST(AdStart, TheAppOpenAdvertComesFromTheFourthLaunch) {
    // One harness serves all launches, so the stored launch count carries over from one Restart to
    // the next.
    GameHarness h(AdOptions());
    for (int launch = 1; launch <= 5; ++launch) {
        if (launch > 1) h.Restart();
        // Each run needs its own Install. The count of shown ads starts anew with it, which is why
        // launch 5 expects 1 and not 2.
        VexUtilsAds* ads = VexUtilsAds::Install(h.game().app(), h.game().config());
        StartUp(h);
        h.Run(1.5);
        auto* native = dynamic_cast<sdk::DesktopNative*>(h.app().native());
        EXPECT_EQ(native->adOpenEnabled(), launch >= 4) << "launch " << launch;
        EXPECT_EQ(ads->adSdk().shown(), launch >= 4 ? 1 : 0) << "launch " << launch;
        EXPECT_EQ(ads->overlay()->fullVisible(), launch >= 4) << "launch " << launch;
        if (launch == 5) {
            // It closes like an interstitial and leaves nothing pending.
            TapObject(h, ads->overlay()->closeBtn());
            h.Run(0.5);
            EXPECT_FALSE(ads->overlay()->fullVisible());
            EXPECT_FALSE(ads->HasPending());
        }
    }
    // Not for a player who bought the removal of ads.
    PrefsCacheMgr::SetInt("REMOVE_ADS", 1, true);
    h.Restart();
    VexUtilsAds* ads = VexUtilsAds::Install(h.game().app(), h.game().config());
    StartUp(h);
    h.Run(1.5);
    EXPECT_EQ(ads->adSdk().shown(), 0);
}

TEST(AdReturn, AnInterstitialGreetsAReturnAfterTenSecondsAwayOncePlayIsPastAMinute) {
    AdGame g;
    // Leaves the game for the given time and tells whether coming back brought a new ad. That ad
    // is closed, and one more second lets the next one load, so the following call starts with an
    // empty screen.
    auto away = [&](double seconds) {
        const int before = g.Shown();
        g.h.app().SetFocused(false);
        g.h.Run(seconds);
        g.h.app().SetFocused(true);
        g.h.Frames(2);
        const bool shown = g.Shown() > before;
        if (g.overlay().fullVisible()) TapObject(g.h, g.overlay().closeBtn());
        g.h.Run(1.0);
        return shown;
    };
    EXPECT_FALSE(away(12)) << "within the first minute of play";
    // Brings the play time past a minute; after that the time away alone decides, with 8 s too
    // short and 12 s long enough.
    g.h.Run(60);
    EXPECT_FALSE(away(8));
    EXPECT_TRUE(away(12));
    // Not while a rewarded video's completion is pending (the app paused while it plays).
    Msg::Send(MsgID::ShowVideo, g.Recorder());
    g.h.app().SetPaused(true);
    // Taken after the video was requested, so any growth past this number would be an interstitial
    // added on return.
    const int shown = g.Shown();
    g.h.app().SetFocused(false);
    g.h.Run(12);
    g.h.app().SetFocused(true);
    g.h.app().SetPaused(false);
    g.h.Frames(1);
    EXPECT_EQ(g.Shown(), shown);
    // The video stood still during the pause, so it still needs its 2 s before the completion can
    // run.
    g.h.Run(2.5);
    EXPECT_EQ(g.calls, std::vector<bool>{true});
    // Ads removed: nothing on return.
    PrefsCacheMgr::SetInt("REMOVE_ADS", 1, true);
    EXPECT_FALSE(away(12));
}

TEST(AdMessages, OverlayTakesTheTouchesOfWhatIsBelow) {
    AdGame g;
    auto below = std::make_shared<toolkit::GGraph>();
    below->DrawRect(640, 1136, {255, 0, 0, 255});
    int taps = 0;
    below->onClick.Add([&] { ++taps; });
    UIRoot::inst()->Root()->AddChild(below);
    // Proves first that a tap at this point reaches the shape; without that, an unchanged count
    // under the ad would say nothing.
    g.h.Tap(320, 700);
    g.h.Frames(1);
    ASSERT_EQ(taps, 1);
    for (MsgID id : {MsgID::ShowVideo, MsgID::ShowInterstitial}) {
        Msg::Send(id, g.Recorder());
        g.h.Frames(1);
        g.h.Tap(320, 700);
        g.h.Tap(40, 1100);
        g.h.Frames(1);
        EXPECT_EQ(taps, 1) << "no touch reaches the window under the ad";
        // The ad has to be closed before the next turn of the loop, as a show is refused while
        // another ad is on screen.
        TapObject(g.h, g.overlay().closeBtn());
        g.h.Run(0.5);
    }
    g.h.Tap(320, 700);
    g.h.Frames(1);
    EXPECT_EQ(taps, 2) << "touches reach the game again after the ad";
}

// With the ad layer switched off, Install returns null. A show request then gives a null answer
// and its completion is never run, so a sender has to look at the answer. HasVideo is still
// answered, with false.
TEST(AdMessages, WithoutTheAdComponentTheShowMessagesGoUnanswered) {
    GameHarness h(AdOptions({"ads.demoEnabled=false"}));
    EXPECT_EQ(VexUtilsAds::Install(h.game().app(), h.game().config()), nullptr);
    StartUp(h);
    int calls = 0;
    EXPECT_EQ(Msg::Send(MsgID::ShowVideo, [&](bool) { ++calls; }), nullptr);
    IMsgRst* has = Msg::Send(MsgID::HasVideo);
    ASSERT_NE(has, nullptr);
    EXPECT_FALSE(has->B());
    EXPECT_EQ(calls, 0);
}

// Renders the video overlay and the banners for a look by eye.
TEST(AdScreens, VideoOverlayAndBanner) {
    AdGame g;
    Msg::Send(MsgID::AdsPos, 4);
    g.h.Run(0.5);
    // The pictures go to the temporary directory and their paths are printed at the end, so that
    // someone can open them.
    const auto banner = (std::filesystem::temp_directory_path() / "pebblix_ad_banner.png").string();
    ASSERT_TRUE(g.h.app().renderer().SavePng(banner));
    Msg::Send(MsgID::ShowVideo, g.Recorder());
    g.h.Run(0.8);
    const auto video = (std::filesystem::temp_directory_path() / "pebblix_ad_video.png").string();
    ASSERT_TRUE(g.h.app().renderer().SavePng(video));
    // Only rules out an empty picture; what it shows is left to the eye.
    EXPECT_GT(std::filesystem::file_size(video), 5000u);
    Msg::Send(MsgID::AdsPos, 6);
    // Together with the 0.8 s before, this passes the 2 s video, so the overlay is gone when the
    // big banner is drawn.
    g.h.Run(2.0);
    const auto big = (std::filesystem::temp_directory_path() / "pebblix_ad_big.png").string();
    ASSERT_TRUE(g.h.app().renderer().SavePng(big));
    std::cout << "ads: " << banner << " " << video << " " << big << "\n";
}

}  // namespace
}  // namespace pebblix::test
