// Single flights along a point list, and the pooled coin sprite that uses them.
#include <gtest/gtest.h>

#include <cmath>

#include "core/PoolsMgr.h"
#include "effects/EffectsTestEnv.h"
#include "engine/log.h"
#include "toolkit/GGraph.h"
#include "ui/Effects.h"
#include "ui/UIBeizer.h"

namespace pebblix::test {
namespace {

using engine::Vec2;

class Flights : public ::testing::Test {
  protected:
    FxGame game;
};

TEST_F(Flights, FlySigleWalksEveryPointInStepsOfSp) {
    auto dot = std::make_shared<toolkit::GGraph>();
    game.root().AddChild(dot);
    dot->SetXY(0, 0);
    int done = 0;
    // 0.1 is the time of one step, so the three steps end at 0.3 s. At 0.05 s the dot is halfway
    // to (100, 0). At 100 px in 0.1 s, the tolerance of 6 px below stands for 6 ms.
    UIBeizer::FlySigle(
        dot.get(), {{100, 0}, {100, 100}, {0, 100}}, 0, [&] { ++done; }, 0.1f);
    game.Run(0.05);
    EXPECT_NEAR(dot->x(), 50, 6);
    EXPECT_NEAR(dot->y(), 0, 1e-3);
    game.Run(0.1);  // 0.15 s: halfway down the second step
    EXPECT_NEAR(dot->x(), 100, 1e-3);
    EXPECT_NEAR(dot->y(), 50, 6);
    EXPECT_EQ(done, 0);
    game.Run(0.17);  // 0.32 s
    EXPECT_EQ(done, 1);
    EXPECT_EQ(dot->xy(), (Vec2{0, 100}));

    // From a later index: only the rest of the path.
    dot->SetXY(0, 0);
    // Index 2 leaves out the first two points: the dot goes straight from (0, 0) to (0, 100), so x
    // stays 0 and y is 50 at half time.
    UIBeizer::FlySigle(
        dot.get(), {{100, 0}, {100, 100}, {0, 100}}, 2, [&] { ++done; }, 0.1f);
    game.Run(0.05);
    EXPECT_NEAR(dot->x(), 0, 1e-3);
    EXPECT_NEAR(dot->y(), 50, 6);
    game.Run(0.1);
    EXPECT_EQ(done, 2);
}

TEST_F(Flights, FlySigleRefusesABadStartAndStopsWithItsObject) {
    int errors = 0;
    const int sub = engine::Log::Subscribe([&](const std::string&, const std::string&, engine::LogType t) {
        if (t == engine::LogType::Error) ++errors;
    });
    auto dot = std::make_shared<toolkit::GGraph>();
    game.root().AddChild(dot);
    int done = 0;
    // Index 1 lies past the end of a list of one point, and the next call has no object. Each logs
    // one error and drops the flight without running its callback.
    UIBeizer::FlySigle(dot.get(), {{10, 10}}, 1, [&] { ++done; });
    UIBeizer::FlySigle(nullptr, {{10, 10}}, 0, [&] { ++done; });
    EXPECT_EQ(errors, 2);
    UIBeizer::FlySigle(
        dot.get(), {{10, 10}, {20, 20}}, 0, [&] { ++done; }, 0.1f);
    game.Run(0.05);
    // Halfway through the first of two steps. The 0.5 s that follow would cover the whole 0.2 s
    // path, so done staying 0 shows that the flight ended with the dot.
    dot->Dispose();
    game.Run(0.5);
    EXPECT_EQ(done, 0);
    engine::Log::Unsubscribe(sub);
}

TEST_F(Flights, FlycomNoLightFliesSixTenthsOfASecondAndGoesBackToItsPool) {
    auto* coin = PoolsMgr::Get<flycomNoLight>();
    ASSERT_NE(coin, nullptr);
    const Vec2 start{320, 900}, end{560, 80};
    // Steps of 0.03 s make this flight last about 0.6 s. The later one with 0.02 s is over within
    // 0.45 s, since the same number of steps takes two thirds of the time, 0.4 s.
    coin->SetValue(start, end, 0.03f);
    ASSERT_TRUE(coin->t) << "component flycomNoLight of package Game";
    EXPECT_EQ(coin->t->parent(), &game.root());
    EXPECT_FALSE(coin->t->touchable());
    EXPECT_EQ(coin->t->xy(), start);
    game.Run(0.3);
    EXPECT_FALSE(coin->Reseted());
    EXPECT_GT(std::hypot(coin->t->x() - start.x, coin->t->y() - start.y), 100);
    EXPECT_GT(std::hypot(coin->t->x() - end.x, coin->t->y() - end.y), 100);
    game.Run(0.25);  // 0.55 s
    EXPECT_FALSE(coin->Reseted());
    EXPECT_LT(std::hypot(coin->t->x() - end.x, coin->t->y() - end.y), 90);
    game.Run(0.1);  // 0.65 s
    EXPECT_TRUE(coin->Reseted());
    EXPECT_EQ(coin->t->xy(), (Vec2{5000, 5000}));

    // The pool hands the same object out again; its sprite is reused, not rebuilt.
    auto* again = PoolsMgr::Get<flycomNoLight>();
    EXPECT_EQ(again, coin);
    const toolkit::GObject* sprite = again->t.get();
    again->SetValue(end, start, 0.02f);
    EXPECT_EQ(again->t.get(), sprite);
    game.Run(0.45);
    EXPECT_TRUE(again->Reseted());
}

}  // namespace
}  // namespace pebblix::test
