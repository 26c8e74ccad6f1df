// The start-up splash, coin flights and the localized setter on UI objects.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/AppParam.h"
#include "data/MutilLge.h"
#include "engine/log.h"
#include "toolkit/GButton.h"
#include "toolkit/Transition.h"
#include "toolkit/UIPackage.h"
#include "ui/LocalizedText.h"
#include "ui/UIRoot.h"
#include "ui/UIUtils.h"
#include "ui/UiTestUtil.h"

namespace pebblix::test {
namespace {

using toolkit::GObject;
using toolkit::GRoot;

// Looks at direct children of the root only; an object of that name deeper in the tree is not
// counted.
int CountOnRoot(std::string_view name) {
    int n = 0;
    for (const auto& c : GRoot::inst()->children()) n += c->name() == name;
    return n;
}

// Follows one splash from start-up to the hand-over, sampling just before and just after the end
// of its "show" transition.
TEST(Splash, PlaysShowThenHandsOverToTheMainWindow) {
    GameHarness h;
    int shown = 0;
    bool splashUpWhenShown = false;
    // Runs at the moment of the hand-over, the only point where it can be seen whether the splash
    // is still up underneath the main window.
    StartUp(h, [&] {
        ++shown;
        splashUpWhenShown = UIUtils::Splash() != nullptr;
    });
    toolkit::GComponent* splash = UIUtils::Splash();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->parent(), UIRoot::inst()->Root());
    EXPECT_EQ(splash->xy(), AppParam::offxy);
    EXPECT_FLOAT_EQ(splash->height(), static_cast<float>(AppParam::GUIBaseHeight()));
    toolkit::Transition* show = splash->GetTransition("show");
    ASSERT_NE(show, nullptr);
    EXPECT_TRUE(show->playing());
    // Long enough to read as a splash, short enough that a returning player is on the main window
    // within a second of launching.
    EXPECT_GE(show->totalDuration(), 0.3f);
    EXPECT_LE(show->totalDuration(), 0.6f);

    // With a transition of 0.5 s this runs 0.3 s, short of the end; the 0.4 s further down then
    // reaches 0.7 s, past it. The lower bound of 0.3 s on the duration also keeps this time
    // positive.
    h.Run(show->totalDuration() - 0.2);
    EXPECT_EQ(shown, 0) << "the main window waits for the end of the splash";
    EXPECT_NE(UIUtils::Splash(), nullptr);
    h.Run(0.4);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(splashUpWhenShown) << "no bare frame between the splash and the main window";
    EXPECT_EQ(UIUtils::Splash(), nullptr);
    // A further second would reveal a hand-over that repeats.
    h.Run(1.0);
    EXPECT_EQ(shown, 1);
}

TEST(Splash, WithoutAMainWindowItStaysAndSaysSoOnce) {
    int reports = 0;
    // Listens before the game exists and until after it is gone, so a report from start-up or
    // shutdown is counted too. The inner scope below ends the game before the count is checked.
    const int sub = engine::Log::Subscribe([&](const std::string& m, const std::string&, engine::LogType) {
        if (m.find("no main window") != std::string::npos) ++reports;
    });
    {
        GameHarness h;
        StartUp(h);
        h.Run(3.0);
        EXPECT_NE(UIUtils::Splash(), nullptr);
        EXPECT_TRUE(GRoot::inst()->touchable());
    }
    engine::Log::Unsubscribe(sub);
    EXPECT_EQ(reports, 1);
}

// Broken copies of the packages in front of the shipped ones.
GameOptions WithBrokenPackages(const TempDir& dir) {
    namespace fs = std::filesystem;
    fs::create_directories(dir.path() / "ui/Game");
    fs::create_directories(dir.path() / "ui/UtilsPkg");
    // This description is well formed and names both components, so the failure comes later, when
    // the splash is built. The stream is a temporary that closes at the end of the statement, so
    // the file is complete before the game reads it.
    std::ofstream(dir.path() / "ui/Game/package.xml")
        << "<package name=\"Game\"><component name=\"SplashWnd\"/>"
           "<component name=\"flycom\"/></package>";
    // Cut off in the middle of a tag, so the component cannot be parsed although the package lists
    // it.
    std::ofstream(dir.path() / "ui/Game/SplashWnd.xml") << "<component name=\"SplashWnd\"><image";
    // Parses as XML but declares no component, so windows of this package find nothing to build.
    std::ofstream(dir.path() / "ui/UtilsPkg/package.xml") << "<package name=\"UtilsPkg\"><oops/></package>";
    GameOptions o;
    o.assetRoots = Game::DefaultAssetRoots();
    // Roots are searched in order, so the broken copies must come first; the shipped roots stay
    // behind them for the other assets.
    o.assetRoots.insert(o.assetRoots.begin(), dir.str());
    return o;
}

TEST(Splash, BrokenPackagesLeaveTheGameRunning) {
    // Declared before the harness, so it is destroyed after it and the directory outlasts the game
    // that reads from it.
    TempDir dir;
    GameHarness h(WithBrokenPackages(dir));
    int shown = 0;
    StartUp(h, [&] { ++shown; });
    // Checked with no further frames: without a splash the hand-over has already happened when
    // StartUp returns.
    EXPECT_EQ(shown, 1) << "no splash to wait for";
    EXPECT_EQ(UIUtils::Splash(), nullptr);

    // A window whose component is missing exists without one and closes cleanly.
    TestPauseWnd* w = TestPauseWnd::Instance();
    EXPECT_EQ(w->Wnd(), nullptr);
    w->Show();
    // There is no component to play a closing motion on, so the window has to be gone at once,
    // with no frames run.
    w->Close();
    EXPECT_FALSE(TestPauseWnd::Exist());
    TestPopup p;
    p.Open();
    // Open without a component leaves the window not existing, and the Close that follows must
    // cope with that.
    EXPECT_FALSE(p.Exist());
    p.Close();
    // The coin still arrives without its picture.
    auto host = std::make_shared<toolkit::GComponent>();
    // The host has to be on the root, as a target that is off it gets its call-back at once
    // instead of a flight.
    UIRoot::inst()->Root()->AddChild(host);
    int landed = 0;
    UIUtils::ShowCoin([&] { ++landed; }, {0, 0}, {10, 10}, host.get());
    h.Run(1.6);
    EXPECT_EQ(landed, 1);
    EXPECT_TRUE(GRoot::inst()->touchable());
}

// Covers a null target, a disposed one and one that was not added to the root. In these cases the
// call-back runs inside ShowCoin, so no frames are run before the checks.
TEST(CoinFlight, IntoAWindowThatIsGoneCallsBackAndLeavesTheUiTouchable) {
    GameHarness h;
    StartUp(h);
    int calls = 0;
    UIUtils::ShowCoin([&] { ++calls; }, {100, 100}, {50, 50}, nullptr);
    EXPECT_EQ(calls, 1);

    auto closed = toolkit::UIPackage::CreateObject("UtilsPkg", "PopupWnd");
    ASSERT_TRUE(closed);
    UIRoot::inst()->Root()->AddChild(closed);
    closed->Dispose();
    UIUtils::ShowCoin([&] { ++calls; }, {100, 100}, closed->asCom());
    auto offStage = toolkit::UIPackage::CreateObject("UtilsPkg", "PopupWnd");
    UIUtils::ShowCoin([&] { ++calls; }, {100, 100}, offStage->asCom());
    UIUtils::ShowCoin(nullptr, {100, 100}, {50, 50}, nullptr);  // no call-back at all
    // Four calls but three call-backs, as the last one was given none.
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(GRoot::inst()->touchable());
    // The lock count is checked besides the touchable flag, because a lock left behind would show
    // up later, when another lock is released.
    EXPECT_EQ(UIUtils::TouchLockCount(), 0);
    EXPECT_EQ(CountOnRoot("flycom"), 0);
}

// Two flights overlap: the first starts at 0 s, the second at 0.7 s. At about 1.5 s only the first
// has landed, at about 2.3 s both have, and only then may the root take taps again.
TEST(CoinFlight, BlocksTapsUntilTheLastCoinLands) {
    GameHarness h;
    StartUp(h);
    TestPopup w;
    w.Open();
    h.Run(0.6);
    int landed = 0;
    // Taken before the flights and compared at the end with the middle of the coin button's icon.
    const engine::Vec2 to = UIUtils::Pos(w.Wnd());
    UIUtils::ShowCoin([&] { ++landed; }, {320, 600}, to, w.Wnd());
    EXPECT_EQ(CountOnRoot("flycom"), 1);
    EXPECT_FALSE(GRoot::inst()->touchable());
    h.Run(0.7);
    UIUtils::ShowCoin([&] { ++landed; }, {320, 600}, w.Wnd());  // lands on the same counter
    // A tap during the flights reaches nothing.
    TapObject(h, w.Wnd()->GetChildByPath("_BtmPanel._CloseBtn"));
    EXPECT_FALSE(w.closing());
    h.Run(0.8);
    EXPECT_EQ(landed, 1);
    EXPECT_FALSE(GRoot::inst()->touchable()) << "the second coin still flies";
    h.Run(0.8);
    EXPECT_EQ(landed, 2);
    EXPECT_TRUE(GRoot::inst()->touchable());
    EXPECT_EQ(CountOnRoot("flycom"), 0);
    // The coin button's picture is the target.
    GObject* icon = w.Wnd()->GetChildByPath("_CoinBtn.icon");
    ASSERT_NE(icon, nullptr);
    // Worked out here from the icon itself, so that Pos is checked against a second calculation.
    const engine::Vec2 centre = icon->TransformPoint({icon->width() / 2, icon->height() / 2}, nullptr);
    EXPECT_NEAR(to.x, centre.x, 0.01);
    EXPECT_NEAR(to.y, centre.y, 0.01);
}

// Goes through the order in which Pos looks for a target: the resolver of "GameOverWnd", then that
// of "MainWnd", then the coin button of the window passed in.
TEST(CoinFlight, KnownCounterIsPreferredToTheWindowsOwn) {
    GameHarness h;
    StartUp(h);
    TestPopup w;
    w.Open();
    UIUtils::SetGoldPos("MainWnd", [](toolkit::GComponent*) { return std::optional<engine::Vec2>({7, 9}); });
    EXPECT_EQ(UIUtils::Pos(w.Wnd()), engine::Vec2(7, 9));
    UIUtils::SetGoldPos("GameOverWnd", [](toolkit::GComponent*) {
        return std::optional<engine::Vec2>({1, 2});
    });
    EXPECT_EQ(UIUtils::Pos(w.Wnd()), engine::Vec2(1, 2)) << "the result window comes first";
    // A null resolver removes the entry, so "MainWnd" is asked again.
    UIUtils::SetGoldPos("GameOverWnd", nullptr);
    // A resolver that is present but returns an empty optional means there is no position to give,
    // and the search goes on.
    UIUtils::SetGoldPos("MainWnd", [](toolkit::GComponent*) { return std::optional<engine::Vec2>(); });
    // The middle is written out as (35, 35), so this holds only while the icon is 70 x 70.
    EXPECT_EQ(UIUtils::Pos(w.Wnd()),
              w.Wnd()->GetChildByPath("_CoinBtn.icon")->TransformPoint({35, 35}, nullptr))
        << "no such window open: the coin button of the window itself";
    // Removed so that this test's resolver cannot answer in a later test.
    UIUtils::SetGoldPos("MainWnd", nullptr);
}

TEST(LocalizedText, LabelKeysBecomeTextsOnAnyUiObject) {
    GameHarness h;
    StartUp(h);
    auto btn = toolkit::UIPackage::CreateObject("UtilsPkg", "GreenBtn");
    ASSERT_TRUE(btn);
    SetMText(btn.get(), "LABEL_CLAIM");
    EXPECT_EQ(btn->text(), MutilLge::GetValue("LABEL_CLAIM"));
    // Two empty strings would satisfy the comparison above, so the text itself is checked as well.
    EXPECT_FALSE(btn->text().empty());
    SetMText(btn.get(), "");
    EXPECT_EQ(btn->text(), "");
    MTextFormat(btn.get(), "LABEL_CLAIM_X", 250);
    // Looks only for the number, as the words around it depend on the language.
    EXPECT_NE(btn->text().find("250"), std::string::npos) << btn->text();
    SetMText(nullptr, "LABEL_CLAIM");  // nothing to write into
}

}  // namespace
}  // namespace pebblix::test
