/*
 * Plays the game with seeded random input and checks that equal seeds give equal counts, and that
 * a locked screen is reported as stuck.
 */
#include <gtest/gtest.h>

#include "Monkey.h"
#include "harness/GameHarness.h"
#include "ui/UIUtils.h"

namespace pebblix {
namespace {

TEST(Monkey, SameSeedSamePlayAndAScreenWithNoWayOutFails) {
    MonkeyOptions o;
    o.seed = 5;
    o.seconds = 40;
    MonkeyResult first, second;
    {
        // Each run has its own game in its own scope, so the second starts afresh.
        test::GameHarness h;
        first = RunMonkey(h.game(), o);
    }
    {
        test::GameHarness h;
        second = RunMonkey(h.game(), o);
    }
    EXPECT_FALSE(first.stuck) << first.stuckOn;
    EXPECT_GT(first.taps, 20);
    EXPECT_GT(first.screens, 0) << "the taps lead somewhere";
    EXPECT_EQ(first.taps, second.taps) << "reproducible by its seed";
    EXPECT_EQ(first.drags, second.drags);
    EXPECT_EQ(first.screens, second.screens);

    // A screen that never takes a touch again.
    test::GameHarness h;
    h.Run(3.0);
    auto lock = UIUtils::LockTouch();
    // Ten seconds without a way out are enough; the limit of 15 below stays well under the full
    // 40.
    o.stuckSeconds = 10;
    const MonkeyResult stuck = RunMonkey(h.game(), o);
    EXPECT_TRUE(stuck.stuck);
    EXPECT_NE(stuck.stuckOn.find("touch lock"), std::string::npos) << stuck.stuckOn;
    EXPECT_LT(stuck.played, 3.0 + 12.0) << "found after its 10 s, not at the end of the run";
}

}  // namespace
}  // namespace pebblix
