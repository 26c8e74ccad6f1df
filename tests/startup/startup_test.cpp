/*
 * Boots the game through GameHarness and checks what start-up leaves behind: screen geometry,
 * managers and their message order, timed windows, music, the player record and the stored
 * language. Most cases step frames with FramesUntilInit first, because the managers and the
 * AppParam statics are read once MainScript reports itself initialized. Cases about persistence
 * either restart one harness or open several on a shared data directory. Statics outlive a test,
 * so cases that hang callbacks or switches on them put them back at the end. The frame-rate, day
 * and layer cases run without a game.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "blocks/Els1010.h"
#include "core/AppParam.h"
#include "core/CommonUtils.h"
#include "core/FrameCtrl.h"
#include "core/MainScript.h"
#include "core/MessageCenter.h"
#include "core/Msg.h"
#include "core/ShaderUtils.h"
#include "data/MyData.h"
#include "harness/GameHarness.h"
#include "link/catalogue/ImgMgr.h"
#include "link/catalogue/LevelMgr.h"
#include "meta/PauseMgr.h"
#include "meta/PhbMrg.h"
#include "meta/ShopMgr.h"
#include "meta/StopMgr.h"
#include "platform/AdsCtrl.h"
#include "platform/AnalyseMgr.h"
#include "platform/LogMgr.h"
#include "platform/SDKUtils.h"
#include "sdk/DesktopNative.h"
#include "ui/BeizerMgr.h"
#include "ui/SoundMgr.h"
#include "ui/UIPkgMgr.h"
#include "ui/UIRoot.h"

namespace pebblix {
namespace {

using test::GameHarness;

// The default 640 is the width that ContentScale is measured against in the full HD case below, so
// height expectations at this size need no scaling.
GameOptions WithSettings(std::vector<std::string> settings, int w = 640, int h = 1136) {
    GameOptions o;
    o.settings = std::move(settings);
    o.width = w;
    o.height = h;
    return o;
}

// Frames until the start-up has run (or `maxFrames` pass).
int FramesUntilInit(GameHarness& h, int maxFrames = 60) {
    // Counting from 1 makes the result the number of frames stepped. The limit of 6 used by the
    // callers is 0.1 s at sixty frames a second.
    for (int i = 1; i <= maxFrames; ++i) {
        h.Frames(1);
        // inst() can still be null in the first frames, so it is tested before initialized().
        if (MainScript::inst() && MainScript::inst()->initialized()) return i;
    }
    return -1;
}

TEST(StartupHandshake, NativeAnswerDecidesTheGeometry) {
    // An answer after 0.03 s falls within the first few frames, well ahead of the 0.1 s fallback.
    GameHarness h(WithSettings({"native.notchHeight=84", "native.notchAnswerDelay=0.03"}));
    const int frames = FramesUntilInit(h);
    // This has to be an assertion ahead of the upper bound: the -1 of a start-up that did not
    // finish would also be less than 6.
    ASSERT_GT(frames, 0);
    EXPECT_LT(frames, 6) << "the answer should beat the 0.1 s fallback";
    EXPECT_EQ(AppParam::FitHeight, 84);
    EXPECT_EQ(AppParam::ScreenWidth, 640);
    // The notch is taken off the usable height: 1136 - 84 = 1052. The width is untouched.
    EXPECT_EQ(AppParam::ScreenHeight, 1136 - 84);
    // The fallback firing later changes nothing.
    h.Run(0.5);
    EXPECT_EQ(AppParam::FitHeight, 84);
}

// The name becomes the suffix of the generated test name, so it may hold only letters, digits and
// underscores, and must be unique in the suite.
struct FallbackCase {
    const char* name;
    std::vector<std::string> settings;
};

class StartupFallback : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(StartupFallback, GivesZeroNotch) {
    GameHarness h(WithSettings(GetParam().settings));
    const int frames = FramesUntilInit(h);
    ASSERT_GT(frames, 0);
    EXPECT_GE(frames, 6) << "started before the 0.1 s fallback";
    EXPECT_EQ(AppParam::FitHeight, 0);
    EXPECT_EQ(AppParam::ScreenHeight, 1136);
    h.Run(0.5);  // a late answer arrives and is ignored
    EXPECT_EQ(AppParam::FitHeight, 0);
}

// Three ways to end up on the fallback: no answer at all, an early answer with two fields instead
// of three, and a good answer at 0.25 s. The last comes after the 0.1 s fallback but inside the
// extra 0.5 s the test runs, so it proves that a late 84 does not replace the 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupFallback,
    ::testing::Values(FallbackCase{"NoAnswer", {"native.notchAnswerDelay=-1"}},
                      FallbackCase{"TwoFields",
                                   {"native.notchAnswer=\"1|84\"", "native.notchAnswerDelay=0.02"}},
                      FallbackCase{"LateAnswer", {"native.notchHeight=84", "native.notchAnswerDelay=0.25"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartupHandshake, UnparsableHeightCountsAsZero) {
    GameHarness h(WithSettings({"native.notchAnswer=\"1|0|tall\"", "native.notchAnswerDelay=0.02"}));
    const int frames = FramesUntilInit(h);
    ASSERT_GT(frames, 0);
    EXPECT_LT(frames, 6) << "a three-field answer decides even when its height does not parse";
    EXPECT_EQ(AppParam::FitHeight, 0);
}

TEST(StartupGeometry, OffxyOnAFullHdScreen) {
    GameHarness h(WithSettings({}, 1080, 1920));
    ASSERT_GT(FramesUntilInit(h), 0);
    const float s = AppParam::ContentScale;
    EXPECT_FLOAT_EQ(s, 1080.0f / 640.0f);
    // The scaled size is cut to a whole number before it is halved. With s = 1.6875 the width
    // gives 640 and 320, while the height gives 1137.78, then 1137, then 568.5.
    EXPECT_FLOAT_EQ(AppParam::offxy.x, static_cast<int>(1080 / s) * 0.5f);
    EXPECT_FLOAT_EQ(AppParam::offxy.y, static_cast<int>(1920 / s) * 0.5f);
}

TEST(StartupManagers, CreatedAndRegisteredInOrder) {
    GameHarness h;
    ASSERT_GT(FramesUntilInit(h), 0);
    MgrCtrl& ctrl = *MainScript::inst()->Root_->MgrCtrl_;
    const auto& m = ctrl.FirstData();
    // An assertion, because the loop below indexes m by the length of the expected list.
    ASSERT_EQ(m.size(), 14u);
    const std::vector<const std::type_info*> order = {&typeid(MessageCenter),
                                                      &typeid(UIRoot),
                                                      &typeid(UIPkgMgr),
                                                      &typeid(AdsCtrl),
                                                      &typeid(Moonpail::ShaderUtils),
                                                      &typeid(AnalyseMgr),
                                                      &typeid(VexCommon::LogMgr),
                                                      &typeid(StopMgr),
                                                      &typeid(BeizerMgr),
                                                      &typeid(Moonpail::ShopMgr),
                                                      &typeid(Moonpail::PauseMgr),
                                                      &typeid(SoundMgr),
                                                      &typeid(PhbMrg),
                                                      &typeid(Els1010)};
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(typeid(*m[i]), *order[i]) << "manager " << i;

    // The bus asks the messagers in registration order, the controller last.
    const auto& msgr = MessageCenter::Inst()->Msgr_;
    // The same order as the manager list without MessageCenter, UIPkgMgr and ShaderUtils, and with
    // MgrCtrl added at the end: 14 - 3 + 1 = 12 entries.
    const std::vector<const std::type_info*> bus = {
        &typeid(UIRoot),   &typeid(AdsCtrl),   &typeid(AnalyseMgr),        &typeid(VexCommon::LogMgr),
        &typeid(StopMgr),  &typeid(BeizerMgr), &typeid(Moonpail::ShopMgr), &typeid(Moonpail::PauseMgr),
        &typeid(SoundMgr), &typeid(PhbMrg),    &typeid(Els1010),           &typeid(MgrCtrl)};
    ASSERT_EQ(msgr.size(), bus.size());
    for (size_t i = 0; i < bus.size(); ++i) EXPECT_EQ(typeid(*msgr[i]), *bus[i]) << "messager " << i;

    // InitMgrCtrl creates the (empty) second list and answers 1.
    EXPECT_EQ(ctrl.Data(), nullptr);
    IMsgRst* r = Msg::Send(MsgID::InitMgrCtrl);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->I(), 1);
    ASSERT_NE(ctrl.Data(), nullptr);
    EXPECT_TRUE(ctrl.Data()->empty());
}

TEST(StartupManagers, TickRecyclesResultsEveryFrame) {
    GameHarness h;
    ASSERT_GT(FramesUntilInit(h), 0);
    // The pointer is kept across frames on purpose. Results are pooled, so after a tick it reads a
    // reset object; a caller has to take its values out before the frame ends.
    IMsgRst* r = Msg::Send(MsgID::InitMgrCtrl);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->I(), 1);
    h.Frames(2);  // at least one 16 ms manager tick
    EXPECT_EQ(r->I(), 0) << "the result should be back in its pool after the manager tick";
}

TEST(StartupTimedWindows, FrameTimeTruncatedToMilliseconds) {
    GameHarness h;
    ASSERT_GT(FramesUntilInit(h), 0);
    std::vector<std::pair<std::string, int>> calls;
    bool levelAlive = false;
    // Each entry has a name, a predicate that tells whether the window is alive, and the update to
    // call with the frame time in whole milliseconds.
    MainScript::SetTimedWindow(
        "MainWnd", [] { return true; },
        [&](int t1, float t2) {
            calls.push_back({"MainWnd", t1});
            EXPECT_EQ(t2, 0.0f);
        });
    MainScript::SetTimedWindow(
        "LevelWnd", [&] { return levelAlive; },
        [&](int t1, float) {
            calls.push_back({"LevelWnd", t1});
        });
    // Steps the app directly to choose the exact frame length: 33.7 ms must arrive as 33, not
    // rounded to 34. LevelWnd is not alive yet, so a single call is recorded.
    h.app().Step(0.0337);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::pair<std::string, int>{"MainWnd", 33}));
    levelAlive = true;
    h.app().Step(0.0161);
    // One call from the first step plus two from this one, with MainWnd served before LevelWnd.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].first, "MainWnd");
    EXPECT_EQ(calls[2], (std::pair<std::string, int>{"LevelWnd", 16}));
    // The registrations are static and their lambdas refer to locals of this test, so they are
    // cleared before those locals go out of scope.
    for (const char* n : {"MainWnd", "LevelWnd"}) MainScript::SetTimedWindow(n, nullptr, nullptr);
}

TEST(StartupAppOpen, EnabledFromTheFourthLaunch) {
    test::TempDir dir;
    GameOptions o;
    o.dataDir = dir.str();
    std::vector<bool> enabled;
    for (int launch = 1; launch <= 4; ++launch) {
        // Each pass builds and destroys a whole game on the shared directory, so the launch
        // counter is read back from disk as it would be after a real restart.
        GameHarness h(o);
        ASSERT_GT(FramesUntilInit(h), 0);
        enabled.push_back(h.game().native()->adOpenEnabled());
        EXPECT_EQ(h.app().store().GetInt("OpenScreenNum"), launch);
    }
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, true}));
}

TEST(FrameCtrlTest, DropsTo30AfterFiftySecondsWithoutTouch) {
    FrameCtrl fc;
    EXPECT_EQ(fc.Step(0.02f, true), 60);  // a touch arms 50 s
    int rate = 0;
    // 2499 steps of 0.02 s stay just under the limit. The next step of 0.04 s brings the total to
    // 50.02 s, clear of the exact boundary where float rounding would decide.
    for (int i = 0; i < 2499; ++i) rate = fc.Step(0.02f, false);  // 49.98 s
    EXPECT_EQ(rate, 60);
    rate = fc.Step(0.04f, false);
    EXPECT_EQ(rate, 30);
    EXPECT_EQ(fc.Step(0.02f, true), 60);
    // With this static switch off, even an expired touch timer keeps 60. It is shared by all
    // FrameCtrl objects, hence the reset below.
    FrameCtrl::Can30Rate_ = false;
    FrameCtrl idle;
    idle.TouchTime_ = -1;
    EXPECT_EQ(idle.Step(0.02f, false), 60);
    FrameCtrl::Can30Rate_ = true;
}

TEST(TimeUtilsTest, DayAtUtcPlusEight) {
    // 2026-12-23 15:59:59.999 UTC is still the 23rd in UTC+8 … one millisecond later it is the 24th.
    const double base = 1797984000000.0;  // 2026-12-23 00:00:00 UTC
    EXPECT_EQ(Moonpail::TimeUtils::GetToDay(base + 15 * 3600e3 + 3599999), "2026-12-23");
    EXPECT_EQ(Moonpail::TimeUtils::GetToDay(base + 16 * 3600e3), "2026-12-24");
    // Zero is an ordinary time here, 08:00 on that day in UTC+8, and not a marker for a missing
    // date.
    EXPECT_EQ(Moonpail::TimeUtils::GetToDay(0), "1970-01-01");
}

TEST(CommonUtilsTest, SetLayerReachesEveryDescendant) {
    engine::Scene scene;
    auto& root = scene.CreateObject("root");
    auto& a = scene.CreateObject("a");
    auto& b = scene.CreateObject("b");
    // A chain root, a, b: b is a grandchild, so setting direct children alone would leave it on
    // its old layer.
    a.SetParent(&root);
    b.SetParent(&a);
    CommonUtils::SetLayer(root, AppParam::TopLayer);
    EXPECT_EQ(root.layer(), 4);
    EXPECT_EQ(a.layer(), 4);
    EXPECT_EQ(b.layer(), 4);
}

}  // namespace
}  // namespace pebblix

namespace pebblix {
namespace {

TEST(StartupMusic, BackgroundTuneLoopsAtTheStoredVolume) {
    test::GameHarness h;
    ASSERT_GT(FramesUntilInit(h), 0);
    engine::AudioSource* src = MainScript::inst()->Source_;
    ASSERT_NE(src, nullptr);
    EXPECT_NE(src->clip(), 0u) << "the Sound table's background clip should be loaded";
    EXPECT_TRUE(src->isPlaying());
    EXPECT_TRUE(src->loop());
    EXPECT_FLOAT_EQ(src->volume(), 0.4f) << "default music volume 40";
}

}  // namespace
}  // namespace pebblix

namespace pebblix {
namespace {

TEST(StartupData, PlayerRecordAndCatalogueAreLoaded) {
    test::GameHarness h;
    ASSERT_GT(FramesUntilInit(h), 0);
    EXPECT_EQ(MyData::CoinNum(), 100) << "a first start gives 100 coins";
    ASSERT_NE(LevelMgr::inst(), nullptr);
    EXPECT_GE(LevelMgr::inst()->Max(), 1500);
    EXPECT_EQ(ImgMgr::MaxLv(), 1);
    // A value other than the starting 100, so a record recreated on restart cannot pass for a
    // saved one.
    MyData::SetCoinNum(345);
    h.Run(1.5);  // past the cache's one-second flush
    h.Restart();
    ASSERT_GT(FramesUntilInit(h), 0);
    EXPECT_EQ(MyData::CoinNum(), 345) << "coins survive a restart";
}

}  // namespace
}  // namespace pebblix

namespace pebblix {
namespace {

TEST(StartupLanguage, LangOptionPicksAndKeepsTheLanguage) {
    test::TempDir dir;
    GameOptions o;
    o.dataDir = dir.str();
    o.lang = "Arabic";
    {
        test::GameHarness h(o);
        ASSERT_GT(FramesUntilInit(h), 0);
        EXPECT_EQ(AppParam::Lge(), "Arabic");
        // Gives the stored choice time to be flushed before this game is destroyed.
        h.Run(1.5);
    }
    // Without the option, the second game can learn about Arabic only from the data directory. The
    // language is readable right after construction, with no frames run.
    o.lang.clear();
    test::GameHarness again(o);
    EXPECT_EQ(AppParam::Lge(), "Arabic") << "the choice is stored";
    AppParam::SetLge("Klingon");
    EXPECT_EQ(AppParam::Lge(), "Arabic") << "an unknown code changes nothing";
}

}  // namespace
}  // namespace pebblix
