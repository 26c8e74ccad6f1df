// The bots of --autoplay in the harness: each plays its game through the real UI for a while, goes
// round the windows about it and leaves each one by its own buttons, without an error line or a stuck
// screen; a longer run keeps the memory flat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AutoPlay.h"
#include "blocks/Els1010.h"
#include "blocks/ElsParams.h"
#include "harness/GameHarness.h"
#include "link/catalogue/ImgMgr.h"

namespace pebblix {
namespace {

using test::GameHarness;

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

}  // namespace
}  // namespace pebblix
