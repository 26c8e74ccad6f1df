/*
 * Checks the player's saved values: coins, props, volumes, stars, the piggy bank and daily coin
 * claims. Constructing a MyData loads the static members from the preference store, and the tests
 * then work through static functions. Changes go through the cache and reach the disk on a flush
 * or when the app stops, except the star record, which is written at once. Tests confirm this by
 * opening a second connection to the file, or by restarting the app on the same directory and
 * constructing another MyData. Balance changes are observed as messages on the bus.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/MainScript.h"
#include "core/MessageCenter.h"
#include "core/MessagerBase.h"
#include "core/PoolsMgr.h"
#include "data/DataTestEnv.h"
#include "data/MyData.h"
#include "engine/audio_source.h"
#include "engine/store.h"

namespace pebblix {
namespace {

using test::DataEnv;

// Stands in for the window root: remembers every balance sent to the coin displays.
class CoinDisplays : public MessagerBase {
  public:
    // The handler copies the number out of the message instead of keeping the pointer, and answers
    // with a result as the bus expects of it.
    CoinDisplays() {
        Bind(MsgID::RefashCoin, [this](IMsg* m) -> IMsgRst* {
            seen.push_back(static_cast<MsgInt*>(m)->Value_);
            return MsgRstInt::One();
        });
    }
    std::vector<int> seen;
};

// The app, the message bus, the music player of the start-up component and the effect volume.
class MyDataTest : public ::testing::Test {
  protected:
    // The app already exists here, since env is a member. The message center has to come before
    // the displays that bind to it, and TearDown goes in the reverse order.
    void SetUp() override {
        PoolsMgr::Shutdown();
        center = std::make_unique<MessageCenter>();
        displays = std::make_unique<CoinDisplays>();
        AttachPlayers();
    }
    void TearDown() override {
        // The binding is static and its lambda captures this fixture, so it must go before the
        // fixture does.
        MyData::BindSoundVolume(nullptr);
        displays.reset();
        center.reset();
        PoolsMgr::Shutdown();
    }
    // Must run before a MyData is constructed if the test expects loading to set the volumes.
    void AttachPlayers() {
        music = &env.app->scene().Find("main")->AddComponent<engine::AudioSource>();
        script.Source_ = music;
        MyData::BindSoundVolume([this](float v) { soundVolume = v; });
    }
    // The old scene takes its AudioSource with it, so music and script.Source_ would dangle if the
    // players were not attached anew. The message center and the displays live on across the
    // restart.
    void Restart() {
        env.Restart();
        AttachPlayers();
    }
    void Flush() { env.cache->Tick(1.5); }

    // Declared first and so destroyed last: music points into its scene.
    DataEnv env;
    std::unique_ptr<MessageCenter> center;
    std::unique_ptr<CoinDisplays> displays;
    MainScript script{{}, {}};  // not on the scene: only its music player is used
    engine::AudioSource* music = nullptr;
    // Starts outside the range of real volumes, so a value that was never sent shows up.
    float soundVolume = -1;
};

TEST_F(MyDataTest, FirstStartHasTheDefaultsAndTheFirstFlushWritesTheValuesInForce) {
    MyData data;
    EXPECT_EQ(MyData::CoinNum(), 100);
    EXPECT_EQ(MyData::Sound_, 50);
    EXPECT_EQ(MyData::Music_, 40);
    EXPECT_EQ(MyData::Bom_Num + MyData::Refash_Num + MyData::Tip_Num + MyData::Img_Num, 4);
    EXPECT_EQ(MyData::CurBox(), 0);
    EXPECT_TRUE(MyData::StarLv_.empty());
    EXPECT_EQ(MyData::FreeCoinsTime_, 0);
    EXPECT_FLOAT_EQ(music->volume(), 0.4f);
    EXPECT_FLOAT_EQ(soundVolume, 0.5f);
    EXPECT_FALSE(env.OpenDisk()->HasKey("MyDataCoinNum")) << "loading waits for the flush";

    Flush();
    auto disk = env.OpenDisk();
    // The default of -1 tells a missing key from a stored 0, which matters for _CurBox below.
    EXPECT_EQ(disk->GetInt("MyDataCoinNum", -1), 100);
    EXPECT_EQ(disk->GetInt("MyDataMusic", -1), 40);
    EXPECT_EQ(disk->GetInt("MyDataSound", -1), 50);
    EXPECT_EQ(disk->GetInt("_CurBox", -1), 0);
    EXPECT_FALSE(disk->HasKey("Bom_Num")) << "props are written when they change";
    EXPECT_FALSE(disk->HasKey("_StarLv"));
}

TEST_F(MyDataTest, TheNextRunLoadsWhatThisOneChanged) {
    MyData data;
    // SetCoin and SetBom add to what is there: 100 + 25 gives 125 coins, and 1 + 2 gives 3 of the
    // prop.
    MyData::SetCoin(25);
    MyData::SetBom(2);
    // The field is assigned first; SetMusic and SetSound take no argument and work from the field.
    MyData::Music_ = 70;
    MyData::SetMusic();
    MyData::Sound_ = 0;
    MyData::SetSound();
    MyData::AddBox();
    Restart();  // no flush before: leaving the game writes the last changes

    // Loading again overwrites the static members, so the checks below see stored values and not
    // leftovers of the first run.
    MyData again;
    EXPECT_EQ(MyData::CoinNum(), 125);
    EXPECT_EQ(MyData::Bom_Num, 3);
    EXPECT_EQ(MyData::Tip_Num, 1);
    EXPECT_EQ(MyData::CurBox(), 1);
    EXPECT_FLOAT_EQ(music->volume(), 0.7f);
    EXPECT_FLOAT_EQ(soundVolume, 0.0f);
}

// A held prop is used up without touching the coins. With none held, it is bought and used in one
// go, so the count stays 0 and only the balance falls: 150 for Bom and Refash, 55 for ChangeImg
// (60 leaves 5). A negative count is treated as none held.
TEST_F(MyDataTest, APropIsUsedOrBoughtOnlyWhenAffordable) {
    const struct {
        bool (*use)();
        int* count;
        int held, coins;
        bool ok;
        int heldAfter, coinsAfter;
    } cases[] = {
        {&MyData::Bom, &MyData::Bom_Num, 0, 149, false, 0, 149},
        {&MyData::Bom, &MyData::Bom_Num, 0, 150, true, 0, 0},
        {&MyData::Bom, &MyData::Bom_Num, 2, 0, true, 1, 0},
        {&MyData::Refash, &MyData::Refash_Num, 0, 150, true, 0, 0},
        {&MyData::OnTip, &MyData::Tip_Num, -1, 149, false, -1, 149},
        {&MyData::ChangeImg, &MyData::Img_Num, 0, 54, false, 0, 54},
        {&MyData::ChangeImg, &MyData::Img_Num, 0, 60, true, 0, 5},
    };
    MyData data;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "held " << c.held << ", coins " << c.coins);
        *c.count = c.held;
        MyData::SetCoinNum(c.coins);
        // Cleared after the balance is set, so that only what the call under test sends is
        // compared. A use that leaves the balance alone must send nothing.
        displays->seen.clear();
        EXPECT_EQ(c.use(), c.ok);
        EXPECT_EQ(*c.count, c.heldAfter);
        EXPECT_EQ(MyData::CoinNum(), c.coinsAfter);
        EXPECT_EQ(displays->seen,
                  c.coinsAfter != c.coins ? std::vector<int>{c.coinsAfter} : std::vector<int>{});
    }
    Flush();
    auto disk = env.OpenDisk();
    // The third case left 1, and no later case touches this prop.
    EXPECT_EQ(disk->GetInt("Bom_Num", -1), 1) << "a used prop is stored";
    EXPECT_EQ(disk->GetInt("MyDataCoinNum", -1), 5);
}

TEST_F(MyDataTest, SpendingChecksTheBalanceAndEveryChangeRefreshesTheDisplays) {
    MyData data;
    EXPECT_FALSE(MyData::Unlock(101));
    EXPECT_TRUE(MyData::Unlock(100));
    EXPECT_FALSE(MyData::LookAdsBorn(1));
    MyData::AddTaskReward(300);
    EXPECT_FALSE(MyData::LookAdsBorn(3));
    EXPECT_TRUE(MyData::LookAdsBorn(2));
    EXPECT_EQ(MyData::CoinNum(), 0);
    // One entry for each successful change; the three refusals send nothing.
    EXPECT_EQ(displays->seen, (std::vector<int>{0, 300, 0}));
}

TEST_F(MyDataTest, OverGameKeepsTheBestStarsAndSavesThemStraightAway) {
    MyData data;
    // The result is the gain over the level's best: 1 from nothing, then 3 - 1 = 2, then 0 for a
    // lower score, which leaves the best at 3.
    EXPECT_EQ(MyData::OverGame(1, 5), 1);
    EXPECT_EQ(MyData::OverGame(3, 5), 2);
    EXPECT_EQ(MyData::OverGame(2, 5), 0);
    EXPECT_EQ(MyData::GetStar(5), 3);
    EXPECT_EQ(MyData::OverGame(2, 7), 2);
    EXPECT_EQ(MyData::GetSumStar(), 5);
    EXPECT_EQ(MyData::GetStar(6), 0);
    EXPECT_EQ(MyData::OverGame(3, 70000), 0) << "a level beyond the 16-bit ids is refused";
    // 70000 cut to 16 bits would be 4464, so that level must not have received the stars.
    EXPECT_EQ(MyData::GetStar(70000 - 65536), 0);

    // On disk already, without a flush, in the dictionary form.
    EXPECT_EQ(env.OpenDisk()->GetString("_StarLv"), R"({"keys":[5,7],"values":[3,2]})");

    Restart();
    MyData again;
    EXPECT_EQ(MyData::GetStar(5), 3);
    EXPECT_EQ(MyData::GetStar(7), 2);
    EXPECT_EQ(MyData::GetSumStar(), 5);
}

// The share shown is 80 percent, rounded down, and stops at 600 once the box holds 750: 749 gives
// 599.2 and shows 599.
TEST_F(MyDataTest, PiggyBankShowsItsShareAndCountsVideosOnlyWhenFull) {
    const struct {
        int box, shown;
    } cases[] = {{0, 0}, {1, 0}, {375, 300}, {749, 599}, {750, 600}, {800, 600}};
    MyData data;
    for (const auto& c : cases) {
        MyData::SetCurBox(c.box);
        EXPECT_EQ(MyData::BoxShow(), c.shown) << c.box;
    }
    EXPECT_EQ(MyData::Bfb(800), 640) << "Bfb itself is not capped";

    // One short of full, so the video is not counted; AddBox then brings the box to 750 and the
    // next two count.
    MyData::SetCurBox(749);
    MyData::SetLookAdsNum();
    EXPECT_EQ(MyData::LookAdsNum_, 0);
    MyData::AddBox();
    MyData::SetLookAdsNum();
    MyData::SetLookAdsNum();
    EXPECT_EQ(MyData::LookAdsNum_, 2);
    // Clearing the video count empties the box as well.
    MyData::ClearLookAdsNum();
    EXPECT_EQ(MyData::LookAdsNum_, 0);
    EXPECT_EQ(MyData::CurBox(), 0);
    MyData::AddBox();
    Flush();
    EXPECT_EQ(env.OpenDisk()->GetInt("_CurBox", -1), 1);
}

TEST_F(MyDataTest, TheDateKeyRunsYearMonthAndDayTogetherWithoutPadding) {
    const struct {
        int y, m, d;
        const char* ymd;
    } cases[] = {{2025, 3, 5, "202535"},
                 {2024, 1, 15, "2024115"},
                 {2024, 12, 25, "20241225"},
                 {2031, 10, 1, "2031101"}};
    for (const auto& c : cases) {
        // Only the clock matters here; no MyData needs to be loaded.
        env.clock->ms = test::LocalNoonMs(c.y, c.m, c.d);
        EXPECT_EQ(MyData::TimeYMD(), c.ymd);
    }
}

TEST_F(MyDataTest, FreeCoinClaimsCountPerDayUnderThatDaysKey) {
    env.clock->ms = test::LocalNoonMs(2025, 3, 5);
    MyData data;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(MyData::CanShowFreeCoin());
        MyData::AddFreeCoin();
    }
    EXPECT_FALSE(MyData::CanShowFreeCoin());
    Flush();
    EXPECT_EQ(env.OpenDisk()->GetInt("Coin20250305"), 3);

    Restart();
    // Set before MyData is constructed, because loading reads the claims of the current day.
    env.clock->ms = test::LocalNoonMs(2025, 3, 5);
    MyData sameDay;
    EXPECT_EQ(MyData::FreeCoinsTime_, 3);
    EXPECT_FALSE(MyData::CanShowFreeCoin());

    // Midnight passes while the game runs: the new day has its own claims.
    env.clock->ms = test::LocalNoonMs(2025, 3, 6);
    // No new MyData is loaded here, so the check itself has to notice that the date changed.
    EXPECT_TRUE(MyData::CanShowFreeCoin());
    MyData::AddFreeCoin();
    Flush();
    auto disk = env.OpenDisk();
    EXPECT_EQ(disk->GetInt("Coin20250306"), 1);
    EXPECT_EQ(disk->GetInt("Coin20250305"), 3);
}

// Unpadded, 11 January and 1 November were both "Coin2025111": a claim on one used up the other.
TEST_F(MyDataTest, FreeCoinDaysThatReadAlikeUnpaddedKeepTheirOwnClaims) {
    env.clock->ms = test::LocalNoonMs(2025, 1, 11);
    MyData data;
    // Three claims use up the day, as in the test above.
    for (int i = 0; i < 3; ++i) MyData::AddFreeCoin();
    EXPECT_FALSE(MyData::CanShowFreeCoin());
    env.clock->ms = test::LocalNoonMs(2025, 11, 1);
    EXPECT_TRUE(MyData::CanShowFreeCoin());
    EXPECT_EQ(MyData::PaddedYMD(), "20251101");
}

TEST_F(MyDataTest, ACorruptStarRecordStartsEmptyAndLosesNothingElse) {
    // In turn: broken syntax, an array instead of an object, a key that is no number, keys that
    // are no array, and a bare string.
    const char* corrupt[] = {"{not json", "[1,2]", R"({"keys":["a"],"values":[1]})",
                             R"({"keys":5,"values":[1]})", "\"text\""};
    for (const char* text : corrupt) {
        SCOPED_TRACE(text);
        Restart();
        // Written straight to the store of the new run before anything is loaded, so MyData meets
        // the values as if an earlier run had left them.
        env.store().SetInt("MyDataCoinNum", 250);
        env.store().SetInt("Tip_Num", 4);
        env.store().SetString("_StarLv", text);
        env.store().Save();

        // Has to exist before MyData, since the error is logged while loading.
        test::LogCapture errors;
        MyData data;
        EXPECT_TRUE(MyData::StarLv_.empty());
        ASSERT_EQ(errors.lines.size(), 1u);
        EXPECT_NE(errors.lines[0].find("_StarLv"), std::string::npos) << errors.lines[0];
        EXPECT_EQ(MyData::CoinNum(), 250);
        EXPECT_EQ(MyData::Tip_Num, 4);
        EXPECT_EQ(env.store().GetString("_StarLv"), text) << "kept until a new record replaces it";

        // The load started from an empty record, so level 1 gains its full 2 stars and the new
        // record replaces the corrupt text on disk.
        EXPECT_EQ(MyData::OverGame(2, 1), 2);
        EXPECT_EQ(env.OpenDisk()->GetString("_StarLv"), R"({"keys":[1],"values":[2]})");
    }
}

TEST_F(MyDataTest, TheEffectVolumeReachesAPlayerBoundAfterLoading) {
    MyData::BindSoundVolume(nullptr);
    MyData data;
    MyData::Sound_ = 80;
    MyData::SetSound();
    float late = -1;
    // Binding hands over the current volume at once: 80 becomes 0.8, although SetSound ran while
    // no player was bound.
    MyData::BindSoundVolume([&](float v) { late = v; });
    EXPECT_FLOAT_EQ(late, 0.8f);
}

}  // namespace
}  // namespace pebblix
