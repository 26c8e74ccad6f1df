/*
 * Checks the layered settings of Config and the parser for input scripts. Merge lays one JSON
 * object over another and Set applies a single "path=value"; the getters then read by dotted path
 * and fall back to the caller's default. Order counts: a later layer wins, and a value already in
 * place decides which kind Set accepts for it. Bad input must be refused with the earlier values
 * left as they were, and a script error must name its line.
 */
#include <gtest/gtest.h>

#include <climits>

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
    // Valid JSON is not enough: the top level has to be an object, because a layer is merged by
    // its keys.
    EXPECT_FALSE(c.Merge("[1,2]", "array"));
    EXPECT_DOUBLE_EQ(c.GetDouble("ads.demoFillRate"), 0.5);
    // The text after '=' is read as JSON first, so 84 becomes a number and false a boolean. Only
    // text that is not JSON is kept as a string.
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

TEST(ConfigTest, DeepTextIsRefusedAndSettingsKeepTheirKind) {
    Config c;
    // This layer fixes the kinds tested below: a number, a boolean, a text made of digits, a list
    // and an empty object.
    ASSERT_TRUE(c.Merge(R"({"ads":{"demoFillRate":0.9,"demoEnabled":true},"native":{"androidVersion":"33"},)"
                        R"("store":{"products":[]},"gameServices":{"achievements":{}}})",
                        "base"));
    // The brackets balance, so only the depth of 300,000 levels can be the reason for a refusal.
    const std::string deep = std::string(300000, '[') + std::string(300000, ']');
    EXPECT_FALSE(c.Merge("{\"a\":" + deep + "}", "deep")) << "refused, not merged into a stack overflow";
    // Must not slip through by the rule that text which is not JSON becomes a string.
    EXPECT_FALSE(c.Set("ads.x=" + deep));
    EXPECT_DOUBLE_EQ(c.GetDouble("ads.demoFillRate"), 0.9);

    EXPECT_TRUE(c.Known("gameServices.achievements.anything")) << "an empty object takes any name";
    struct Case {
        const char* assignment;
        bool ok;
    };
    for (const Case& k : std::initializer_list<Case>{
             {"ads.demoFillRate=abc", false},
             {"ads.demoFillRate=true", false},
             {"ads.demoEnabled=1", false},
             {"store.products={}", false},
             {"ads.demoFillRate=0.25", true},
             {"ads.demoEnabled=false", true},
             {"native.androidVersion=34", true},
             {R"(store.products=[{"id":"a","price":"$1,00"},{"id":"b"}])", true},
             {"gameServices.achievements.first=\"abc\"", true},
             {"a..b=1", false},
         }) {
        std::string error;
        EXPECT_EQ(c.Set(k.assignment, &error), k.ok) << k.assignment;
        if (!k.ok) {
            // Copies the characters in front of '=', so "a..b=1" gives the key "a..b".
            const std::string key(k.assignment, std::string_view(k.assignment).find('='));
            EXPECT_NE(error.find(key), std::string::npos) << "the refusal names the key: " << error;
        }
    }
    EXPECT_DOUBLE_EQ(c.GetDouble("ads.demoFillRate"), 0.25);
    EXPECT_EQ(c.GetString("native.androidVersion"), "34") << "a text setting keeps the digits as text";
    ASSERT_NE(c.Find("store.products"), nullptr);
    EXPECT_EQ(c.Find("store.products")->size(), 2u);
    // The name is not in the layer merged above, so known names do not come from merged layers
    // alone.
    EXPECT_TRUE(c.Known("dev.level"));
    EXPECT_FALSE(c.Known("ads.demoFilRate"));
    EXPECT_TRUE(c.Set("ads.demoFilRate=0.5")) << "an unknown name is warned about, not refused";
    ASSERT_TRUE(c.Set("big.a=1e300"));
    ASSERT_TRUE(c.Set("big.b=-99999999999"));
    // This is 2^64 - 1. Taken as a signed 64-bit number it would turn into -1, so the clamp has to
    // see it as large and positive.
    ASSERT_TRUE(c.Set("big.c=18446744073709551615"));
    EXPECT_EQ(c.GetInt("big.a"), INT32_MAX) << "clamped, not undefined";
    EXPECT_EQ(c.GetInt("big.b"), INT32_MIN);
    EXPECT_EQ(c.GetInt("big.c"), INT32_MAX);
}

TEST(ScriptTest, ParsesCommandsAndReportsTheBadLine) {
    std::vector<ScriptStep> steps;
    std::string error;
    // Comments are dropped both on a line of their own and after a command, so seven lines give
    // six steps.
    ASSERT_TRUE(ParseScript("# start\nwait 1.5\ntap 320 568  # play\ndrag 1 2 3 4\nshot main\nback\nquit\n",
                            steps, error))
        << error;
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[0].kind, ScriptStep::Kind::Wait);
    EXPECT_DOUBLE_EQ(steps[0].seconds, 1.5);
    EXPECT_EQ(steps[1].kind, ScriptStep::Kind::Tap);
    EXPECT_FLOAT_EQ(steps[1].y, 568);
    EXPECT_EQ(steps[2].kind, ScriptStep::Kind::Drag);
    // The drag gave four coordinates and no time, so it gets the default of 0.3 s.
    EXPECT_DOUBLE_EQ(steps[2].seconds, 0.3);
    EXPECT_EQ(steps[3].name, "main");
    EXPECT_EQ(steps[4].kind, ScriptStep::Kind::Back);

    // Covers missing, surplus and negative arguments, an unknown command, and numbers out of
    // range. 1e39 is beyond what a float can hold, while 1e308 still fits a double and is refused
    // all the same.
    for (const char* bad : {"wait\n", "wait -1\n", "tap 1\n", "shot\n", "jump 1 2\n", "tap 1 2 3\n",
                            "wait 1e308\n", "wait 3601\n", "drag 1 2 3 4 1e9\n", "tap 1e39 5\n",
                            "drag 0 0 0 1e30\n", "back 1\n", "away 9009\n", "away -1\n"}) {
        steps.clear();
        // Cleared so that the message of the previous case cannot satisfy the check for this one.
        error.clear();
        EXPECT_FALSE(ParseScript(std::string("wait 1\n") + bad, steps, error)) << bad;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace pebblix
