/*
 * Checks how the engine meets its surroundings: locale strings become language names, raw pointer
 * events become a clean per-frame stream, and platforms open with or without a display. The input
 * tests follow one cycle: Push queues events, then BeginFrame makes them visible through events()
 * and the state getters. The platform tests build a real platform and ask it for events, time,
 * device facts or pixels.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/device.h"
#include "engine/input.h"
#include "engine_backend/backend_test_util.h"

namespace pebblix::engine {
namespace {

// Encoding and modifier suffixes do not matter, nor does letter case. For Chinese a script tag
// outranks the region: zh-HK is Traditional, yet zh-Hans-HK is Simplified. The language part must
// match whole, so "eng" is Unknown although it begins with "en".
TEST(LanguageNameFromLocale, Table) {
    const std::pair<const char*, const char*> cases[] = {
        {"en", "English"},
        {"en_US.UTF-8", "English"},
        {"en-GB", "English"},
        {"zh", "ChineseSimplified"},
        {"zh_CN", "ChineseSimplified"},
        {"zh-SG", "ChineseSimplified"},
        {"zh-Hans", "ChineseSimplified"},
        {"zh-Hans-HK", "ChineseSimplified"},
        {"zh_TW.UTF-8", "ChineseTraditional"},
        {"zh-HK", "ChineseTraditional"},
        {"zh_MO", "ChineseTraditional"},
        {"zh-Hant", "ChineseTraditional"},
        {"zh-Hant-TW", "ChineseTraditional"},
        {"ZH_tw", "ChineseTraditional"},
        {"ru_RU", "Russian"},
        {"fr_CA.UTF-8@euro", "French"},
        {"es-419", "Spanish"},
        {"ja_JP", "Japanese"},
        {"ar_EG", "Arabic"},
        {"ar", "Arabic"},
        {"ko-KR", "Korean"},
        {"pt_BR.UTF-8", "Portuguese"},
        {"pt-PT", "Portuguese"},
        {"de_DE", "Unknown"},
        {"C", "Unknown"},
        {"POSIX", "Unknown"},
        {"C.UTF-8", "Unknown"},
        {"", "Unknown"},
        {"-", "Unknown"},
        {"eng", "Unknown"},
    };
    for (const auto& [locale, name] : cases) EXPECT_EQ(LanguageNameFromLocale(locale), name) << locale;
}

TEST(InputFolding, IgnoresMalformedStreams) {
    Input in;
    in.Push(PointerPhase::Moved, {1, 1});  // move before any begin: ignored
    in.Push(PointerPhase::Ended, {1, 1});  // end without begin: ignored
    in.BeginFrame();
    EXPECT_TRUE(in.events().empty());
    EXPECT_FALSE(in.isDown());
    EXPECT_EQ(in.touchCount(), 0);

    in.Push(PointerPhase::Began, {10, 20});
    // Only one pointer is followed, so this press neither adds an event nor raises touchCount, and
    // the move after it belongs to the first press.
    in.Push(PointerPhase::Began, {30, 40});  // second begin (another finger): ignored
    in.Push(PointerPhase::Moved, {12, 22});
    in.BeginFrame();
    ASSERT_EQ(in.events().size(), 2u);
    EXPECT_EQ(in.events()[0].phase, PointerPhase::Began);
    EXPECT_EQ(in.events()[0].pos, Vec2(10, 20));
    EXPECT_EQ(in.events()[1].phase, PointerPhase::Moved);
    EXPECT_TRUE(in.isDown());
    EXPECT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.position(), Vec2(12, 22));

    // Events last one frame, while the pressed state lasts until an end arrives.
    in.BeginFrame();  // nothing new: still down, no events
    EXPECT_TRUE(in.events().empty());
    EXPECT_TRUE(in.isDown());

    in.Push(PointerPhase::Ended, {14, 24});
    in.Push(PointerPhase::Ended, {15, 25});  // a second end: ignored
    in.Push(PointerPhase::Moved, {16, 26});  // move after the end: ignored
    in.BeginFrame();
    ASSERT_EQ(in.events().size(), 1u);
    EXPECT_EQ(in.events()[0].phase, PointerPhase::Ended);
    EXPECT_FALSE(in.isDown());
    // The first end fixes the position; the ignored end and move after it must not shift it.
    EXPECT_EQ(in.position(), Vec2(14, 24));
}

// A frame keeps each transition in order instead of only the final state, so a tap shorter than a
// frame is not lost. Here began, ended, began gives three events and leaves the pointer down.
TEST(InputFolding, TapWithinOneFrame) {
    Input in;
    in.Push(PointerPhase::Began, {5, 5});
    in.Push(PointerPhase::Ended, {5, 5});
    in.Push(PointerPhase::Began, {6, 6});  // a new press after the end is fine
    in.BeginFrame();
    ASSERT_EQ(in.events().size(), 3u);
    EXPECT_TRUE(in.isDown());
}

TEST(HeadlessPlatform, HasNoEventsAndAMonotonicClock) {
    auto p = test::MakeHeadless(32, 48);
    ASSERT_NE(p, nullptr);
    Input in;
    in.Push(PointerPhase::Began, {1, 2});  // fed by a script
    // Polling must leave the scripted press queued in the Input, which the single event after
    // BeginFrame confirms.
    const PlatformEvents ev = p->PollEvents(in);
    EXPECT_FALSE(ev.quit);
    EXPECT_EQ(ev.focusChange, 0);
    EXPECT_EQ(ev.pauseChange, 0);
    in.BeginFrame();
    EXPECT_EQ(in.events().size(), 1u);
    const double a = p->NowSeconds();
    p->SleepSeconds(0.002);
    const double b = p->NowSeconds();
    // Half the requested 2 ms is enough, which leaves room for coarse timers.
    EXPECT_GE(b - a, 0.001);
    EXPECT_FALSE(p->OpenUrl("https://example.com"));
    EXPECT_EQ(p->device().screenWidth, 32);
    EXPECT_EQ(p->device().screenHeight, 48);
    EXPECT_EQ(p->device().systemLanguage, "English");
    EXPECT_FALSE(p->device().operatingSystem.empty());
}

TEST(WindowedPlatform, OpensOrSaysWhyNot) {
    Log::SetQuiet(true);
    PlatformConfig cfg;
    cfg.width = 90;
    cfg.height = 160;
    auto p = CreateWindowedPlatform(cfg);
    // Without either variable a null platform is required; with one set, a null platform only
    // skips the test, since a display may be named but unusable.
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!display) {
        EXPECT_EQ(p, nullptr);  // no display: a logged reason and no platform
        return;
    }
    if (!p) GTEST_SKIP() << "a display is set but no window opened";
    EXPECT_FALSE(p->headless());
    // The drawing surface may be wider than the window size asked for, so only a lower bound
    // holds.
    EXPECT_GE(p->renderer().width(), 90);
    Renderer& r = p->renderer();
    r.Begin(Color{0, 0, 0, 255});
    r.FillRect(Rect{0, 0, 10, 10}, Color{255, 0, 0, 255});
    r.End();
    std::vector<uint8_t> px;
    ASSERT_TRUE(r.ReadPixels(px));  // redrawn from the recorded frame
    // The first pixel lies inside the 10 by 10 red square, so its red byte is full and its green
    // byte zero.
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
    Input in;
    p->PollEvents(in);
}

#ifndef _WIN32
TEST(DataDir, ComesFromThePlatform) {
    const auto home = test::TempPath("xdg");
    std::filesystem::create_directories(home);
    // Set before DefaultDataDir is called, so that the lookup lands in the test's own directory
    // and not in the user's.
    setenv("XDG_DATA_HOME", home.string().c_str(), 1);
    const std::string dir = DefaultDataDir();
    EXPECT_FALSE(dir.empty());
    // The returned directory must already exist when the call returns, so callers can write into
    // it at once.
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    EXPECT_NE(dir.find("pebblix"), std::string::npos);
    EXPECT_NE(dir.back(), '/');
    std::filesystem::remove_all(home);
}
#endif

}  // namespace
}  // namespace pebblix::engine
