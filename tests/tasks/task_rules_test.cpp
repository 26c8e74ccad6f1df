// The task counters, the red dot, daily and online-time resets, the tiers, the achievement rows and
// the toast, on task managers with small definition lists.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/DataTestEnv.h"
#include "data/MyData.h"
#include "data/PrefsCacheMgr.h"
#include "data/TableBase.h"
#include "data/TaskManager.h"
#include "data/TaskMgr.h"
#include "harness/GameHarness.h"
#include "meta/ChengJiuWnd.h"
#include "meta/TaskWnd.h"
#include "meta/TipWnd.h"
#include "platform/GameServices.h"
#include "platform/UserSDKMgr.h"
#include "toolkit/Controller.h"
#include "toolkit/GComponent.h"
#include "ui/UiTestUtil.h"

namespace pebblix {
namespace {

using test::GameHarness;
using T = TaskType;

// Builds one definition row. In these tests daily 1 marks a daily task and 2 a long-term one; an
// empty achievement with lv 0 makes a plain task that belongs to no achievement row. Name and
// description are the same for each row, as the counting rules do not look at them.
TaskData Def(int id, TaskType type, int goal, int daily = 1, int reward = 10, int lv = 0,
             std::string achievement = "") {
    TaskData d;
    d.ID_ = id;
    d.Name_ = "观看视频";
    d.Desc_ = "观看{0}次视频";
    d.bType = type;
    d.IsDaily = daily;
    d.Reward = reward;
    d.IntParams = goal;
    d.lv = lv;
    d.achievement = std::move(achievement);
    return d;
}

// The language is fixed because the toast test compares translated text.
GameOptions Quiet() {
    GameOptions o;
    o.lang = "English";
    o.settings = {"ads.demoEnabled=false"};
    return o;
}

// A game whose task manager is replaced by one over `defs`, with a date the test sets and the
// toasts recorded.
struct Tasks {
    // Declared before mgr, so the manager is destroyed first, while the game it runs in still
    // exists.
    GameHarness h{Quiet()};
    std::unique_ptr<TaskMgr> mgr;
    int date = 20240105;
    std::vector<std::pair<int, TaskType>> toasts;

    explicit Tasks(std::vector<TaskData> defs) { Make(std::move(defs)); }
    // Replaces the manager but keeps the game and its saved progress, so a second call in a test
    // acts as the next start. The old manager goes before the new one is built, because the static
    // TaskMgr functions act on the live manager and two must not overlap. The hooks capture this,
    // so a Tasks object must stay where it was built.
    void Make(std::vector<TaskData> defs) {
        mgr.reset();
        mgr = std::make_unique<TaskMgr>(std::move(defs), false);
        mgr->today = [this] { return date; };
        mgr->onGoalReached = [this](int lv, TaskType t) { toasts.push_back({lv, t}); };
    }
    // The id must belong to one of the current definitions, as the status is used without a null
    // check.
    int P(int id) { return TaskMgr::GetStatus(id)->Params(); }
    bool Claimed(int id) { return TaskMgr::GetStatus(id)->Claimed(); }
};

// ---- counting

struct CountCase {
    const char* name;
    std::vector<TaskData> defs;
    // Runs once the manager for defs is in place and reaches it through TaskMgr's static
    // functions.
    std::function<void()> act;
    std::vector<std::pair<int, int>> progress;  // id, expected progress
    bool red;
    size_t toasts;
};

// The toast and the completed-tasks count depend on landing exactly on the goal, while the red dot
// needs progress at or past it. In the third case the prop task hits 1, which raises the
// completed-tasks counter to its own goal of 1. That hit counts as another completed task and
// makes it 2, and since 2 is past the goal the chain stops there, with two toasts.
TEST(TaskCounting, CountersAddSetAndCompleteAsTheTableSays) {
    const std::vector<CountCase> cases = {
        {"a balance jumping past the goal lights the dot without a toast or a completed task",
         {Def(1, T::CLAIM_COIN_EVE_DAY, 100), Def(2, T::COMPLETE_EVEDAY, 5)},
         [] {
             // The third argument makes the call set the progress instead of adding to it: 90 and
             // then 150 leave 150, not 240. The value 100 is skipped over, so there is no exact
             // hit.
             TaskMgr::Complete(T::CLAIM_COIN_EVE_DAY, 90, true);
             TaskMgr::Complete(T::CLAIM_COIN_EVE_DAY, 150, true);
         },
         {{1, 150}, {2, 0}},
         true,
         0},
        {"an exact hit toasts and counts one completed task",
         {Def(1, T::CLAIM_COIN_EVE_DAY, 100, 2, 10, 1), Def(2, T::COMPLETE_EVEDAY, 5)},
         [] { TaskMgr::Complete(T::CLAIM_COIN_EVE_DAY, 100, true); },
         {{1, 100}, {2, 1}},
         true,
         1},
        {"reaching a completed-tasks goal counts itself once more",
         {Def(1, T::USE_TOOLS_EVE_DAY, 1), Def(2, T::COMPLETE_EVEDAY, 1)},
         [] { TaskMgr::Complete(T::USE_TOOLS_EVE_DAY); },
         {{1, 1}, {2, 2}},
         true,
         2},
        {"a prop counts for its own type and for props used",
         {Def(1, T::USE_TIP, 5, 2), Def(2, T::USE_TOOLS_EVE_DAY, 5), Def(3, T::USE_BOM, 5, 2)},
         [] {
             TaskMgr::CompleteTool(T::USE_TIP);
             TaskMgr::CompleteTool(T::USE_TIP);
         },
         {{1, 2}, {2, 2}, {3, 0}},
         false,
         0},
        {"a level start sets all four level counters to the highest level",
         {Def(1, T::COMPLETE_LV, 50, 2), Def(2, T::COMPLETE_LV_I, 50, 2), Def(3, T::COMPLETE_LV_SUPER, 50, 2),
          Def(4, T::COMPLETE_LV_EVE_DAY, 50)},
         [] {
             // Each call overwrites the counters. The later 7 replaces 12, so the value is neither
             // a sum nor a kept maximum.
             TaskMgr::CompleteLv(12);
             TaskMgr::CompleteLv(7);
         },
         {{1, 7}, {2, 7}, {3, 7}, {4, 7}},
         false,
         0},
        {"a video counts for both video tasks",
         {Def(1, T::LOOK_ADS, 3, 2), Def(2, T::LOOK_ADS_EVE_DAY, 3)},
         [] { TaskMgr::CompleteLookAds(); },
         {{1, 1}, {2, 1}},
         false,
         0},
        {"a counter near the top saturates instead of wrapping",
         {Def(1, T::USE_COIN, 10, 2)},
         [] {
             // The first call jumps far past the goal of 10, which is why no toast is expected.
             // Adding 5 more must stay at INT_MAX, since signed overflow is undefined in C++.
             TaskMgr::Complete(T::USE_COIN, INT_MAX);
             TaskMgr::Complete(T::USE_COIN, 5);
         },
         {{1, INT_MAX}},
         true,
         0},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new game per row keeps counters and toasts from leaking into the next case. It has to
        // exist before act runs.
        Tasks t(c.defs);
        c.act();
        for (auto [id, want] : c.progress) EXPECT_EQ(t.P(id), want) << "task " << id;
        EXPECT_EQ(TaskMgr::IsRed(), c.red);
        EXPECT_EQ(t.toasts.size(), c.toasts);
    }
}

TEST(TaskCounting, CoinsAndVideosCountWhereTheyHappen) {
    // The goals are out of reach of the amounts used, so no completion mixes into the counts.
    Tasks t({Def(1, T::CLAIM_COIN_EVE_DAY, 500), Def(2, T::USE_COIN, 1000, 2), Def(3, T::LOOK_ADS, 5, 2)});
    // SetCoinNum sets the balance outright, while SetCoin applies a change: 300 + 50 = 350, and
    // later 350 - 120 = 230. The claim task keeps 350, the balance at the last gain.
    MyData::SetCoinNum(300);
    MyData::SetCoin(50);
    EXPECT_EQ(t.P(1), 350) << "a gain sets the progress to the new balance";
    MyData::SetCoin(-120);
    EXPECT_EQ(t.P(2), 120) << "a spend adds what was spent";
    EXPECT_EQ(t.P(1), 350) << "a spend leaves the balance task alone";
    MyData::SetCurBox(750);
    // Read before the video, as the static may already hold a count from earlier.
    const int bank = MyData::LookAdsNum_;
    TaskMgr::CompleteLookAds();
    EXPECT_EQ(t.P(3), 1);
    EXPECT_EQ(MyData::LookAdsNum_, bank + 1) << "a video with a full piggy bank counts there too";
}

TEST(TaskCounting, TwoTiersOfOneTypeListTheFirstUntilItIsClaimed) {
    Tasks t({Def(1, T::USE_BOM, 10, 2, 50), Def(2, T::USE_BOM, 50, 2, 100), Def(3, T::USE_TIP, 5, 2)});
    // Both bomb tiers count each use, so the first stands at 12 of 10 and the second at 12 of 50.
    for (int i = 0; i < 12; ++i) TaskMgr::CompleteTool(T::USE_BOM);
    std::vector<const TaskData*> list;
    // The result is 1 although two entries are listed, so it is not the length of the list. The
    // second bomb tier is held back while the first is unclaimed.
    EXPECT_EQ(TaskMgr::GetDatas(2, list), 1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->ID_, 1) << "the complete tier first (highest ratio)";
    EXPECT_EQ(list[1]->ID_, 3);
    // The same vector is passed again, which also shows that old entries are removed before
    // filling.
    EXPECT_TRUE(TaskMgr::GetDatas(1, list) == 0 && list.empty()) << "no daily task among them";

    // From a balance of 0, the coins afterwards are exactly what the claims paid.
    MyData::SetCoinNum(0);
    EXPECT_TRUE(TaskMgr::Claim(1));
    EXPECT_EQ(MyData::CoinNum(), 50);
    EXPECT_FALSE(TaskMgr::Claim(1)) << "a second claim is ignored";
    EXPECT_FALSE(TaskMgr::Claim(2)) << "an unfinished tier cannot be claimed";
    EXPECT_EQ(MyData::CoinNum(), 50);
    // Asked for again after the claim, because the list is a snapshot and does not follow later
    // changes.
    TaskMgr::GetDatas(2, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->ID_, 2) << "the next tier, whose progress already holds every bomb";
    EXPECT_EQ(t.P(2), 12);
}

TEST(TaskCounting, CheckRedCountsTheClaimableTasks) {
    Tasks t({Def(1, T::USE_TIP, 1, 2), Def(2, T::USE_BOM, 1, 2), Def(3, T::USE_PASS, 1, 2)});
    TaskMgr::CompleteTool(T::USE_TIP);
    TaskMgr::CompleteTool(T::USE_BOM);
    // Recounts the claimable tasks. Two of the three are at 1 of 1 and the third is still at 0,
    // hence 2.
    TaskMgr::CheckRed();
    EXPECT_TRUE(TaskMgr::IsRed());
    EXPECT_EQ(TaskMgr::RedNum(), 2);
    TaskMgr::Claim(1);
    TaskMgr::Claim(2);
    TaskMgr::CheckRed();
    EXPECT_FALSE(TaskMgr::IsRed());
    EXPECT_EQ(TaskMgr::RedNum(), 0);
}

TEST(TaskDefinitions, TheShippedTableGivesEveryAchievementItsTiers) {
    // Starts a game with an empty list just to have its scene and tables, then swaps in a
    // default-built manager, which reads its definitions from the table.
    Tasks t({});
    t.mgr.reset();
    t.mgr = std::make_unique<TaskMgr>();
    int daily = 0, tiers = 0;
    // The conditional picks which counter to increment: daily rows go to one, all others to the
    // other.
    for (const TaskData& d : t.mgr->Data()) (d.IsDaily == 1 ? daily : tiers)++;
    EXPECT_EQ(daily, 7);
    EXPECT_EQ(tiers, 42);
    for (const TaskData& d : t.mgr->Data()) {
        SCOPED_TRACE(d.ID_);
        EXPECT_GT(d.IntParams, 0);
        if (d.IsDaily == 1) continue;
        // Asserted because the name is dereferenced on the next line.
        ASSERT_NE(ChengJiuWnd::Name(d.bType), nullptr) << "a long-term task is an achievement tier";
        EXPECT_EQ(*ChengJiuWnd::Name(d.bType), d.achievement);
        EXPECT_GE(d.lv, 1);
    }
}

TEST(TaskDefinitions, MalformedRowsAreLeftOutWithALogLine) {
    Tasks t({});
    engine::GameObject* holder = t.h.app().scene().Find("Task");
    ASSERT_NE(holder, nullptr);
    // Two heading rows, then four data rows of which one is valid. The second has an unknown type
    // 99, the third a goal of 0, and the fourth repeats id 1, so the first row with an id wins.
    holder->GetComponent<TableAsset>()->SetText(
        "编号\t名称\t描述\t类型\t星数\t每日\t奖励\t目标\t字符串参数\t共存\t等级\t成就\n"
        "ID\tName\tDesc\tbType\tStarNum\tIsDaily\tReward\tIntParams\tStrParams\tUICoexist\tlv\tachievement\n"
        "1\t观看视频\t观看{0}次视频\t1\t0\t1\t100\t3\t\t0\t0\t\n"
        "2\t观看视频\t观看{0}次视频\t99\t0\t1\t100\t3\t\t0\t0\t\n"
        "3\t观看视频\t观看{0}次视频\t1\t0\t1\t100\t0\t\t0\t0\t\n"
        "1\t观看视频\t观看{0}次视频\t4\t0\t1\t100\t3\t\t0\t0\t\n");
    // Drops the table already parsed, so that the next manager reads the text set above.
    TaskManager::instance().Unload();
    test::LogCapture errors;
    t.mgr.reset();
    t.mgr = std::make_unique<TaskMgr>();
    ASSERT_EQ(t.mgr->Data().size(), 1u);
    EXPECT_EQ(t.mgr->Data()[0].ID_, 1);
    // One line for each row left out: 4 rows less the 1 kept.
    EXPECT_EQ(errors.lines.size(), 3u);
}

TEST(TaskDefinitions, AnUnreadableSaveStartsWithoutProgressAndLenientRecordsKeepTheRest) {
    Tasks t({Def(1, T::USE_TIP, 3), Def(2, T::USE_BOM, 3)});
    PrefsCacheMgr::SetString(TaskMgr::kKey, "{not json");
    t.Make({Def(1, T::USE_TIP, 3), Def(2, T::USE_BOM, 3)});
    EXPECT_EQ(t.P(1), 0);
    // Each field is read on its own. In the first record the text "two" gives progress 0 while its
    // claimed flag is still kept; in the second, progress 2 is kept and the time of 99 comes back
    // as 31.
    PrefsCacheMgr::SetString(
        TaskMgr::kKey,
        R"({"keys":[1,2],"values":[{"_Parms":"two","_Claimed":true},{"_Parms":2,"_Time":99}]})");
    t.Make({Def(1, T::USE_TIP, 3), Def(2, T::USE_BOM, 3)});
    EXPECT_EQ(t.P(1), 0);
    EXPECT_TRUE(t.Claimed(1));
    EXPECT_EQ(t.P(2), 2);
    EXPECT_EQ(TaskMgr::GetStatus(2)->Time_, 31);
}

// ---- resets

TEST(TaskResets, DailyTasksResetOnAnotherDate) {
    struct Case {
        const char* name;
        int written;  // date of the progress
        bool legacy;  // saved before whole dates were kept: only the day of the month
        int today;
        bool reset;
    };
    const Case cases[] = {
        {"the same day", 20240105, false, 20240105, false},
        {"the next day", 20240105, false, 20240106, true},
        {"the 5th of a later month", 20240105, false, 20240205, true},
        {"an old record, same day of the month", 20240105, true, 20240205, false},
        {"an old record, another day", 20240105, true, 20240106, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tasks t({Def(1, T::USE_TIP, 3, 1), Def(2, T::USE_BOM, 3, 2)});
        // Set before the props are used, because progress is stamped with the date on which it is
        // made.
        t.date = c.written;
        TaskMgr::CompleteTool(T::USE_TIP);
        TaskMgr::CompleteTool(T::USE_BOM);
        // A zero date stands for an old record, which leaves just the day of the month to compare.
        // 5 January and 5 February then look like the same day and the progress stays.
        if (c.legacy) TaskMgr::GetStatus(1)->Date_ = 0;
        t.date = c.today;
        // The check compares the stamp with today and clears outdated daily progress before it
        // looks for claimable tasks.
        TaskMgr::CheckRed();
        EXPECT_EQ(t.P(1), c.reset ? 0 : 1);
        EXPECT_EQ(t.P(2), 1) << "long-term tasks never reset";
    }
}

TEST(TaskResets, TheFirstCheckTenSecondsAfterStartResetsYesterday) {
    Tasks t({Def(1, T::USE_TIP, 1, 1)});
    TaskMgr::CompleteTool(T::USE_TIP);
    t.Make({Def(1, T::USE_TIP, 1, 1)});  // the next start
    t.date = 20240106;
    // The saved progress of 1 of 1 could be claimed, yet the dot stays off after loading until the
    // first check has run.
    EXPECT_FALSE(TaskMgr::IsRed());
    t.mgr->Tick(TaskMgr::kCheckDelay - 0.5);
    EXPECT_EQ(t.P(1), 1);
    // The two ticks add up to half a second past the delay, so the check falls inside this one.
    t.mgr->Tick(1.0);
    EXPECT_EQ(t.P(1), 0) << "yesterday's progress goes";
    EXPECT_FALSE(TaskMgr::IsRed());
    TaskMgr::CompleteTool(T::USE_TIP);
    t.mgr->Tick(TaskMgr::kCheckDelay);
    EXPECT_EQ(t.P(1), 1) << "once per start";
    EXPECT_TRUE(TaskMgr::IsRed());
}

TEST(TaskResets, OnlineMinutesStartFromZeroEveryRunButAClaimStays) {
    GameHarness h(Quiet());
    // Uses the shipped table instead of a small list; tasks 2007 and 1006 both have their online
    // minutes cleared by a new run.
    test::StartUp(h);
    for (int i = 0; i < 10; ++i) TaskMgr::Complete(T::ONLINE_TIME);
    ASSERT_EQ(TaskMgr::GetStatus(2007)->Params(), 10);
    EXPECT_TRUE(TaskMgr::Claim(2007));
    h.Restart();
    test::StartUp(h);
    EXPECT_EQ(TaskMgr::GetStatus(2007)->Params(), 0) << "the same day, a new run";
    EXPECT_EQ(TaskMgr::GetStatus(1006)->Params(), 0);
    EXPECT_TRUE(TaskMgr::GetStatus(2007)->Claimed()) << "a tier paid once is not paid again";
    // Brings the progress to the goal again, so the refusal below comes from the stored claim and
    // not from missing minutes.
    for (int i = 0; i < 10; ++i) TaskMgr::Complete(T::ONLINE_TIME);
    EXPECT_FALSE(TaskMgr::Claim(2007));
}

// ---- achievements

TEST(Achievements, RowsFoldTheirTiers) {
    struct Case {
        const char* name;
        int progress;
        // The number of tiers reached. Value and max are measured against the first tier not yet
        // reached, as in 60 of 200 with the tiers 10 and 50 done. When no tier is left, both are
        // INT_MAX.
        int light;
        int value, max;
    };
    const Case cases[] = {
        {"none reached", 4, 0, 4, 10},
        {"two of three", 60, 2, 60, 200},
        {"all reached", 250, 3, INT_MAX, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Five definitions fold into two rows: three bomb tiers into one, the single hint tier
        // into another, and the daily hint task without an achievement into none.
        Tasks t({Def(1, T::USE_BOM, 10, 2, 10, 1, "轰炸机"), Def(2, T::USE_BOM, 50, 2, 10, 2, "轰炸机"),
                 Def(3, T::USE_BOM, 200, 2, 10, 3, "轰炸机"), Def(4, T::USE_TIP, 5, 2, 10, 1, "有如神助"),
                 Def(5, T::USE_TIP, 8, 1)});
        TaskMgr::Complete(T::USE_BOM, c.progress);
        TaskMgr::Complete(T::USE_TIP, 5);
        ChengJiuWnd page;
        page.InitUnit();
        ASSERT_EQ(page.Units().size(), 2u) << "one row per achievement, plain tasks left out";
        // The more advanced row comes first. The hint row has its one tier reached, so it leads
        // while the bombs stand at 4 of 10; at 60 and 250 the bombs have two and three tiers and
        // take the lead.
        const bool bombFirst = c.progress >= 10;
        const ChengjiuUnit& bomb = page.Units()[bombFirst ? 0 : 1];
        EXPECT_EQ(bomb.Name_, "轰炸机");
        EXPECT_EQ(bomb.Type_, T::USE_BOM);
        EXPECT_EQ(bomb.Light_, c.light);
        EXPECT_EQ(bomb.Value_, c.value);
        EXPECT_EQ(bomb.MaxValue_, c.max);
    }
}

TEST(Achievements, ToastShowsEachTierOnceAndReportsIt) {
    GameHarness h(Quiet());
    test::StartUp(h);
    auto services = std::make_unique<LoggingGameServices>();
    // Ownership moves to UserSDKMgr below, so this plain pointer is kept to read the reports and
    // is valid as long as the manager holds the services.
    LoggingGameServices* log = services.get();
    ASSERT_NE(UserSDKMgr::inst(), nullptr);
    UserSDKMgr::inst()->SetServices(std::move(services));
    TipWnd* tip = TipWnd::inst();
    ASSERT_TRUE(tip && tip->Wnd());
    auto* lv = tip->com()->asCom()->GetController("lv");
    ASSERT_NE(lv, nullptr);

    tip->ShowTip(1, T::USE_BOM);
    EXPECT_TRUE(tip->Visible());
    // The icon is looked up by the untranslated achievement name, while the text shown is its
    // English translation.
    EXPECT_EQ(tip->com()->icon(), "ui://Game/轰炸机");
    EXPECT_EQ(tip->com()->text(), "Bomber");
    tip->ShowTip(1, T::USE_BOM);  // the same tier again: nothing
    tip->ShowTip(7, T::COMPLETE_LV_I);
    EXPECT_EQ(lv->selectedIndex(), lv->pageCount() - 1) << "a tier above the last page shows the last";
    tip->ShowTip(2, T::None);  // a kind without an achievement: shown, but nothing reported
    // Four calls so far but two reports: the repeated tier and the kind without an achievement add
    // none.
    ASSERT_EQ(log->reports.size(), 2u);
    EXPECT_EQ(log->reports[0].id, "demo_ach_44");
    EXPECT_TRUE(log->reports[0].steps);
    EXPECT_EQ(log->reports[0].value, 1);
    EXPECT_EQ(log->reports[1].id, "demo_ach_10");
    EXPECT_FALSE(log->reports[1].steps);
    EXPECT_EQ(log->reports[1].value, 100);

    // Tier 3 of the bombs has not been shown before, so the missing report is due to the sign-in
    // state and not to the repeat rule.
    log->signedIn = false;
    tip->ShowTip(3, T::USE_BOM);
    EXPECT_EQ(log->reports.size(), 2u) << "nothing reported without a signed-in player";

    h.Run(4.0);
    EXPECT_FALSE(tip->Visible()) << "the banner hides when its animation ends";

    // A tap on the banner opens the achievement tiers.
    tip->ShowTip(3, T::CONTINUE);
    // Lets the banner come into place, well before its animation ends and hides it.
    h.Run(0.6);
    test::TapObject(h, tip->com());
    h.Run(1.0);
    ASSERT_TRUE(TaskWnd::Exist());
    EXPECT_TRUE(TaskWnd::Instance()->Visible());
    EXPECT_EQ(TaskWnd::Instance()->page(), TaskWnd::kAchievementPage);
    // The tap also closes the banner, without waiting for its animation to end.
    EXPECT_FALSE(tip->Visible());
}

}  // namespace
}  // namespace pebblix
