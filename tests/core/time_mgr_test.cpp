/*
 * Drives a TimeMgr by hand and checks what each kind of callback receives. A test registers
 * callbacks, either with AddEvent on the fixture's manager or through the static AddInterEvent,
 * and then steps the clock with At, which takes the absolute game time rather than the length of
 * the frame. Times within one manager must therefore go forward, and a test that needs to start
 * from zero again calls SetUp for a new manager. Index callbacks carry their result in the int
 * argument, the other kinds in the float.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/TimeMgr.h"
#include "engine/log.h"

namespace pebblix::Vex::Time {
namespace {

class TimeMgrTest : public ::testing::Test {
  protected:
    // Some tests call this again inside a loop to restart game time at zero. The assignment
    // destroys the previous manager before Awake runs on the new one.
    void SetUp() override {
        engine::Log::SetQuiet(true);
        mgr = std::make_unique<TimeMgr>();
        mgr->Awake();
    }
    // Runs one frame at `ms` of game time.
    void At(double ms) { mgr->Tick(ms / 1000.0); }
    std::unique_ptr<TimeMgr> mgr;
};

TEST_F(TimeMgrTest, IndexHandsOutWhole16msStepsAndCarriesTheRest) {
    std::vector<int> ticks;
    std::vector<float> seconds;
    mgr->AddEvent(TimeState::Index, [&](int t1, float t2) {
        ticks.push_back(t1);
        seconds.push_back(t2);
    });
    // The remainder is carried from frame to frame: 10 ms gives 0, 20 ms gives 16 and leaves 4, 30
    // ms has only 14 and gives 0, 40 ms has 24, gives 16 and leaves 8.
    for (int k = 1; k <= 10; ++k) At(k * 10);
    EXPECT_EQ(ticks, (std::vector<int>{0, 16, 0, 16, 16, 0, 16, 16, 0, 16}))
        << "frames of 10 ms: called every frame, also with 0";
    EXPECT_EQ(seconds, std::vector<float>(10, 0.0f));

    for (int k = 11; k <= 1000; ++k) At(k * 10);
    int sum = 0;
    for (int t : ticks) sum += t;
    EXPECT_EQ(sum, 10000 / 16 * 16) << "nothing lost over many frames";
}

TEST_F(TimeMgrTest, ALongFrameGivesItsWholeStepsAndCarriesTheRest) {
    std::vector<int> ticks;
    mgr->AddEvent(TimeState::Index, [&](int t1, float) { ticks.push_back(t1); });
    // 100 ms is six steps of 16 with 4 left over; the next 12 ms complete one more step.
    At(100);
    At(112);
    EXPECT_EQ(ticks, (std::vector<int>{96, 16}));
}

TEST_F(TimeMgrTest, EveryIndexCallbackGetsTheSameStepInRegistrationOrder) {
    std::vector<std::string> calls;
    mgr->AddEvent(TimeState::Index, [&](int t1, float) { calls.push_back("a" + std::to_string(t1)); });
    mgr->AddEvent(TimeState::Index, nullptr);  // passed over
    mgr->AddEvent(TimeState::Index, [&](int t1, float) { calls.push_back("b" + std::to_string(t1)); });
    // 40 ms holds two whole steps. Both callbacks see 32, so the first one does not use up the
    // time of the second.
    At(40);
    EXPECT_EQ(calls, (std::vector<std::string>{"a32", "b32"}));
}

TEST_F(TimeMgrTest, IntervalTimersCatchUpOnePeriodPerFrame) {
    std::vector<float> fired;
    auto timer = TimeMgr::AddInterEvent(
        [&](int t1, float t2) {
            EXPECT_EQ(t1, 0);
            fired.push_back(t2);
        },
        500);
    for (int t = 100; t <= 1500; t += 100) At(t);
    EXPECT_EQ(fired, (std::vector<float>{500, 1000, 1500}));

    fired.clear();
    // The timer last counted 1500, so at 3500 it is four periods behind. Each frame fires once and
    // moves LastTime on by 500, through 2000, 2500 and 3000 to 3500, after which the frames from
    // 3564 on find nothing due.
    for (int t = 3500; t <= 3600; t += 16) At(t);  // after a 2 s hitch
    EXPECT_EQ(fired, (std::vector<float>{3500, 3516, 3532, 3548}));
    EXPECT_EQ(timer->LastTime, 3500);

    fired.clear();
    // The schedule stays on multiples of the period despite the late calls: 3999 is one short,
    // 4000 is exactly due.
    At(3999);
    At(4000);
    EXPECT_EQ(fired, (std::vector<float>{4000}));
}

// With a loop of 3 and a period of 500 the timer fires at 500, 1000 and 1500 and leaves the chain
// at 2000. A loop of 0 never fires and is unlinked at 500.
TEST_F(TimeMgrTest, LoopedTimersFireTheirCountAndAreUnlinkedAtTheNextDueTime) {
    struct Case {
        int loop;
        int fires;
    };
    for (Case c : {Case{1, 1}, Case{3, 3}, Case{0, 0}}) {
        SCOPED_TRACE("loop " + std::to_string(c.loop));
        SetUp();
        int n = 0;
        auto timer = TimeMgr::AddInterEvent([&](int, float) { ++n; }, 500, c.loop);
        for (int due = 1; due <= c.loop; ++due) {
            At(due * 500);
            // One reference is the local handle, the other is the chain's link.
            EXPECT_EQ(timer.use_count(), 2) << "still linked after firing " << due;
        }
        At((c.loop + 1) * 500);
        EXPECT_EQ(timer.use_count(), 1) << "unlinked at its (loop + 1)-th due time";
        for (int t = 1; t <= 6; ++t) At((c.loop + 1 + t) * 500);
        EXPECT_EQ(n, c.fires);
    }
}

TEST_F(TimeMgrTest, DestroyStopsARunningTimer) {
    int a = 0, b = 0;
    auto ta = TimeMgr::AddInterEvent([&](int, float) { ++a; }, 500);
    auto tb = TimeMgr::AddInterEvent([&](int, float) { ++b; }, 500);
    At(500);
    // Destroy leaves the timer in the chain; the walk drops it at 1000, when it would have been
    // due, without calling it.
    ta->Destroy();
    At(700);
    EXPECT_EQ(ta.use_count(), 2) << "unlinked only at its next due time";
    At(1000);
    EXPECT_EQ(ta.use_count(), 1);
    ta->Destroy();  // again, after it has gone: no effect
    At(1500);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3) << "the timer behind the removed one keeps running";

    // Destroyed before its first due time: never fires.
    int c = 0;
    // Added at game time 1500, so its first due time is 1600.
    auto tc = TimeMgr::AddInterEvent([&](int, float) { ++c; }, 100);
    tc->Destroy();
    At(1600);
    At(1700);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(tc.use_count(), 1);
}

// The Index callback is registered first and both are due at 16, so the order comes from the kind
// of event and not from registration.
TEST_F(TimeMgrTest, IntervalTimersFireBeforeTheIndexTick) {
    std::vector<std::string> order;
    mgr->AddEvent(TimeState::Index, [&](int, float) { order.push_back("index"); });
    TimeMgr::AddInterEvent([&](int, float) { order.push_back("timer"); }, 16);
    At(16);
    EXPECT_EQ(order, (std::vector<std::string>{"timer", "index"}));
}

TEST_F(TimeMgrTest, TimersAddedDuringTheWalk) {
    std::vector<std::string> log;
    TimeMgr::AddInterEvent(
        [&](int, float t) {
            log.push_back("outer@" + std::to_string(int(t)));
            // A due timer appended to the chain being walked runs this frame...
            TimeMgr::AddInterEvent([&](int, float t2) { log.push_back("now@" + std::to_string(int(t2))); }, 0,
                                   1);
            // ...one with a period starts counting from now...
            TimeMgr::AddInterEvent([&](int, float t2) { log.push_back("later@" + std::to_string(int(t2))); },
                                   100, 1);
            // ...and a chain of a new kind starts with the next frame.
            mgr->AddEvent(TimeState::Float,
                          [&](int, float e) { log.push_back("float+" + std::to_string(int(e))); });
        },
        500, 1);
    At(500);
    EXPECT_EQ(log, (std::vector<std::string>{"outer@500", "now@500"}));
    // The later timer was added at 500 and is due at 600. The Float chain gets only the 100 ms of
    // this frame, not the time since the start.
    At(600);
    EXPECT_EQ(log, (std::vector<std::string>{"outer@500", "now@500", "later@600", "float+100"}));
}

TEST_F(TimeMgrTest, FloatPassesTheRawFrameTime) {
    std::vector<float> got;
    mgr->AddEvent(TimeState::Float, [&](int t1, float t2) {
        EXPECT_EQ(t1, 0);
        got.push_back(t2);
    });
    At(10);
    At(17.5);
    At(3017.5);
    EXPECT_EQ(got, (std::vector<float>{10, 7.5f, 3000}));
}

// The cases sit on both sides of two limits: a lag below 96 ms is passed on whole, from 96 to 4815
// it is cut to 80, and from 4816 it is passed on whole again.
TEST_F(TimeMgrTest, ShareThresholds) {
    struct Case {
        double lag;
        float got;
    };
    for (Case c :
         {Case{16, 16}, Case{95, 95}, Case{96, 80}, Case{4815, 80}, Case{4816, 4816}, Case{10000, 10000}}) {
        SCOPED_TRACE("lag " + std::to_string(c.lag));
        // A fresh manager owes nothing from the case before, so its first frame lags by exactly
        // c.lag.
        SetUp();
        std::vector<float> got;
        mgr->AddEvent(TimeState::Share, [&](int, float t2) { got.push_back(t2); });
        At(c.lag);
        EXPECT_EQ(got, std::vector<float>{c.got});
    }
}

TEST_F(TimeMgrTest, SharePaysBackAHitchIn80msPieces) {
    std::vector<float> got;
    mgr->AddEvent(TimeState::Share, [&](int, float t2) { got.push_back(t2); });
    At(16);
    double t = 3016;  // a 3 s hitch, then 16 ms frames
    for (int i = 0; i < 60; ++i, t += 16) At(t);
    std::vector<float> want{16};
    // Each frame pays 80 ms back while 16 ms more comes in, until less than 96 ms is owed.
    for (int i = 0; i < 46; ++i) want.push_back(80);
    // The debt shrinks by 80 - 16 = 64 ms a frame. After 46 payments 3000 - 2944 = 56 ms is left,
    // which is below 96 and goes out in one piece.
    want.push_back(3000 - 64 * 46);
    while (want.size() < got.size()) want.push_back(16);
    EXPECT_EQ(got, want);
}

TEST_F(TimeMgrTest, ClockValues) {
    using namespace std::chrono;
    // Read after SetUp has already created the manager, hence the wide tolerance in the
    // comparisons.
    const double wall = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const double start = mgr->msTimestamp;
    EXPECT_NEAR(start, wall, 5000);
    At(12345.75);
    // MsTime drops the fraction, while msTimestamp keeps it.
    EXPECT_EQ(TimeMgr::MsTime, 12345);
    EXPECT_DOUBLE_EQ(mgr->msTimestamp - start, 12345.75) << "wall time follows game time";
    EXPECT_EQ(mgr->sTimestamp(), static_cast<int>(mgr->msTimestamp / 1000));

    mgr->SetTimesTamp();  // re-anchored: game time from here on counts from the new wall time
    At(13345.75);
    // Without the new anchor the value would be about 13346 ms past wall, well outside the
    // tolerance.
    EXPECT_NEAR(mgr->msTimestamp, wall + 1000, 5000);
}

TEST_F(TimeMgrTest, InstanceLifetime) {
    EXPECT_EQ(TimeMgr::Instance, mgr.get());
    mgr.reset();
    EXPECT_EQ(TimeMgr::Instance, nullptr);
    // With no current manager the call still returns a usable handle, so callers need no null
    // check.
    auto orphan = TimeMgr::AddInterEvent([](int, float) { FAIL() << "no manager: never fires"; }, 10);
    ASSERT_NE(orphan, nullptr);
    orphan->Destroy();  // callers may still stop it
}

TEST_F(TimeMgrTest, ManyTimersAreCheapToAddAndToTearDown) {
    int fired = 0;
    // The returned handles are dropped at once, so the chain alone keeps these timers alive. After
    // their single firing they stay linked until the next due time, so the reset below tears down
    // all 200000.
    for (int i = 0; i < 200000; ++i) TimeMgr::AddInterEvent([&](int, float) { ++fired; }, 1000, 1);
    At(1000);
    EXPECT_EQ(fired, 200000);
    mgr.reset();  // a chain freed link by link would overflow the stack here
}

}  // namespace
}  // namespace pebblix::Vex::Time
