// The demo ad provider and the ad messages: loading, fill, rewarded videos watched or closed, the one
// pending completion, interstitials, banner masks and the overlay over the windows.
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
#include "platform/VexUtilsAds.h"
#include "sdk/DemoAds.h"
#include "toolkit/GGraph.h"
#include "toolkit/GRoot.h"
#include "ui/AdOverlay.h"
#include "ui/UIRoot.h"
#include "ui/UiTestUtil.h"

namespace pebblix::test {
namespace {

using Kind = sdk::DemoAds::Kind;
using State = sdk::DemoAds::State;

// ---- the provider on its own ----

TEST(DemoAds, LoadsAfterTheDelayAndFillsByConfig) {
    struct Case {
        const char* name;
        sdk::DemoAdsConfig cfg;
        double after;
        State expected;
    };
    sdk::DemoAdsConfig fill;
    fill.alwaysFill = true;
    fill.loadSeconds = 2;
    sdk::DemoAdsConfig never = fill;
    never.alwaysFill = false;
    never.fillRate = 0;
    sdk::DemoAdsConfig failing = fill;
    failing.fail = true;  // overrides always-fill
    sdk::DemoAdsConfig slow = fill;
    slow.slow = true;
    slow.slowLoadSeconds = 10;
    const Case cases[] = {
        {"before the delay", fill, 1.9, State::Loading},  {"after the delay", fill, 2.1, State::Ready},
        {"fill rate 0", never, 2.1, State::NotLoaded},    {"fail switch", failing, 2.1, State::NotLoaded},
        {"slow: still loading", slow, 5, State::Loading}, {"slow: done", slow, 10.1, State::Ready},
    };
    for (const auto& c : cases) {
        engine::Random rnd(7);
        sdk::DemoAds ads(c.cfg, &rnd);
        for (double t = 0; t < c.after; t += 0.05) ads.Tick(0.05);
        for (int k = 0; k < sdk::DemoAds::kKinds; ++k)
            EXPECT_EQ(ads.state(static_cast<Kind>(k)), c.expected) << c.name << " kind " << k;
    }
}

TEST(DemoAds, FillRateIsRoughlyHonouredAndRetriesAfterNoFill) {
    sdk::DemoAdsConfig cfg;
    cfg.fillRate = 0.5;
    cfg.loadSeconds = 0.1;
    cfg.retrySeconds = 0.1;
    engine::Random rnd(3);
    int filled = 0;
    for (int i = 0; i < 400; ++i) {
        sdk::DemoAds ads(cfg, &rnd);
        ads.Tick(0.01);  // starts loading
        ads.Tick(0.2);   // answers
        filled += ads.IsReady(Kind::Video);
    }
    EXPECT_GT(filled, 140);
    EXPECT_LT(filled, 260);

    // A load that did not fill tries again after the retry time.
    sdk::DemoAdsConfig none = cfg;
    none.fillRate = 0;
    sdk::DemoAds ads(none, &rnd);
    ads.Tick(0.01);
    ads.Tick(0.2);
    EXPECT_EQ(ads.state(Kind::Video), State::NotLoaded);
    none.fillRate = 1;
    ads.SetConfig(none);
    ads.Tick(0.15);
    EXPECT_EQ(ads.state(Kind::Video), State::Loading);
    ads.Tick(0.2);
    EXPECT_EQ(ads.state(Kind::Video), State::Ready);
}

TEST(DemoAds, BadSettingsFallBackToSaneValues) {
    sdk::DemoAdsConfig cfg;
    cfg.loadSeconds = -3;
    cfg.videoSeconds = std::numeric_limits<double>::quiet_NaN();
    cfg.fillRate = 7;
    sdk::DemoAds ads(cfg, nullptr);
    EXPECT_EQ(ads.config().loadSeconds, sdk::DemoAdsConfig{}.loadSeconds);
    EXPECT_EQ(ads.config().videoSeconds, sdk::DemoAdsConfig{}.videoSeconds);
    EXPECT_EQ(ads.config().fillRate, 1.0);
    // Bad frame times advance nothing: the load that starts never finishes on them.
    for (double dt : {-1.0, std::numeric_limits<double>::infinity(), std::nan("")}) ads.Tick(dt);
    EXPECT_EQ(ads.state(Kind::Video), State::Loading);
}

TEST(DemoAds, ShowEndsWatchedOrClosedAndReloads) {
    sdk::DemoAdsConfig cfg;
    cfg.alwaysFill = true;
    cfg.loadSeconds = 0.1;
    cfg.videoSeconds = 1;
    sdk::DemoAds ads(cfg, nullptr);
    std::vector<std::pair<Kind, bool>> ends;
    ads.SetFinished([&](Kind k, bool done) { ends.push_back({k, done}); });
    ads.Tick(0.01);
    ads.Tick(0.2);
    EXPECT_FALSE(ads.Show(Kind::BannerBottom)) << "banners are not full-screen ads";
    ASSERT_TRUE(ads.Show(Kind::Video));
    EXPECT_FALSE(ads.Show(Kind::Interstitial)) << "one ad on screen at a time";
    ads.Tick(0.5);
    EXPECT_NEAR(ads.remaining(), 0.5, 1e-9);
    ads.Tick(0.6);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], std::make_pair(Kind::Video, true));
    EXPECT_NE(ads.state(Kind::Video), State::Ready) << "the slot loads its next ad";
    ASSERT_TRUE(ads.Show(Kind::IntersVideo));
    ads.Close();
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[1], std::make_pair(Kind::IntersVideo, false));
    ASSERT_TRUE(ads.Show(Kind::Interstitial));
    ads.Close();
    EXPECT_EQ(ends.back(), std::make_pair(Kind::Interstitial, true));
}

// ---- the messages and the overlay in the running game ----

GameOptions AdOptions(std::vector<std::string> extra = {}) {
    GameOptions o;
    o.width = 640;
    o.height = 1136;
    o.settings = {"ads.demoAlwaysFill=true", "ads.demoLoadSeconds=0.5", "ads.demoVideoSeconds=2",
                  "ads.demoInterstitialSeconds=3", "ads.demoVideoCloseAfterSeconds=0"};
    for (auto& e : extra) o.settings.push_back(std::move(e));
    return o;
}

struct AdGame {
    GameHarness h;
    VexUtilsAds* ads = nullptr;
    std::vector<bool> calls;

    explicit AdGame(std::vector<std::string> extra = {}, double settle = 1.0)
        : h(AdOptions(std::move(extra))) {
        ads = VexUtilsAds::Install(h.game().app(), h.game().config());
        StartUp(h);
        // No window asks for banners of its own during these tests.
        if (UIRoot::inst())
            while (!UIRoot::inst()->Data().empty()) UIRoot::inst()->Forget(UIRoot::inst()->Data().back());
        h.Run(settle);
    }
    std::function<void(bool)> Recorder() {
        return [this](bool ok) { calls.push_back(ok); };
    }
    AdOverlay& overlay() { return *ads->overlay(); }
    bool Has(MsgID id) {
        IMsgRst* r = Msg::Send(id);
        return r && r->B();
    }
};

TEST(AdMessages, RewardedVideoWatchedToTheEndPaysOnce) {
    for (MsgID id : {MsgID::ShowVideo, MsgID::ShowIntersVideo}) {
        AdGame g;
        ASSERT_NE(g.ads, nullptr);
        ASSERT_TRUE(g.Has(id == MsgID::ShowVideo ? MsgID::HasVideo : MsgID::HasInterstitialVideo));
        const int bank = MyData::LookAdsNum_;
        IMsgRst* r = Msg::Send(id, g.Recorder());
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->B());
        g.h.Frames(1);
        EXPECT_TRUE(g.overlay().fullVisible());
        EXPECT_TRUE(g.calls.empty()) << "nothing before the end";
        g.h.Run(1.0);
        EXPECT_TRUE(g.calls.empty());
        g.h.Run(1.5);
        EXPECT_EQ(g.calls, std::vector<bool>{true});
        EXPECT_EQ(AdsCtrl::OnlineShowVideoNum_, 1);
        EXPECT_GE(MyData::LookAdsNum_, bank);
        EXPECT_FALSE(g.overlay().fullVisible());
        g.h.Run(3.0);
        EXPECT_EQ(g.calls.size(), 1u) << "the completion runs once";
    }
}

TEST(AdMessages, VideoClosedEarlyAnswersFalseWithoutReward) {
    AdGame g;
    Msg::Send(MsgID::ShowVideo, g.Recorder());
    g.h.Run(0.5);
    ASSERT_TRUE(g.overlay().fullVisible());
    auto* close = g.overlay().closeBtn();
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(close->visible());
    TapObject(g.h, close);
    g.h.Frames(2);
    EXPECT_EQ(g.calls, std::vector<bool>{false});
    EXPECT_EQ(AdsCtrl::OnlineShowVideoNum_, 0);
    EXPECT_FALSE(g.overlay().fullVisible());
    g.h.Run(3.0);
    EXPECT_EQ(g.calls.size(), 1u);
}

TEST(AdMessages, VideoCloseButtonWaitsForItsDelay) {
    AdGame g({"ads.demoVideoCloseAfterSeconds=1"});
    Msg::Send(MsgID::ShowVideo, g.Recorder());
    g.h.Run(0.3);
    ASSERT_NE(g.overlay().closeBtn(), nullptr);
    EXPECT_FALSE(g.overlay().closeBtn()->visible());
    g.h.Run(1.0);
    EXPECT_TRUE(g.overlay().closeBtn()->visible());
}

TEST(AdMessages, NothingLoadedAnswersFalseAtOnce) {
    for (const char* how : {"ads.demoFail=true", "ads.demoFillRate=0"}) {
        AdGame g({how, "ads.demoAlwaysFill=false"}, 3.0);
        EXPECT_FALSE(g.Has(MsgID::HasVideo)) << how;
        EXPECT_FALSE(g.Has(MsgID::HasInterstitialVideo)) << how;
        Msg::Send(MsgID::ShowVideo, g.Recorder());
        Msg::Send(MsgID::ShowIntersVideo, g.Recorder());
        Msg::Send(MsgID::ShowInterstitial, g.Recorder());
        EXPECT_EQ(g.calls, (std::vector<bool>{false, false, false})) << how;
        g.h.Frames(1);
        EXPECT_FALSE(g.overlay().fullVisible());
        EXPECT_EQ(AdsCtrl::OnlineShowVideoNum_, 0);
    }
}

TEST(AdMessages, LoadDelayComesFromTheConfig) {
    struct Case {
        double load, at;
        bool ready;
    };
    for (const Case c : {Case{2.0, 1.5, false}, Case{2.0, 2.5, true}, Case{0.5, 0.8, true}}) {
        AdGame g({"ads.demoLoadSeconds=" + std::to_string(c.load)}, 0);
        g.h.Run(c.at);
        EXPECT_EQ(g.Has(MsgID::HasVideo), c.ready) << c.load << " s load, asked at " << c.at;
        EXPECT_EQ(g.ads->Status(Kind::Video), c.ready ? ADS_STATUS::DONE : ADS_STATUS::LOAD);
    }
}

TEST(AdMessages, SecondShowWhileOneIsOnScreenIsRefused) {
    AdGame g;
    std::vector<bool> second;
    Msg::Send(MsgID::ShowVideo, g.Recorder());
    Msg::Send(MsgID::ShowVideo, [&](bool ok) { second.push_back(ok); });
    Msg::Send(MsgID::ShowInterstitial, [&](bool ok) { second.push_back(ok); });
    EXPECT_EQ(second, (std::vector<bool>{false, false}));
    EXPECT_TRUE(g.calls.empty());
    g.h.Run(2.5);
    EXPECT_EQ(g.calls, std::vector<bool>{true}) << "the first keeps its completion";
}

TEST(AdMessages, InterstitialShowsWithCloseAtOnceAndReportsWhenClosed) {
    AdGame g;
    IMsgRst* r = Msg::ShowInterstitial(g.Recorder());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->I(), 0);
    g.h.Frames(1);
    ASSERT_TRUE(g.overlay().fullVisible());
    ASSERT_TRUE(g.overlay().closeBtn()->visible());
    EXPECT_TRUE(g.calls.empty());
    TapObject(g.h, g.overlay().closeBtn());
    g.h.Frames(2);
    EXPECT_EQ(g.calls, std::vector<bool>{true});
    EXPECT_FALSE(g.overlay().fullVisible());
    EXPECT_EQ(AdsCtrl::OnlineShowVideoNum_, 0) << "interstitials are not counted";

    // Left alone, it closes itself at the end of its countdown.
    g.h.Run(1.0);
    Msg::ShowInterstitial(g.Recorder());
    g.h.Run(3.5);
    EXPECT_EQ(g.calls, (std::vector<bool>{true, true}));
}

TEST(AdMessages, RemovedAdsSkipInterstitialsAndBanners) {
    AdGame g;
    PrefsCacheMgr::SetInt("REMOVE_ADS", 1, true);
    Msg::ShowInterstitial(g.Recorder());
    EXPECT_EQ(g.calls, std::vector<bool>{true});
    g.h.Frames(1);
    EXPECT_FALSE(g.overlay().fullVisible());
    Msg::Send(MsgID::AdsPos, 4);
    g.h.Frames(2);
    EXPECT_FALSE(g.overlay().bannerVisible(4));
    EXPECT_TRUE(g.Has(MsgID::HasVideo)) << "rewarded videos stay";
}

TEST(AdMessages, BannerMaskPlacesTheStrips) {
    AdGame g;
    struct Step {
        int mask;
        bool top, big, bottom;
    };
    const Step steps[] = {
        {4, false, false, true},  {255, false, false, true}, {6, false, true, true},
        {255, false, true, true}, {0, false, false, false},  {1, true, false, false},
        {-3, true, false, false}, {0, false, false, false},
    };
    for (const auto& s : steps) {
        Msg::Send(MsgID::AdsPos, s.mask);
        g.h.Frames(2);
        EXPECT_EQ(g.overlay().bannerVisible(1), s.top) << "mask " << s.mask;
        EXPECT_EQ(g.overlay().bannerVisible(2), s.big) << "mask " << s.mask;
        EXPECT_EQ(g.overlay().bannerVisible(4), s.bottom) << "mask " << s.mask;
    }
    // The bottom strip sits at the bottom edge, the top one at the top.
    Msg::Send(MsgID::AdsPos, 5);
    g.h.Frames(2);
    auto* root = toolkit::GRoot::inst();
    auto* btm = g.overlay().banner(4);
    auto* top = g.overlay().banner(1);
    ASSERT_TRUE(btm && top && root);
    EXPECT_FLOAT_EQ(btm->y() + btm->height(), root->height());
    EXPECT_FLOAT_EQ(btm->width(), root->width());
    EXPECT_FLOAT_EQ(top->y(), 0);
}

TEST(AdMessages, BannersWaitForTheirLoad) {
    AdGame g({"ads.demoLoadSeconds=2"}, 0);
    Msg::Send(MsgID::AdsPos, 4);
    g.h.Run(1.0);
    EXPECT_FALSE(g.overlay().bannerVisible(4));
    g.h.Run(1.5);
    EXPECT_TRUE(g.overlay().bannerVisible(4));
}

TEST(AdMessages, OverlayTakesTheTouchesOfWhatIsBelow) {
    AdGame g;
    auto below = std::make_shared<toolkit::GGraph>();
    below->DrawRect(640, 1136, {255, 0, 0, 255});
    int taps = 0;
    below->onClick.Add([&] { ++taps; });
    UIRoot::inst()->Root()->AddChild(below);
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
        TapObject(g.h, g.overlay().closeBtn());
        g.h.Frames(2);
    }
    g.h.Tap(320, 700);
    g.h.Frames(1);
    EXPECT_EQ(taps, 2) << "touches reach the game again after the ad";
}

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

// Renders the video overlay and a banner for a look by eye.
TEST(AdScreens, VideoOverlayAndBanner) {
    AdGame g;
    Msg::Send(MsgID::AdsPos, 4);
    g.h.Frames(2);
    const auto banner = (std::filesystem::temp_directory_path() / "pebblix_ad_banner.png").string();
    ASSERT_TRUE(g.h.app().renderer().SavePng(banner));
    Msg::Send(MsgID::ShowVideo, g.Recorder());
    g.h.Run(0.8);
    const auto video = (std::filesystem::temp_directory_path() / "pebblix_ad_video.png").string();
    ASSERT_TRUE(g.h.app().renderer().SavePng(video));
    EXPECT_GT(std::filesystem::file_size(video), 5000u);
    Msg::Send(MsgID::AdsPos, 6);
    g.h.Run(2.0);
    const auto big = (std::filesystem::temp_directory_path() / "pebblix_ad_big.png").string();
    ASSERT_TRUE(g.h.app().renderer().SavePng(big));
    std::cout << "ads: " << banner << " " << video << " " << big << "\n";
}

}  // namespace
}  // namespace pebblix::test
