// The native bridge: the badge, the language fallback, the iOS variant and what the desktop's native
// part really does for each call (clipboard, e-mail, store page, device id, country, brightness,
// vibration, the analytics registration).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/MessagerBase.h"
#include "core/Msg.h"
#include "data/Localization.h"
#include "data/PrefsCacheMgr.h"
#include "data/TaskMgr.h"
#include "engine/app.h"
#include "engine/log.h"
#include "platform/SDKUtils.h"
#include "platform/VexUtilsAds.h"
#include "sdk/DesktopNative.h"
#include "ui/ConsentWnd.h"
#include "ui/UiTestUtil.h"

namespace pebblix::test {
namespace {

// Stands for the task side on the bus.
struct BridgeGame {
    GameHarness h;
    // Starts the game and runs it for 0.2 s, so a test body begins with the bridge and the native
    // part already in place.
    explicit BridgeGame(std::vector<std::string> settings = {}) : h(Options(std::move(settings))) {
        StartUp(h);
        h.Run(0.2);
    }
    static GameOptions Options(std::vector<std::string> settings) {
        GameOptions o;
        // This entry has to stay first: LosingFocusBadgesTheTasksWaiting erases the first setting
        // to get the ad component back. Settings from a test are appended behind it.
        o.settings = {"ads.demoEnabled=false"};
        for (auto& s : settings) o.settings.push_back(std::move(s));
        return o;
    }
    // Dereferences the cast directly, so it is only for games whose native part is a
    // DesktopNative. The cast in android() may give null, for example with the iOS variant, and
    // has to be checked.
    sdk::DesktopNative& native() { return *dynamic_cast<sdk::DesktopNative*>(h.app().native()); }
    AndroidUtils* android() { return dynamic_cast<AndroidUtils*>(SDKUtils::inst()); }
    // Counts exact matches in the native part's call log, where each comparison adds 0 or 1. The
    // log covers the whole life of the game, start-up included.
    int Calls(const std::string& name) {
        int n = 0;
        for (const auto& c : native().calls()) n += c == name;
        return n;
    }
};

TEST(Bridge, TheBadgeIsSentFromApi24AndAnUnchangedCountSendsNothing) {
    struct Case {
        const char* api;
        std::vector<int> counts;
        int sent;
        std::string title;
    };
    // With {3, 3, 5} on level 24 the first 3 is sent, the second is skipped as unchanged and 5 is
    // sent: two calls and "(5)" in the title. With {3, 0} the zero is a change too, so it is sent
    // and takes the suffix away. A level that is not a number behaves like one below 24.
    const Case cases[] = {
        {"24", {3, 3, 5}, 2, "Pebblix (5)"},
        {"24", {3, 0}, 2, "Pebblix"},
        {"23", {3, 3, 5}, 0, "Pebblix"},
        {"garbage", {3}, 0, "Pebblix"},
    };
    for (const auto& c : cases) {
        // A new game for each case, so the call log holds no calls of the case before.
        BridgeGame g({std::string("native.androidVersion=") + c.api});
        AndroidUtils* b = g.android();
        ASSERT_NE(b, nullptr);
        for (int n : c.counts) b->SetBadger(n);
        EXPECT_EQ(g.Calls("vex.common.Utils.SetBadger"), c.sent) << c.api;
        EXPECT_EQ(b->RedNum(), c.counts.back()) << c.api << ": the count is remembered either way";
        EXPECT_EQ(g.h.app().platform().title(), c.title) << c.api;
    }
    // On 23 the remembered count is not retried once the level is higher.
    BridgeGame g({"native.androidVersion=23"});
    g.android()->SetBadger(4);
    // The level is raised on the running bridge, and the same count is passed again. Only the
    // comparison with the remembered 4 can now hold the call back; a different count here would
    // not test that.
    g.android()->VersionNum_ = 24;
    g.android()->SetBadger(4);
    EXPECT_EQ(g.Calls("vex.common.Utils.SetBadger"), 0);
}

TEST(Bridge, LosingFocusBadgesTheTasksWaiting) {
    GameOptions o = BridgeGame::Options({"native.androidVersion=30"});
    o.settings.erase(o.settings.begin());  // with the ad component
    // Built from the harness and not from BridgeGame, whose constructor starts the game at once:
    // the ad component has to be installed before StartUp.
    GameHarness h(o);
    VexUtilsAds::Install(h.game().app(), h.game().config());
    StartUp(h);
    // Two daily tasks ready to claim: the share and the level goal.
    TaskMgr::Complete(TaskType::SHARE_GAME_EVE_DAY, 1);
    TaskMgr::CompleteLv(50);
    // The expected number is read from the game after this check, not written down here. The
    // assertion that it is above zero keeps the badge comparison from passing with no task
    // waiting.
    TaskMgr::CheckRed();
    const int red = TaskMgr::RedNum();
    ASSERT_GT(red, 0);
    h.Run(0.3);
    h.app().SetFocused(false);
    auto* native = dynamic_cast<sdk::DesktopNative*>(h.app().native());
    // Compared while the focus is still away; it is given back only after both checks.
    EXPECT_EQ(native->badge(), red);
    EXPECT_EQ(h.app().platform().title(), "Pebblix (" + std::to_string(red) + ")");
    h.app().SetFocused(true);
}

TEST(Bridge, TheLanguageFallsBackToEnglishWithoutSavingIt) {
    struct Case {
        const char* system;
        const char* expected;
    };
    for (const Case c : {Case{"Unknown", "English"}, Case{"Klingon", "English"}, Case{"French", "French"},
                         Case{"ChineseTraditional", "ChineseTraditional"}}) {
        BridgeGame g;
        // The system language is replaced after start-up, when a language may already have been
        // chosen. Both places that could hold it, the saved "lge" entry and the bridge's language
        // field, are emptied so that GetLanguage has to work it out again.
        g.h.app().mutableDevice().systemLanguage = c.system;
        ISDKUtils* b = SDKUtils::inst();
        PrefsCacheMgr::SetString("lge", "");
        b->language.clear();
        EXPECT_EQ(b->GetLanguage(), c.expected) << c.system;
        // Checked for the supported names as well: reading French from the system leaves the entry
        // empty just as the English fallback does. Only SetLanguage, below, is expected to write
        // it.
        EXPECT_EQ(PrefsCacheMgr::GetString("lge"), "") << c.system << ": the fallback is not saved";
    }
    BridgeGame g;
    ISDKUtils* b = SDKUtils::inst();
    b->SetLanguage("Korean");
    EXPECT_EQ(b->GetLanguage(), "Korean");
    EXPECT_EQ(PrefsCacheMgr::GetString("lge"), "Korean");
    b->SetLanguage("Klingon");
    EXPECT_EQ(b->GetLanguage(), "Korean") << "an unknown name changes nothing";
}

TEST(Bridge, TheStoreStartIsAnErrorOnlyWhenItFails) {
    for (const bool ok : {true, false}) {
        std::vector<std::pair<std::string, engine::LogType>> lines;
        // Subscribed before the game is built, because the line is logged while the game starts.
        // The handler holds a reference to lines, so it must be gone before that vector is.
        const int handle =
            engine::Log::Subscribe([&](const std::string& m, const std::string&, engine::LogType t) {
                if (m.find("Init Billing") != std::string::npos) lines.emplace_back(m, t);
            });
        {
            // The inner block ends the game before the handler is removed, so lines from its
            // shutdown would be counted too.
            BridgeGame g({std::string("store.testInitOk=") + (ok ? "true" : "false")});
            g.h.Run(0.5);
        }
        // Comes before the assertion, which leaves the test on failure and would otherwise keep a
        // handler with a dangling reference subscribed.
        engine::Log::Unsubscribe(handle);
        ASSERT_EQ(lines.size(), 1u) << ok;
        EXPECT_EQ(lines[0].first, ok ? "Init Billing =1" : "Init Billing =0");
        EXPECT_EQ(lines[0].second, ok ? engine::LogType::Log : engine::LogType::Error);
    }
}

TEST(Bridge, TheIosVariantDoesLittleAndTheGameStillStarts) {
    BridgeGame g({"native.platform=ios", "analytics.appKey=0123456789abcdef01234567"});
    auto* ios = dynamic_cast<IOSUtils*>(SDKUtils::inst());
    ASSERT_NE(ios, nullptr);
    EXPECT_TRUE(MainScript::inst()->initialized()) << "started by the fallback, no notch answer";
    EXPECT_EQ(ios->VersionNum_, -1);
    // The last part is the fixed word IOS, where the Android variant puts the configured channel.
    EXPECT_EQ(ios->RequestSign(), "1|0123456789abcdef01234567|IOS");
    // These five calls return nothing to compare. Their effect is judged below by the empty call
    // log and the clipboard, so those two checks have to stay after them.
    ios->Clipboard("t", "x");
    ios->SendEmail("a@b.c", "t", "c", "e");
    ios->SetBadger(3);
    ios->SetVibrator(100, 5);
    ios->JumpAppStore();
    EXPECT_EQ(ios->GetDeviceID(), "") << "not supported";
    EXPECT_EQ(ios->GetPrice(0), "");
    EXPECT_TRUE(g.native().calls().empty()) << "nothing reaches a native part";
    EXPECT_EQ(g.h.app().platform().ClipboardText(), "");
}

TEST(DesktopNative, ClipboardShareCountsTheTaskAndCopies) {
    BridgeGame g;
    constexpr int kShareTask = 1002;  // the daily share task of the Task table
    ASSERT_NE(TaskMgr::GetStatus(kShareTask), nullptr);
    // Read after start-up, so the test expects a step of one whatever progress the task begins
    // with. The status is fetched again after the share instead of keeping a pointer across the
    // call.
    const int before = TaskMgr::GetStatus(kShareTask)->Params();
    SDKUtils::inst()->Clipboard("Pebblix", "Play Pebblix with me!");
    EXPECT_EQ(g.h.app().platform().ClipboardText(), "Play Pebblix with me!");
    EXPECT_EQ(TaskMgr::GetStatus(kShareTask)->Params(), before + 1) << "the share counts for its daily task";
}

TEST(DesktopNative, MailAndPagesOpenOnlySafeAddresses) {
    struct Case {
        const char* name;
        std::function<void(ISDKUtils&)> call;
        std::string opened;  // "" = nothing
    };
    // In the mail row "@" becomes %40, a space %20, "&" %26, "?" %3F and the apostrophe %27, so no
    // text can end its own field. The fourth argument follows the body after two line feeds,
    // %0A%0A. An address with its own "?cc=" part opens nothing, so it cannot add a recipient.
    const Case cases[] = {
        {"feedback mail",
         [](ISDKUtils& b) { b.SendEmail("help@example.org", "Hi & bye?", "It's fine", "E1"); },
         "mailto:help%40example.org?subject=Hi%20%26%20bye%3F&body=It%27s%20fine%0A%0AE1"},
        {"mail to a crafted address", [](ISDKUtils& b) { b.SendEmail("a@b.c?cc=x@y.z", "t", "c", ""); }, ""},
        {"mail to nobody", [](ISDKUtils& b) { b.SendEmail("", "t", "c", ""); }, ""},
        {"store page", [](ISDKUtils& b) { b.JumpAppStore(); }, "https://store.example.org/pebblix"},
        {"store url", [](ISDKUtils& b) { b.JumpAppStoreUrl("https://store.example.org/x"); },
         "https://store.example.org/x"},
        {"store url that is no web page", [](ISDKUtils& b) { b.JumpAppStoreUrl("file:///etc/passwd"); }, ""},
    };
    for (const auto& c : cases) {
        // Every row gets the store page setting, but only the JumpAppStore row takes its address
        // from it. The new game also starts with an empty list of opened addresses.
        BridgeGame g({"native.storeUrl=https://store.example.org/pebblix"});
        c.call(*SDKUtils::inst());
        if (c.opened.empty()) {
            EXPECT_TRUE(g.native().openedUrls().empty()) << c.name;
        } else {
            // The size is asserted first, since reading element 0 of an empty list would be
            // undefined.
            ASSERT_EQ(g.native().openedUrls().size(), 1u) << c.name;
            EXPECT_EQ(g.native().openedUrls()[0], c.opened) << c.name;
        }
    }
    BridgeGame unset;
    SDKUtils::inst()->JumpAppStore();
    EXPECT_TRUE(unset.native().openedUrls().empty()) << "no store page configured";
}

TEST(DesktopNative, DeviceIdIsMadeOnceAndKept) {
    BridgeGame g;
    const std::string id = SDKUtils::inst()->GetDeviceID();
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(SDKUtils::inst()->GetDeviceID(), id);
    // StartUp is needed again after the restart before the bridge is asked for the id.
    g.h.Restart();
    StartUp(g.h);
    EXPECT_EQ(SDKUtils::inst()->GetDeviceID(), id) << "kept across runs";
    // Built while the first game still exists; the different id shows that the two do not share
    // their saved data.
    BridgeGame other;
    EXPECT_NE(SDKUtils::inst()->GetDeviceID(), id) << "another device";
}

TEST(DesktopNative, CountryFromTheLocaleOrTheConfig) {
    {
        BridgeGame g({"native.countryCode=BR"});
        EXPECT_EQ(SDKUtils::inst()->GetCountryCode(), "BR");
    }
    {
        BridgeGame g;
        // Without the setting the country comes from the device data. It is changed here after
        // start-up, so the bridge has to read it at the time of the call.
        g.h.app().mutableDevice().countryCode = "JP";
        EXPECT_EQ(SDKUtils::inst()->GetCountryCode(), "JP");
        g.h.app().mutableDevice().countryCode = "";
        EXPECT_EQ(SDKUtils::inst()->GetCountryCode(), "ZZ") << "unknown region";
    }
}

TEST(DesktopNative, BrightnessDimsTheWindowAndMinusOneRestoresIt) {
    BridgeGame g;
    ISDKUtils* b = SDKUtils::inst();
    // A range of overlay opacity for each brightness, lower brightness giving a higher one. Where
    // both ends are 0 the check is exact: no dimming at all.
    struct Step {
        float value;
        float alphaMin, alphaMax;
    };
    // The order matters: 1.0 and -1 each follow a dimmed step, so a call that did nothing would
    // leave the old opacity and fail.
    for (const Step s :
         {Step{0.01f, 0.6f, 0.7f}, Step{1.0f, 0.0f, 0.0f}, Step{0.5f, 0.3f, 0.4f}, Step{-1.0f, 0.0f, 0.0f}}) {
        b->SetApplicationBrightnessTo(s.value);
        // The opacity is read one frame after the call, so the overlay has had an update.
        g.h.Frames(1);
        EXPECT_GE(BrightnessOverlay::Alpha(), s.alphaMin) << s.value;
        EXPECT_LE(BrightnessOverlay::Alpha(), s.alphaMax) << s.value;
    }
    // The dimming lets touches through to the game.
    b->SetApplicationBrightnessTo(0.01f);
    auto* root = toolkit::GRoot::inst();
    ASSERT_NE(root, nullptr);
    // The point is given in design coordinates and converted for the hit test. Hitting nothing is
    // accepted too; only the overlay itself must not be the target.
    auto* hit = root->HitTest(g.h.game().DesignToScreen({320, 568}));
    EXPECT_TRUE(!hit || hit->name() != "BrightnessOverlay");
}

TEST(DesktopNative, VibrationAndTheRegistrationStringAnswerAsAPhoneWould) {
    BridgeGame g({"analytics.appKey=0123456789abcdef01234567", "analytics.channel=store"});
    ISDKUtils* b = SDKUtils::inst();
    b->SetVibrator(250, 80);
    EXPECT_EQ(g.Calls("vex.common.Utils.SetVibrator"), 1);
    // The parts are joined by "|": 1, the app key, then the channel from the settings.
    EXPECT_EQ(b->RequestSign(), "1|0123456789abcdef01234567|store");
    b->ShareCancel("x");  // not supported on Android: a log line, nothing else
    b->ShareSuccess("y");
}

}  // namespace
}  // namespace pebblix::test
