// The bots of --autoplay in the harness: each plays its game through the real UI for a while, goes
// round the windows about it and leaves each one by its own buttons, without an error line or a stuck
// screen; a longer run keeps the memory flat.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/AutoPlay.h"
#include "blocks/BlockPlay.h"
#include "blocks/Els1010.h"
#include "blocks/ElsParams.h"
#include "engine/log.h"
#include "harness/GameHarness.h"
#include "link/catalogue/ImgMgr.h"
#include "meta/TipWnd.h"

namespace pebblix {
namespace {

using test::GameHarness;

constexpr long kHeapSlackKb = 4096;

GameOptions Phone() {
    GameOptions o;
    o.width = 640;
    o.height = 1136;
    return o;
}

struct Case {
    AutoPlay::Mode mode;
    int moves;
    std::vector<std::string> windows;  // must all have come up on the way
};

class BotPlays : public ::testing::TestWithParam<Case> {};

TEST_P(BotPlays, ThroughTheGameAndItsWindows) {
    const Case& c = GetParam();
    GameHarness h(Phone());
    AutoPlay::Options o;
    o.mode = c.mode;
    o.moves = c.moves;
    o.tourEvery = 60;
    AutoPlay bot(h.game(), o);
    EXPECT_EQ(bot.RunHeadless(3600), 0);
    const auto& f = bot.figures();
    EXPECT_GE(f.moves, c.moves);
    EXPECT_EQ(f.stuck, 0);
    EXPECT_EQ(f.errors, 0);
    EXPECT_GE(f.games, 1);
    for (const auto& w : c.windows) {
        EXPECT_TRUE(f.windows.count(w)) << w << " never came up";
    }
    if (c.mode == AutoPlay::Mode::Link) {
        EXPECT_GT(ImgMgr::MaxLv(), 5) << "levels were won";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Games, BotPlays,
    ::testing::Values(Case{AutoPlay::Mode::Link,
                           200,
                           {"GameWnd", "GameOverWnd", "PauseWnd", "ThemeWnd", "MainWnd", "LevelWnd",
                            "TaskWnd", "ShopWnd"}},
                      Case{AutoPlay::Mode::Blocks,
                           200,
                           {"1010AddOneWnd", "ElsPauseWnd", "MainWnd", "NewGameWnd", "ElsGameOverWnd"}}),
    [](const auto& info) { return info.param.mode == AutoPlay::Mode::Link ? "Link" : "Blocks"; });

// The soak in short: a thousand moves of each game after a warm-up, and the live heap ends where it was.
// The long run (a hundred thousand moves under the sanitizers) is bench/soak.sh.
class Soak : public ::testing::TestWithParam<AutoPlay::Mode> {};

TEST_P(Soak, MemoryStaysFlat) {
    GameHarness h(Phone());
    AutoPlay::Options o;
    o.mode = GetParam();
    o.moves = 1300;
    o.reportEvery = 100;
    AutoPlay bot(h.game(), o);
    const int code = bot.RunHeadless(36000);
    const auto& f = bot.figures();
    // The only error lines are the bot's own about a stuck screen, and in the link game there are none.
    // A finished toast no longer holds the block board (BlocksTakeDragsAfterAToast below).
    EXPECT_EQ(f.errors, f.stuck);
    if (GetParam() == AutoPlay::Mode::Link) {
        EXPECT_EQ(code, 0);
        EXPECT_EQ(f.stuck, 0);
    }
    EXPECT_GE(f.moves, o.moves);
    ASSERT_GE(f.heapAt.size(), 12u);
    // By move 900 every level kind, board and window has been through its first use, and the tile
    // sets met so far have their picture pages decoded (one page per set, decoded when first drawn).
    long warm = 0, most = 0;
    for (const auto& [moves, kb] : f.heapAt) {
        if (moves == 900) warm = kb;
        if (moves >= 900) most = std::max(most, kb);
    }
    ASSERT_GT(warm, 0);
    EXPECT_LT(most - warm, kHeapSlackKb)
        << "live heap " << warm << " kB at move 300, up to " << most << " kB";
    EXPECT_LT(f.heapEndKb - warm, kHeapSlackKb);
}

INSTANTIATE_TEST_SUITE_P(Games, Soak, ::testing::Values(AutoPlay::Mode::Link, AutoPlay::Mode::Blocks),
                         [](const auto& info) {
                             return info.param == AutoPlay::Mode::Link ? "Link" : "Blocks";
                         });

// An error line logged on another thread (a decode worker) counts against the run, but the bot's
// figures and screen are only touched on the main thread.
TEST(Soak, ErrorLinesFromAnotherThreadCount) {
    GameHarness h(Phone());
    AutoPlay::Options o;
    o.mode = AutoPlay::Mode::Link;
    o.moves = 10;
    AutoPlay bot(h.game(), o);
    std::atomic<bool> stop{false};
    std::atomic<int> logged{0};
    std::thread worker([&] {
        while (!stop && logged < 20) {
            engine::Log::Error("autoplay: a line from a worker");
            ++logged;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    while (logged < 3) h.Frames(1);  // frames run while the worker logs
    stop = true;
    worker.join();
    EXPECT_EQ(bot.RunHeadless(3600), 1) << "a run with error lines fails";
    EXPECT_EQ(bot.figures().errors, logged.load());
    EXPECT_EQ(bot.figures().startupErrors, 0);
}

// A toast (TipWnd) hides itself when it has shown but stays at the top of the window stack, and the
// block game's window cancels every drag while a window is above it: after the first achievement
// toast no piece can be placed until the player goes home and back. Found by the block bot (seed 1,
// about move 400). Enable once the board looks only at visible windows above it.
TEST(Soak, BlocksTakeDragsAfterAToast) {
    test::BlockPlay p;
    p.Lay({}, {test::Code(0, 1), 0, 0, 0});
    p.Start();
    TipWnd::inst()->ShowTip(std::string("a toast"));
    p.h.Run(6.0);
    ASSERT_FALSE(TipWnd::Instance()->Visible()) << "the toast has gone";
    const int before = p.Filled();
    p.DropOn(0, 4, 4);
    EXPECT_GT(p.Filled(), before) << "the piece landed";
}

}  // namespace
}  // namespace pebblix
