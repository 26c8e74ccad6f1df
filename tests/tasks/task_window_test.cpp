// The task window's claims (one, all, the coin flight) and what survives a kill of the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/MyData.h"
#include "data/PrefsCacheMgr.h"
#include "data/Serialization.h"
#include "data/TaskMgr.h"
#include "engine/store.h"
#include "harness/GameHarness.h"
#include "meta/TaskWnd.h"
#include "toolkit/Controller.h"
#include "toolkit/GComponent.h"
#include "toolkit/GList.h"
#include "ui/UIUtils.h"
#include "ui/UiTestUtil.h"

namespace pebblix {
namespace {

namespace fs = std::filesystem;
using test::GameHarness;
using test::TempDir;
using T = TaskType;

// Tests that look at the saved files pass a directory they own, since they have to copy the store
// out of it.
GameOptions Quiet(const std::string& dir = "") {
    GameOptions o;
    o.lang = "English";
    o.dataDir = dir;
    o.settings = {"ads.demoEnabled=false"};
    return o;
}

// Gives the row's page on its "status" controller. A null item, a plain object or a row without
// that controller gives -1, so a test fails on the comparison and does not crash. Page 1 is the
// one the tests expect on a row that can be claimed.
int Status(toolkit::GObject* item) {
    auto* c = item && item->asCom() ? item->asCom()->GetController("status") : nullptr;
    return c ? c->selectedIndex() : -1;
}

// Seven finished tasks are listed and one tap claims four of them. The test notes the first four
// ids before the tap, then compares them with what the manager reports as claimed, so it holds
// whatever order the list puts the tasks in.
TEST(TaskWindow, ClaimAllTakesTheFirstFourOfSevenAndFliesTheirCoins) {
    GameHarness h(Quiet());
    test::StartUp(h);
    std::vector<TaskData> defs;
    const T types[] = {T::LOOK_ADS_EVE_DAY,  T::SHARE_GAME_EVE_DAY, T::COMPLETE_LV_EVE_DAY,
                       T::USE_TOOLS_EVE_DAY, T::CLAIM_COIN_EVE_DAY, T::ONLINE_TIME,
                       T::CONTINUE};
    for (int i = 0; i < 7; ++i) {
        TaskData d;
        // The tasks get ids 100 to 106 and rewards of 10 to 70 coins.
        d.ID_ = 100 + i;
        d.Name_ = "完成任务";
        d.Desc_ = "完成{0}个任务";
        d.bType = types[i];
        d.IsDaily = 1;
        d.Reward = 10 * (i + 1);
        d.IntParams = 1;
        defs.push_back(d);
    }
    // Declared after the harness, so it is destroyed before it. The static TaskMgr calls below are
    // expected to work on these seven definitions.
    TaskMgr mgr(defs, false);
    // IntParams is 1 for each task, so a single step finishes it.
    for (T t : types) TaskMgr::Complete(t, 1, true);
    // Set after the tasks are completed, so that the balance read later holds nothing but the
    // claimed rewards.
    MyData::SetCoinNum(0);

    TaskWnd* w = TaskWnd::Instance();
    ASSERT_TRUE(w && w->Wnd());
    w->ShowPage(TaskWnd::kDailyPage);
    h.Run(0.8);
    toolkit::GList* list = w->List();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(w->Listed().size(), 7u);
    ASSERT_GE(list->numChildren(), 4);
    std::vector<int> firstFour;
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(Status(list->GetChildAt(k)), 1);
        // A child index counts rendered rows while Listed() is indexed by item, so the index has
        // to be converted before the lookup.
        firstFour.push_back(w->Listed()[list->ChildIndexToItemIndex(k)]->ID_);
    }
    // The label counts the rows rendered now, not a fixed four: with five rows it reads "5/7".
    EXPECT_EQ(w->Wnd()->GetChildByPath("dipanel.allnum")->text(), std::to_string(list->numChildren()) + "/7");

    test::TapObject(h, w->ClaimAllBtn());
    // Two frames are enough to start the claims but not to land a coin, so the lock must be held
    // while the balance is still 0.
    h.Frames(2);
    EXPECT_GT(UIUtils::TouchLockCount(), 0) << "no taps while the claims run";
    EXPECT_EQ(MyData::CoinNum(), 0) << "the coins are paid when they land";
    h.Run(3.0);
    // The expected sum is built from the tasks found claimed. If those are ids 100 to 103, it is
    // 10 + 20 + 30 + 40 = 100 coins.
    int claimed = 0, coins = 0;
    for (const TaskData& d : mgr.Data())
        if (TaskMgr::GetStatus(d.ID_)->Claimed()) {
            ++claimed;
            coins += d.Reward;
            EXPECT_NE(std::find(firstFour.begin(), firstFour.end(), d.ID_), firstFour.end()) << d.ID_;
        }
    EXPECT_EQ(claimed, 4);
    EXPECT_EQ(MyData::CoinNum(), coins);
    EXPECT_EQ(w->Listed().size(), 3u) << "claimed tasks leave the list";
    EXPECT_TRUE(w->ClaimAllBtn()->enabled()) << "three more to claim";
    // The lock is a count, so each one taken during the claims must have been given back, or the
    // screen would stay deaf to taps.
    EXPECT_EQ(UIUtils::TouchLockCount(), 0);
}

// The data directory as a killed process leaves it: what the store has committed, nothing more.
std::unique_ptr<TempDir> Kill(const std::string& dataDir) {
    // Commits may still sit in SQLite's write-ahead log and not yet in prefs.db, so the side files
    // are copied along with it. They can be absent once the database has been closed, hence the
    // check for each file.
    auto copy = std::make_unique<TempDir>();
    for (const char* f : {"prefs.db", "prefs.db-wal", "prefs.db-shm"})
        if (fs::exists(fs::path(dataDir) / f)) fs::copy_file(fs::path(dataDir) / f, copy->path() / f);
    return copy;
}

// What a new run would read from such a directory.
struct Reopened {
    // Must stay above `store`: members are built in this order and destroyed in reverse, so the
    // store opens inside an existing directory and closes before that directory object goes.
    std::unique_ptr<TempDir> dir;
    engine::KeyValueStore store;
    std::map<int, TaskStatus> tasks;
    explicit Reopened(std::unique_ptr<TempDir> d)
        : dir(std::move(d)), store((dir->path() / "prefs.db").string()) {
        // Text that does not parse as a task record leaves `tasks` empty, and the test then reads
        // default values.
        if (auto s = Serialization<int, TaskStatus>::FromJson(store.GetString(TaskMgr::kKey)))
            tasks = s->target;
    }
    // operator[] adds a default status for an unknown id, so a task that was never saved reads as
    // no progress and does not throw.
    int Progress(int id) { return tasks[id].Params(); }
    bool Claimed(int id) { return tasks[id].Claimed(); }
    // The fallback of -1 tells a balance that was never stored from a stored balance of 0.
    int Coins() { return store.GetInt("MyDataCoinNum", -1); }
};

constexpr int kBomTier = 2019;  // "use 5 bombs", 50 coins

// Each step adds one bomb and then uses a different way to save, so the stored count tells which
// save worked: 0 before any, then 1 after the pause, 2 after the lost focus, 3 after the delay and
// 4 after the shutdown.
TEST(TaskSaving, ProgressReachesTheStoreOnPauseAndQuitAndWithinTheDeferredSave) {
    TempDir dir;
    {
        GameHarness h(Quiet(dir.str()));
        test::StartUp(h);
        TaskMgr::CompleteTool(T::USE_BOM);
        h.Run(2.0);
        {
            Reopened r(Kill(dir.str()));
            EXPECT_EQ(r.Progress(kBomTier), 0) << "the task record waits for its deferred save";
        }
        h.app().scene().BroadcastPause(true);
        {
            Reopened r(Kill(dir.str()));
            EXPECT_EQ(r.Progress(kBomTier), 1) << "a pause saves it at once";
        }
        TaskMgr::CompleteTool(T::USE_BOM);
        h.app().scene().BroadcastFocus(false);
        {
            Reopened r(Kill(dir.str()));
            EXPECT_EQ(r.Progress(kBomTier), 2) << "so does losing focus";
        }
        TaskMgr::CompleteTool(T::USE_BOM);
        // Two seconds past the delay leave room for the written record to reach the database as
        // well.
        h.Run(TaskMgr::kSaveDelay + 2);
        {
            Reopened r(Kill(dir.str()));
            EXPECT_EQ(r.Progress(kBomTier), 3) << "and the deferred save after a minute";
        }
        // No frame runs after this one. Only the harness going out of scope at the next brace can
        // save it.
        TaskMgr::CompleteTool(T::USE_BOM);
    }
    Reopened r(Kill(dir.str()));
    EXPECT_EQ(r.Progress(kBomTier), 4) << "quitting saves what is left";
}

// A claim has two states for a while: taken in memory at the tap, still open in the store until
// the coin lands. A kill in between must give the player the reward again, never lose it.
TEST(TaskSaving, AKillNeverLosesAClaimedReward) {
    TempDir dir;
    GameHarness h(Quiet(dir.str()));
    test::StartUp(h);
    // Five is the tier's target, so this one call makes it ready to claim.
    TaskMgr::Complete(T::USE_BOM, 5);
    MyData::SetCoinNum(100);
    TaskWnd* w = TaskWnd::Instance();
    w->ShowPage(TaskWnd::kAchievementPage);
    h.Run(0.8);
    toolkit::GObject* item = w->ItemOf(kBomTier);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(Status(item), 1);
    test::TapObject(h, item->asCom()->GetChild("ClaimBtn"));
    h.Frames(2);
    ASSERT_TRUE(TaskMgr::GetStatus(kBomTier)->Claimed()) << "a second tap cannot claim again";
    // Anything that saves while the coin is in the air keeps the task open.
    TaskMgr::Save();
    // Forces the cached values out to the database. Without it the copy below could show an older
    // record and the check would prove nothing about a save made in flight.
    PrefsCacheMgr::inst()->Flush();
    {
        Reopened r(Kill(dir.str()));
        EXPECT_FALSE(r.Claimed(kBomTier)) << "killed in flight: the reward is still there to take";
        EXPECT_EQ(r.Progress(kBomTier), 5);
        EXPECT_EQ(r.Coins(), 100);
    }
    // Time for the coin to land, plus MaxUpdate for the cache to write on its own, as nothing
    // calls Flush here. The 50 coins of the tier bring 100 to 150.
    h.Run(1.6 + PrefsCacheMgr::MaxUpdate);
    EXPECT_EQ(MyData::CoinNum(), 150);
    Reopened r(Kill(dir.str()));
    EXPECT_TRUE(r.Claimed(kBomTier));
    EXPECT_EQ(r.Coins(), 150) << "coins and claim reach the store together";
}

}  // namespace
}  // namespace pebblix
