/*
 * Exercises a write-behind preference cache against its store and the copy on disk. Each test sets
 * values through the static PrefsCacheMgr calls, moves time with env.cache->Tick or whole app
 * frames, and compares the cached value, the store and what OpenDisk returns. A changed value
 * waits in the cache until one flush carries it into the store and on to disk. That flush comes
 * once a full second has been ticked, on the next tick for an urgent change, or when the app is
 * left.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "data/DataTestEnv.h"
#include "data/PrefsCacheMgr.h"
#include "engine/store.h"

namespace pebblix {
namespace {

using test::DataEnv;

TEST(PrefsCache, ReadsTheStoreOnceAndAnswersSetsBeforeTheyAreWritten) {
    DataEnv env;
    env.store().SetInt("n", 7);
    env.store().SetString("s", "stored");

    EXPECT_EQ(PrefsCacheMgr::GetInt("n", 1), 7);
    EXPECT_EQ(PrefsCacheMgr::GetInt("missing", 42), 42);
    EXPECT_EQ(PrefsCacheMgr::GetInt("missing", 5), 42) << "a later default does not replace the cached one";
    EXPECT_EQ(PrefsCacheMgr::GetString("s"), "stored");
    EXPECT_EQ(PrefsCacheMgr::GetString("nothing"), "");

    // The cache never rereads: a direct write behind its back is not seen.
    env.store().SetInt("n", 8);
    EXPECT_EQ(PrefsCacheMgr::GetInt("n"), 7);

    PrefsCacheMgr::SetInt("n", 9);
    PrefsCacheMgr::SetString("s", "changed");
    EXPECT_EQ(PrefsCacheMgr::GetInt("n"), 9);
    EXPECT_EQ(PrefsCacheMgr::GetString("s"), "changed");
    // The 8 is the direct write from above, so the cached 9 has not reached the store yet.
    EXPECT_EQ(env.store().GetInt("n"), 8) << "not written before the flush";
    EXPECT_FALSE(env.store().HasKey("missing")) << "reading a default writes nothing";
}

TEST(PrefsCache, ChangesWithinASecondAreWrittenOnceWithTheLastValue) {
    DataEnv env;
    PrefsCacheMgr::SetInt("k", 1);
    // The clock is not restarted by a change: 0.3 + 0.6 = 0.9 leaves both keys pending, and the
    // next 0.2 makes 1.1 and flushes them.
    env.cache->Tick(0.3);
    PrefsCacheMgr::SetInt("k", 2);
    PrefsCacheMgr::SetString("t", "a");
    PrefsCacheMgr::SetString("t", "b");
    EXPECT_EQ(env.cache->pendingCount(), 2u) << "one entry per key, however often it changes";
    env.cache->Tick(0.6);
    EXPECT_FALSE(env.store().HasKey("k"));

    env.cache->Tick(0.2);  // the second is over
    EXPECT_EQ(env.cache->pendingCount(), 0u);
    auto disk = env.OpenDisk();
    EXPECT_EQ(disk->GetInt("k"), 2);
    EXPECT_EQ(disk->GetString("t"), "b");
    EXPECT_EQ(env.store().pendingCount(), 0u) << "committed in the flush";

    // The clock starts again: a change now waits for the next full second.
    PrefsCacheMgr::SetInt("k", 3);
    env.cache->Tick(0.9);
    EXPECT_EQ(env.OpenDisk()->GetInt("k"), 2);
    env.cache->Tick(0.2);
    EXPECT_EQ(env.OpenDisk()->GetInt("k"), 3);
}

TEST(PrefsCache, RightNowChangeIsWrittenOnTheNextFrame) {
    DataEnv env;
    env.cache->Tick(0.1);
    PrefsCacheMgr::SetInt("REMOVE_ADS", 1, true);
    // No time passes in this tick and only 0.1 passed before, so the third argument of SetInt
    // alone causes the write.
    env.cache->Tick(0.0);
    EXPECT_EQ(env.OpenDisk()->GetInt("REMOVE_ADS"), 1);
}

TEST(PrefsCache, TheFrameDrivesTheFlushEvenWhenGameTimeStands) {
    DataEnv env;
    env.app->time().SetTimeScale(0);  // a paused game still saves
    PrefsCacheMgr::SetInt("k", 5);
    // 30 frames are 0.5 s and 40 more bring about 1.17 s, so the flush falls in the second loop.
    // The cache has to count unscaled time for this to work.
    for (int i = 0; i < 30; ++i) env.app->Step(1.0 / 60);
    EXPECT_FALSE(env.OpenDisk()->HasKey("k"));
    for (int i = 0; i < 40; ++i) env.app->Step(1.0 / 60);
    EXPECT_EQ(env.OpenDisk()->GetInt("k"), 5);
}

TEST(PrefsCache, AlsoCommitsWhatOthersWroteStraightToTheStore) {
    DataEnv env;
    env.store().SetInt("rotateBtn", 1);
    // The cache has no entry of its own here, so a flush must commit the store even when nothing
    // is pending.
    env.cache->Tick(1.1);
    EXPECT_EQ(env.OpenDisk()->GetInt("rotateBtn"), 1);
}

// Closing the game in any way keeps the last second of changes.
TEST(PrefsCache, FlushesWhenTheAppIsPausedLosesFocusOrGoesAway) {
    const struct {
        const char* what;
        std::function<void(DataEnv&)> leave;
    } cases[] = {
        {"pause", [](DataEnv& e) { e.app->SetPaused(true); }},
        {"focus loss", [](DataEnv& e) { e.app->SetFocused(false); }},
        {"teardown", [](DataEnv& e) { e.Stop(); }},
        {"scene cleared", [](DataEnv& e) { e.app->scene().Clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DataEnv env;
        PrefsCacheMgr::SetInt("MyDataCoinNum", 321);
        PrefsCacheMgr::SetString("lge", "French");
        // Only 0.2 s pass, so a timed flush cannot be what puts the values on disk.
        env.cache->Tick(0.2);
        c.leave(env);
        auto disk = env.OpenDisk();
        EXPECT_EQ(disk->GetInt("MyDataCoinNum"), 321);
        EXPECT_EQ(disk->GetString("lge"), "French");
    }
}

TEST(PrefsCache, ResumingOrRegainingFocusDoesNotFlush) {
    DataEnv env;
    env.app->SetPaused(true);
    env.app->SetFocused(false);
    // Set after the pause and the focus loss, so only the two returning calls could flush it.
    PrefsCacheMgr::SetInt("k", 1);
    env.app->SetPaused(false);
    env.app->SetFocused(true);
    EXPECT_EQ(env.cache->pendingCount(), 1u);
}

TEST(PrefsCache, WithoutACacheValuesGoStraightToTheStore) {
    DataEnv env;
    env.app->scene().Clear();  // the cache is gone, as late in a teardown
    ASSERT_EQ(PrefsCacheMgr::inst(), nullptr);
    PrefsCacheMgr::SetInt("late", 4);
    EXPECT_EQ(PrefsCacheMgr::GetInt("late"), 4);
    // No tick has run, so the fallback must commit as well as set.
    EXPECT_EQ(env.OpenDisk()->GetInt("late"), 4);
}

}  // namespace
}  // namespace pebblix
