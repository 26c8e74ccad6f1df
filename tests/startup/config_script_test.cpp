#include <gtest/gtest.h>

#include "app/HeadlessRunner.h"
#include "core/Config.h"

namespace pebblix {
namespace {

TEST(ConfigTest, LayersOverrideAndBadTextChangesNothing) {
    Config c;
    ASSERT_TRUE(c.Merge(R"({"ads":{"provider":"demo","demoFillRate":0.9},"feedbackEmail":""})", "base"));
    ASSERT_TRUE(c.Merge(R"({"ads":{"demoFillRate":0.5}})", "data dir"));
    EXPECT_EQ(c.GetString("ads.provider"), "demo") << "a nested merge keeps the siblings";
    EXPECT_DOUBLE_EQ(c.GetDouble("ads.demoFillRate"), 0.5);
    EXPECT_FALSE(c.Merge("{not json", "broken"));
    EXPECT_FALSE(c.Merge("[1,2]", "array"));
    EXPECT_DOUBLE_EQ(c.GetDouble("ads.demoFillRate"), 0.5);
    ASSERT_TRUE(c.Set("native.notchHeight=84"));
    ASSERT_TRUE(c.Set("feedbackEmail=help@example.org"));
    ASSERT_TRUE(c.Set("display.frameCtrl=false"));
    EXPECT_EQ(c.GetInt("native.notchHeight"), 84);
    EXPECT_EQ(c.GetString("feedbackEmail"), "help@example.org") << "a value that is not JSON is a string";
    EXPECT_FALSE(c.GetBool("display.frameCtrl", true));
    EXPECT_FALSE(c.Set("novalue"));
    EXPECT_EQ(c.GetInt("ads.provider", 7), 7) << "a wrong type gives the default";
    EXPECT_EQ(c.GetString("missing.path", "dflt"), "dflt");
}

TEST(ScriptTest, ParsesCommandsAndReportsTheBadLine) {
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(ParseScript("# start\nwait 1.5\ntap 320 568  # play\ndrag 1 2 3 4\nshot main\nback\nquit\n",
                            steps, error))
        << error;
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[0].kind, ScriptStep::Kind::Wait);
    EXPECT_DOUBLE_EQ(steps[0].seconds, 1.5);
    EXPECT_EQ(steps[1].kind, ScriptStep::Kind::Tap);
    EXPECT_FLOAT_EQ(steps[1].y, 568);
    EXPECT_EQ(steps[2].kind, ScriptStep::Kind::Drag);
    EXPECT_DOUBLE_EQ(steps[2].seconds, 0.3);
    EXPECT_EQ(steps[3].name, "main");
    EXPECT_EQ(steps[4].kind, ScriptStep::Kind::Back);

    for (const char* bad :
         {"wait\n", "wait -1\n", "tap 1\n", "shot\n", "jump 1 2\n", "tap 1 2 3\n", "back 1\n"}) {
        steps.clear();
        error.clear();
        EXPECT_FALSE(ParseScript(std::string("wait 1\n") + bad, steps, error)) << bad;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace pebblix
