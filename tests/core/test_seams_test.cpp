#include <gtest/gtest.h>

#include <optional>

#include "core/TestSeams.h"
#include "engine/run_scope.h"

namespace pebblix {
namespace {

// A seam a test forgot to clear must not reach into the next game of the same process.
TEST(TestSeams, TheEndOfARunClearsEverySeamEvenOneSetBeforeItBegan) {
    TestSeams::Reset();
    TestSeams::Get().starSum = [] { return 7; };  // set before the run
    for (int run = 0; run < 2; ++run) {
        std::optional<engine::RunScope> scope(std::in_place);
        if (run == 1) TestSeams::Get().starSum = [] { return 9; };
        TestSeams::Get().playTime = [] { return 1.5; };
        ASSERT_TRUE(TestSeams::Get().starSum);
        EXPECT_EQ(TestSeams::Get().starSum(), run == 0 ? 7 : 9);
        EXPECT_EQ(TestSeams::Get().playTime(), 1.5);
        scope.reset();
        EXPECT_FALSE(TestSeams::Get().starSum) << "run " << run;
        EXPECT_FALSE(TestSeams::Get().playTime) << "run " << run;
    }
}

TEST(TestSeams, WithoutARunASeamStaysUntilTheTestClearsIt) {
    TestSeams::Get().onMinute = [] {};
    EXPECT_TRUE(TestSeams::Get().onMinute);
    TestSeams::Reset();
    EXPECT_FALSE(TestSeams::Get().onMinute);
}

}  // namespace
}  // namespace pebblix
