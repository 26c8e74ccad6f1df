// Easings and tweens.
#include <cmath>

#include "ToolkitTestEnv.h"
#include "toolkit/GGraph.h"
#include "toolkit/GProgressBar.h"

namespace pebblix::test {
namespace {

// Casting the integers from 0 to kEaseCount - 1 only reaches each ease while the enum's values run
// on from zero without a gap. The name from EaseName has to parse back to the same value, so a
// name changed in just one of the two functions fails here.
TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (int i = 0; i < kEaseCount; ++i) {
        const auto e = static_cast<EaseType>(i);
        EXPECT_FLOAT_EQ(Ease(e, 0), 0) << EaseName(e);
        EXPECT_NEAR(Ease(e, 1), 1, 1e-6) << EaseName(e);
        // Just inside the ends it is close to them: no jump at either end.
        EXPECT_NEAR(Ease(e, 1e-5f), 0, 0.01) << EaseName(e);
        EXPECT_NEAR(Ease(e, 1 - 1e-5f), 1, 0.01) << EaseName(e);
        EaseType parsed;
        // ASSERT, because parsed has no initial value and must not be read when parsing fails.
        ASSERT_TRUE(ParseEase(EaseName(e), parsed)) << EaseName(e);
        EXPECT_EQ(parsed, e);
    }
}

TEST(Ease, ShapesAndNames) {
    EXPECT_FLOAT_EQ(Ease(EaseType::Linear, 0.3f), 0.3f);
    // QuadIn squares the time, 0.5 * 0.5 = 0.25, and QuadOut is its mirror, 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(Ease(EaseType::QuadIn, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(Ease(EaseType::QuadOut, 0.5f), 0.75f);
    EXPECT_NEAR(Ease(EaseType::SineInOut, 0.5f), 0.5f, 1e-6);
    EXPECT_LT(Ease(EaseType::BackIn, 0.2f), 0);   // pulls back first
    EXPECT_GT(Ease(EaseType::BackOut, 0.8f), 1);  // overshoots
    EXPECT_LT(Ease(EaseType::BackInOut, 0.1f), 0);
    EXPECT_GT(Ease(EaseType::BackInOut, 0.9f), 1);
    // Unlike Back, a bounce may not pass its target; the extra 0.0001 only allows for float
    // rounding.
    for (float t = 0; t <= 1; t += 0.05f) EXPECT_LE(Ease(EaseType::BounceOut, t), 1.0001f);
    EaseType e;
    EXPECT_TRUE(ParseEase("Back.Out", e));
    EXPECT_EQ(e, EaseType::BackOut);
    EXPECT_TRUE(ParseEase("quad_in_out", e));
    EXPECT_EQ(e, EaseType::QuadInOut);
    EXPECT_FALSE(ParseEase("wobbly", e));
}

class TweenTest : public UiTest {};

TEST_F(TweenTest, PropertyTweensMoveTheirTargetAndCompleteOnce) {
    auto g = Add<GGraph>(0, 0, 10, 10);
    int done = 0, updates = 0;
    g->TweenMove({100, 50}, 1)
        .SetEase(EaseType::Linear)
        .OnUpdate([&](GTweener&) { ++updates; })
        .OnComplete([&] { ++done; });
    EXPECT_TRUE(GTween::IsTweening(g.get()));
    // Half of the one second has passed, and with a linear ease that is half the way: 50 of 100
    // and 25 of 50.
    Tick(0.5);
    EXPECT_NEAR(g->x(), 50, 1e-3);
    EXPECT_NEAR(g->y(), 25, 1e-3);
    // This brings the time to 1.1 s, past the end. The position must then be exactly the target,
    // not 110 percent of the way.
    Tick(0.6);
    EXPECT_EQ(g->xy(), (Vec2{100, 50}));
    EXPECT_EQ(done, 1);
    Tick(1, 3);
    EXPECT_EQ(done, 1);
    // One update for each of the first two ticks, the finishing one included, and none once the
    // tween is over.
    EXPECT_EQ(updates, 2);
    EXPECT_FALSE(GTween::IsTweening(g.get()));

    // Three tweens of different properties share one target and must not disturb each other. After
    // 0.75 s the fade has run for only 0.25 s because of its delay, so alpha is 1 - 0.25 = 0.75.
    // The other two are three quarters done: 1 + 0.75 = 1.75 and 90 * 0.75 = 67.5.
    g->TweenFade(0, 1).SetDelay(0.5f).SetEase(EaseType::Linear);
    g->TweenScale({2, 2}, 1).SetEase(EaseType::Linear);
    g->TweenRotate(90, 1).SetEase(EaseType::Linear);
    Tick(0.75);
    EXPECT_NEAR(g->alpha(), 0.75f, 1e-3);
    EXPECT_NEAR(g->scaleX(), 1.75f, 1e-3);
    EXPECT_NEAR(g->rotation(), 67.5f, 1e-3);
}

TEST_F(TweenTest, DelayedCallsKillAndTimeScales) {
    int fired = 0;
    // Only the address is used: it is the target by which Kill finds the tweens below.
    int key = 0;
    GTween::DelayedCall(0.5f).SetTarget(&key).OnComplete([&] { ++fired; });
    Tick(0.4);
    EXPECT_EQ(fired, 0);
    Tick(0.2);
    EXPECT_EQ(fired, 1);

    GTween::DelayedCall(0.5f).SetTarget(&key).OnComplete([&] { ++fired; });
    // Without a second argument Kill drops the call and does not complete it, so fired stays at 1.
    GTween::Kill(&key);
    Tick(1);
    EXPECT_EQ(fired, 1);

    float last = -1;
    GTween::To(0, 10, 1).SetTarget(&key).OnUpdate([&](GTweener& t) { last = t.value().x; }).OnComplete([&] {
        ++fired;
    });
    Tick(0.1);
    GTween::Kill(&key, true);  // jumps to the end and completes
    EXPECT_FLOAT_EQ(last, 10);
    EXPECT_EQ(fired, 2);

    // Time scale 2 makes 0.25 s count as 0.5 s, half of the one-second tween.
    GTween::To(0, 1, 1).SetTarget(&key).SetTimeScale(2).SetEase(EaseType::Linear).OnUpdate([&](GTweener& t) {
        last = t.value().x;
    });
    Tick(0.25);
    EXPECT_NEAR(last, 0.5f, 1e-4);
    // The tween above is only half done and would otherwise keep running, and writing to last,
    // during the next step.
    GTween::KillAll();

    // Paused by the engine's time scale, except tweens that run on real time.
    float a = 0, b = 0;
    GTween::To(0, 1, 1).SetEase(EaseType::Linear).OnUpdate([&](GTweener& t) { a = t.value().x; });
    GTween::To(0, 1, 1).SetEase(EaseType::Linear).SetIgnoreEngineTimeScale(true).OnUpdate([&](GTweener& t) {
        b = t.value().x;
    });
    // The first argument is the time scaled by the engine and the second the real time. With 0 and
    // 0.5 the first tween stands still while the other gets halfway.
    root->Update(0, 0.5);
    EXPECT_EQ(a, 0);
    EXPECT_NEAR(b, 0.5f, 1e-4);
}

TEST_F(TweenTest, RepeatYoyoAndShake) {
    float v = -1;
    int done = 0;
    // One repeat with yoyo makes two passes, 0 to 10 and back, two seconds in all. At 1.25 s the
    // second pass is a quarter done, 10 - 2.5 = 7.5. It ends on the start value, and OnComplete
    // runs once for the whole tween, not once for each pass.
    GTween::To(0, 10, 1)
        .SetEase(EaseType::Linear)
        .SetRepeat(1, true)
        .OnUpdate([&](GTweener& t) { v = t.value().x; })
        .OnComplete([&] { ++done; });
    Tick(1.25);
    EXPECT_NEAR(v, 7.5f, 1e-3);  // on the way back
    Tick(1);
    EXPECT_FLOAT_EQ(v, 0);
    EXPECT_EQ(done, 1);

    auto g = Add<GGraph>(100, 100, 10, 10);
    GTween::Shake(g->xy(), 3, 0.5f).SetTarget(g.get(), TweenPropType::Position);
    Tick(0.1);
    EXPECT_NE(g->xy(), (Vec2{100, 100}));
    EXPECT_LE(std::abs(g->x() - 100), 3.01f);
    // At 0.6 s the half-second shake is over and must leave the object exactly where it began,
    // with no leftover offset.
    Tick(0.5);
    EXPECT_EQ(g->xy(), (Vec2{100, 100}));
}

TEST_F(TweenTest, ADestroyedTargetEndsItsTweens) {
    auto g = Add<GGraph>(0, 0, 10, 10);
    int done = 0;
    g->TweenMove({100, 0}, 1).OnComplete([&] { ++done; });
    root->RemoveChild(g.get(), true);
    // The test gives up its own pointer too, so that it does not keep the object alive. The tick
    // of 2 s is longer than the tween, so a tween that survived would complete and show in done.
    g.reset();
    Tick(2);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(GTween::runningCount(), 0u);
}

TEST_F(TweenTest, ProgressBarShowsTweenedValues) {
    auto bar = Add<GProgressBar>(0, 0, 200, 20);
    auto fill = Add<GGraph>(0, 0, 200, 20, bar.get());
    fill->SetName("bar");
    auto title = Add<GComponent>(0, 0, 10, 10, bar.get());  // any object with text
    bar->ConstructFromChildren();
    // The range of 200 equals the bar's width of 200 pixels, so below one unit of value is one
    // pixel of fill.
    bar->SetMax(200);
    bar->SetValue(0);
    EXPECT_EQ(fill->width(), 0);
    bar->TweenValue(100, 1).SetEase(EaseType::Linear);
    EXPECT_EQ(bar->value(), 100);  // the value is the target at once
    Tick(0.5);
    EXPECT_NEAR(bar->displayedValue(), 50, 1e-3);
    EXPECT_NEAR(fill->width(), 50, 1e-3);
    Tick(0.6);
    EXPECT_NEAR(fill->width(), 100, 1e-3);
    EXPECT_EQ(FormatProgressTitle(ProgressTitleType::Percent, 50, 0, 200), "25%");
    // The value is rounded for display, 49.6 to 50; the percentage above is 50 / 200 = 25.
    EXPECT_EQ(FormatProgressTitle(ProgressTitleType::ValueAndMax, 49.6, 0, 200), "50/200");
    EXPECT_EQ(FormatProgressTitle(ProgressTitleType::Value, 7, 0, 10), "7");
    // Reversed, the fill keeps its width of 100 and moves to the right end: 200 - 100 = 100.
    bar->SetReverse(true);
    EXPECT_NEAR(fill->x(), 100, 1e-3);  // fills from the right
    (void)title;
}

}  // namespace
}  // namespace pebblix::test
