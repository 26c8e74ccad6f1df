// Coin flights on curves: the message, the coins and the curve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/PoolsMgr.h"
#include "effects/EffectsTestEnv.h"
#include "ui/BezierUtils.h"
#include "ui/Effects.h"

namespace pebblix::test {
namespace {

using engine::Vec2;

float Dist(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

TEST(BezierUtils, ListLeavesOutTheStartAndEndsOnTheEnd) {
    const Vec2 a{10, 20}, ctl{300, -50}, c{600, 900};
    const auto pts = BezierUtils::GetBeizerList(a, ctl, c, 20);
    ASSERT_EQ(pts.size(), 20u);
    EXPECT_EQ(pts.back(), c);
    EXPECT_GT(Dist(pts.front(), a), 1.0f);
    // The first point is the curve at t = 1/20, the middle one at t = 1/2.
    const Vec2 first = BezierUtils::CalculateCubicBezierPoint(0.05f, a, ctl, c);
    EXPECT_NEAR(pts.front().x, first.x, 1e-4);
    EXPECT_NEAR(pts.front().y, first.y, 1e-4);
    EXPECT_NEAR(pts[9].x, 0.25f * a.x + 0.5f * ctl.x + 0.25f * c.x, 1e-3);
    EXPECT_NEAR(pts[9].y, 0.25f * a.y + 0.5f * ctl.y + 0.25f * c.y, 1e-3);

    const auto three = BezierUtils::GetBeizerList(a, ctl, c, 3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three.back(), c);
    // No segments is a caller's mistake: one straight step to the end.
    const auto none = BezierUtils::GetBeizerList(a, ctl, c, 0);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0], c);
}

class BeizerFlight : public ::testing::Test {
  protected:
    FxGame game;
};

TEST_F(BeizerFlight, PlayBeizerSendsTwentyOneCoinsWithOneCallbackAndOneSoundEach) {
    BeizerMgr* mgr = FxGame::Beizers();
    ASSERT_NE(mgr, nullptr);
    SoundCounter sounds;
    int calls = 0;
    bool lastHadLanded = false;
    size_t inFlightAtCallback = 0;
    Beizer* last = nullptr;
    IMsgRst* r = Msg::Send(MsgID::PlayBeizer, Vec2{100, 900}, Vec2{520, 60}, [&] {
        ++calls;
        lastHadLanded = last && !last->Points_;
        inFlightAtCallback = mgr->Data_.size();
    });
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->I(), 1);
    ASSERT_EQ(mgr->Data_.size(), 21u);
    last = mgr->Data_.back();
    for (size_t i = 0; i + 1 < mgr->Data_.size(); ++i) EXPECT_FALSE(mgr->Data_[i]->Cb_) << i;
    EXPECT_TRUE(last->Cb_);
    for (const Beizer* b : mgr->Data_) {
        EXPECT_GE(b->WaitTime_, 0);
        EXPECT_LT(b->WaitTime_, 500);
    }

    // Every arrival sounds at once; the callback runs once, as the last-made coin lands.
    for (int frame = 0; frame < 240 && !mgr->Data_.empty(); ++frame) {
        game.Frames(1);
        EXPECT_EQ(sounds["获得金币"], 21 - static_cast<int>(mgr->Data_.size()));
    }
    EXPECT_TRUE(mgr->Data_.empty());
    EXPECT_EQ(sounds["获得金币"], 21);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(lastHadLanded);
    EXPECT_GE(inFlightAtCallback, 1u) << "the callback runs while its coin is still counted";

    // All 21 are back in their pool and the next flight reuses them.
    PoolBase* pool = PoolsMgr::FindPool(PoolType::Beizer);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->queue.size(), 21u);
    Msg::Send(MsgID::PlayBeizer, Vec2{0, 0}, Vec2{300, 300}, nullptr);
    EXPECT_EQ(pool->CreateCount, 21);
    game.Run(2);
    EXPECT_EQ(sounds["获得金币"], 42);
}

TEST_F(BeizerFlight, CoinShowsAfterItsDelayAndMovesAtMostSpPerTick) {
    Beizer* b = PoolsMgr::Get<Beizer>();
    ASSERT_NE(b, nullptr);
    b->SetValue({0, 0}, {2000, 0}, nullptr, 40);
    ASSERT_TRUE(b->Points_);
    ASSERT_EQ(b->Points_->size(), 20u);
    EXPECT_FALSE(b->OnUpdate(16));  // 24 ms left
    EXPECT_FALSE(b->OnUpdate(16));  // 8 ms left
    EXPECT_EQ(b->position(), (Vec2{0, 0}));
    EXPECT_FALSE(b->OnUpdate(16));  // shown at the first path point, and already there
    EXPECT_EQ(b->position(), b->Points_->front());
    EXPECT_EQ(b->index, 1);

    // Segments are about 100 px long: every tick moves exactly 19.2 px until a point is in reach.
    int ticks = 0, fullSteps = 0;
    Vec2 prev = b->position();
    while (!b->OnUpdate(16) && ++ticks < 1000) {
        const float moved = Dist(prev, b->position());
        EXPECT_LE(moved, 19.2f + 1e-3f);
        if (std::fabs(moved - 19.2f) < 1e-3f) ++fullSteps;
        prev = b->position();
    }
    EXPECT_LT(ticks, 1000);
    EXPECT_GT(fullSteps, 80);
    EXPECT_EQ(b->position(), (Vec2{2000, 0}));
    PoolsMgr::Reset(b);
}

TEST_F(BeizerFlight, PointsWithinOneTickAreReachedInOneTick) {
    Beizer* b = PoolsMgr::Get<Beizer>();
    ASSERT_NE(b, nullptr);
    int arrived = 0;
    b->SetValue(
        {100, 100}, {100, 300}, [&] { ++arrived; }, 0);  // segments of about 10 px
    EXPECT_FALSE(b->OnUpdate(16));
    for (int i = 1; i < 20; ++i) {
        EXPECT_FALSE(b->OnUpdate(16));
        EXPECT_EQ(b->index, i + 1);
        EXPECT_EQ(b->position(), (*b->Points_)[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(arrived, 0);
    EXPECT_TRUE(b->OnUpdate(16));  // at the end: the callback, then done
    EXPECT_EQ(arrived, 1);
    EXPECT_FALSE(b->Points_);
    EXPECT_TRUE(b->OnUpdate(16));
    EXPECT_EQ(arrived, 1);
    PoolsMgr::Reset(b);
    EXPECT_EQ(b->index, 0);
    if (b->Go_) {
        EXPECT_EQ(b->Go_->xy(), (Vec2{-5000, -5000}));
    }
}

TEST_F(BeizerFlight, CurveBendsWithinItsRandomRange) {
    // mid − 10 · unit(d) + perpendicular · r, r in [−200, 200): the middle of a horizontal flight
    // lies at most 100 px off the line (half the control point's offset).
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 50; ++i) {
        Beizer* b = PoolsMgr::Get<Beizer>();
        b->SetValue({0, 500}, {600, 500}, nullptr, 0);
        const Vec2 mid = (*b->Points_)[9];
        EXPECT_LE(std::fabs(mid.y - 500), 100.0f);
        lo = std::min(lo, mid.y), hi = std::max(hi, mid.y);
        EXPECT_NEAR(mid.x, 0.25f * 0 + 0.5f * 290 + 0.25f * 600, 1e-3);
        PoolsMgr::Reset(b);
    }
    EXPECT_GT(hi - lo, 50.0f) << "every coin takes its own curve";
}

TEST_F(BeizerFlight, MalformedPayloadIsRefused) {
    BeizerMgr* mgr = FxGame::Beizers();
    ASSERT_NE(mgr, nullptr);
    IMsgRst* r = Msg::Send(MsgID::PlayBeizer, 5);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->I(), 0);
    EXPECT_TRUE(mgr->Data_.empty());
}

}  // namespace
}  // namespace pebblix::test
