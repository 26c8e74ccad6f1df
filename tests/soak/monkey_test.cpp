// The random-tap monkey over the real game: a few seeds for a bounded time find no stuck screen and no
// error line; the same seed plays the same game; and a screen with no way out does fail it.
#include <gtest/gtest.h>

#include <string>

#include "Monkey.h"
#include "harness/GameHarness.h"
#include "ui/UIUtils.h"

namespace pebblix {
namespace {

using test::GameHarness;

GameOptions Phone(uint32_t seed) {
    GameOptions o;
    o.width = 640;
    o.height = 1136;
    o.seed = seed;
    o.settings = {"dev.clockStartMs=1767225600000"};
    return o;
}

std::string Trail(const Monkey::Result& r) {
    std::string t =
        "stuck on " + r.stuckScreen + ", " + std::to_string(r.errors) + " error lines; last inputs:";
    for (const auto& i : r.lastInputs) t += "\n  " + i;
    return t;
}

class MonkeySeed : public ::testing::TestWithParam<uint32_t> {};

TEST_P(MonkeySeed, FindsAWayOutOfEveryScreen) {
    GameHarness h(Phone(GetParam()));
    Monkey::Options o;
    o.seed = GetParam();
    o.seconds = 600;
    const Monkey::Result r = Monkey(h.game(), o).Run();
    EXPECT_TRUE(r.ok()) << "seed " << GetParam() << ": " << Trail(r);
    EXPECT_GT(r.inputs, 300);
    EXPECT_GE(r.screens.size(), 3u) << "the monkey got about";
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeySeed, ::testing::Values(1u, 2u, 3u));

TEST(Monkey, SameSeedSameRun) {
    Monkey::Result runs[2];
    for (auto& r : runs) {
        GameHarness h(Phone(7));
        Monkey::Options o;
        o.seed = 7;
        o.seconds = 60;
        r = Monkey(h.game(), o).Run();
    }
    EXPECT_EQ(runs[0].inputs, runs[1].inputs);
    EXPECT_EQ(runs[0].screens, runs[1].screens);
    EXPECT_EQ(runs[0].lastInputs, runs[1].lastInputs);
}

// A touch lock that is never given back leaves no way out: the detector says so after its 60 s.
TEST(Monkey, AHeldTouchLockIsAStuckScreen) {
    GameHarness h(Phone(5));
    h.Run(3.0);
    const UIUtils::TouchLock lock = UIUtils::LockTouch();
    Monkey::Options o;
    o.seed = 5;
    o.seconds = 200;
    const Monkey::Result r = Monkey(h.game(), o).Run();
    EXPECT_TRUE(r.stuck);
    EXPECT_NE(r.stuckScreen.find("touch lock"), std::string::npos) << r.stuckScreen;
    EXPECT_LT(r.virtualSeconds, 100);  // 60 s, and the last input (an absence is up to 30 s)
}

}  // namespace
}  // namespace pebblix
