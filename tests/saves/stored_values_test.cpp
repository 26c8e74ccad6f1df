// Values from outside (a damaged save, the native part, the configuration) are kept in their range.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/AppParam.h"
#include "data/MyData.h"
#include "engine/log.h"
#include "engine/store.h"
#include "harness/GameHarness.h"
#include "link/catalogue/ImgMgr.h"
#include "link/catalogue/LevelMgr.h"

namespace pebblix {
namespace {

// Collects log lines of every type except plain Log for as long as it lives. The subscription
// holds a pointer to this object, so it must stay where it was made, and the destructor has to end
// the subscription.
struct Warnings {
    std::vector<std::string> lines;
    int handle;
    Warnings() {
        handle = engine::Log::Subscribe([this](const std::string& m, const std::string&, engine::LogType t) {
            if (t != engine::LogType::Log) lines.push_back(m);
        });
    }
    ~Warnings() { engine::Log::Unsubscribe(handle); }
    // Counts lines, not occurrences: a line that contains the part twice adds one.
    int Count(const std::string& part) const {
        int n = 0;
        for (const auto& l : lines) n += l.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
};

TEST(StoredValues, BadOnesAreReplacedWithOneLineEach) {
    test::TempDir dir;
    {
        // The inner scope closes this store before the game opens the same file.
        engine::KeyValueStore s((dir.path() / "prefs.db").string());
        s.SetString("MyDataCoinNum", "lots");
        s.SetInt("MyDataSound", 400);
        s.SetInt("Bom_Num", -3);
        s.SetInt("_CurBox", INT_MAX);
        s.SetInt("LLKMaxNum", INT_MAX);
        s.SetInt("OpenScreenNum", INT_MAX);
        // Level 70000 would wrap to 4464 in a 16-bit key; 255 stars are not a result.
        s.SetString("_StarLv", R"({"keys":[1,2,70000,-1],"values":[255,2,3,3]})");
        ASSERT_TRUE(s.Save());
    }
    // Made before the game, so warnings from the very first load are caught.
    Warnings w;
    GameOptions o;
    o.dataDir = dir.str();
    test::GameHarness h(o);
    h.Run(2.0);
    // Text where a number belongs falls back to the default of 100, while numbers out of range go
    // to the nearest limit: sound 400 to 100, bombs -3 to 0.
    EXPECT_EQ(MyData::CoinNum(), 100);
    EXPECT_EQ(MyData::Sound_, 100);
    EXPECT_EQ(MyData::Bom_Num, 0);
    EXPECT_EQ(MyData::CurBox(), MyData::GoldenPigBoxMax2);
    MyData::AddBox();
    EXPECT_EQ(MyData::CurBox(), MyData::GoldenPigBoxMax2) << "a full bank stays full";
    ASSERT_NE(LevelMgr::inst(), nullptr);
    EXPECT_EQ(ImgMgr::MaxLv(), LevelMgr::inst()->Max());
    EXPECT_EQ(MyData::GetStar(1), 3);
    EXPECT_EQ(MyData::GetStar(2), 2);
    // 70000 - 65536 = 4464, the level that would get the stars if the key were cut to 16 bits.
    EXPECT_EQ(MyData::GetStar(70000 & 0xffff), 0) << "no other level takes the out-of-range record";
    // 3 for level 1, cut down from 255, plus 2 for level 2; the records for 70000 and -1 add
    // nothing.
    EXPECT_EQ(MyData::GetSumStar(), 5);
    // Exactly one line each: none would mean a silent change, two a repeated complaint.
    for (const char* what : {"MyDataCoinNum", "MyDataSound", "Bom_Num", "_CurBox", "highest level",
                             "OpenScreenNum", "beyond", "clamped"})
        EXPECT_EQ(w.Count(what), 1) << what;
    // Read from the running game's store, so the limit applies to the stored value too.
    EXPECT_EQ(engine::App::Current().store().GetInt("OpenScreenNum"), 1'000'000);
    h.Run(1.5);
    EXPECT_EQ(engine::App::Current().store().GetInt("MyDataCoinNum"), 100) << "the replacement is saved";
}

// The height is held between 0 and a quarter of the screen, 1136 / 4 = 284, and is then taken off
// the usable height: 100000 leaves 1136 - 284 = 852, and 84 leaves 1052.
TEST(StoredValues, TheNotchHeightStaysOnScreen) {
    struct Case {
        std::string setting;
        int fit;
    };
    for (const Case& c : std::vector<Case>{{"native.notchHeight=-99999", 0},
                                           {"native.notchHeight=-5000", 0},
                                           {"native.notchHeight=100000", 1136 / 4},
                                           {"native.notchAnswer=a|b|2147483647", 1136 / 4},
                                           {"native.notchHeight=84", 84}}) {
        SCOPED_TRACE(c.setting);
        Warnings w;
        GameOptions o;
        o.width = 640;
        o.height = 1136;
        o.settings = {c.setting, "native.notchAnswerDelay=0.01"};
        test::GameHarness h(o);
        h.Run(3.0);  // the splash, the main window and frames drawn with the geometry
        EXPECT_EQ(AppParam::FitHeight, c.fit);
        EXPECT_EQ(AppParam::ScreenHeight, 1136 - c.fit);
        // Only 84 is in range and passes without a warning; each of the others is reported once,
        // however many frames follow.
        EXPECT_EQ(w.Count("notch height"), c.fit == 84 ? 0 : 1);
    }
}

}  // namespace
}  // namespace pebblix
