// Transitions: timing, loops, time scale, stopping and completion.
#include "toolkit/Transition.h"
#include "ToolkitTestEnv.h"
#include "toolkit/GGraph.h"

namespace pebblix::test {
namespace {

class TransitionTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        wnd = Add<GComponent>(0, 0, 640, 1136);
        g = Add<GGraph>(0, 0, 10, 10, wnd.get());
        g->SetName("g");
        t = &wnd->AddTransition("move");
        TransitionItem it;
        it.type = TransitionItemType::XY;
        it.target = "g";
        it.time = 0.5f;
        it.duration = 1;
        it.ease = EaseType::Linear;
        it.from = {0, 0};
        it.to = {100, 0};
        t->AddItem(it);
        // The resting place differs from the move's start value, so a test can tell whether the
        // transition has written to the graph yet.
        g->SetXY(40, 40);
    }
    std::function<void()> Counter() {
        return [this] { ++completions; };
    }
    std::shared_ptr<GComponent> wnd;
    std::shared_ptr<GGraph> g;
    // Not an owner: it points at a transition that belongs to wnd and must not be used once wnd is
    // gone.
    Transition* t = nullptr;
    int completions = 0;
};

TEST_F(TransitionTest, ItemsRunOnTheirTimesAndCompletionComesOnce) {
    t->Play(Counter());
    EXPECT_TRUE(t->playing());
    EXPECT_EQ(g->xy(), (Vec2{0, 0}));  // the start value shows at once, though the move waits 0.5 s
    Tick(0.25);
    EXPECT_EQ(g->x(), 0);
    Tick(0.5);
    EXPECT_NEAR(g->x(), 25, 1e-3);
    Tick(0.7);
    EXPECT_NEAR(g->x(), 95, 1e-3);
    EXPECT_TRUE(t->playing());
    // Goes from 1.45 s to 1.55 s, past the end at 1.5 s; x must stop at exactly 100 instead of
    // running on to 105.
    Tick(0.1);
    EXPECT_EQ(g->x(), 100);
    EXPECT_FALSE(t->playing());
    EXPECT_EQ(completions, 1);
    Tick(1, 5);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(t->totalDuration(), 1.5f);
}

TEST_F(TransitionTest, DelayTimesAndTimeScale) {
    // One run after a 1 s delay, which adds to the item's own wait: at 2.0 s the move has run for
    // 2.0 - 1.0 - 0.5 = 0.5 s, so x is 50.
    t->Play(Counter(), 1, 1.0f);
    Tick(0.5);
    EXPECT_EQ(g->xy(), (Vec2{40, 40}));  // nothing before the delay
    Tick(1.5);
    EXPECT_NEAR(g->x(), 50, 1e-3);
    Tick(0.6);
    EXPECT_EQ(completions, 1);

    // Three runs last 4.5 s, so 4.0 s is 1.0 s into the third. The callback belongs to the whole
    // play: completions rises by one, not by three.
    t->Play(Counter(), 3);
    Tick(1.5 * 2 + 1.0);  // in the third run
    EXPECT_TRUE(t->playing());
    EXPECT_NEAR(g->x(), 50, 1e-3);
    Tick(0.6);
    EXPECT_EQ(completions, 2);

    t->SetTimeScale(2);
    t->Play(Counter());
    // At double speed 0.76 s counts as 1.52 s, just past the 1.5 s total.
    Tick(0.76);
    EXPECT_EQ(completions, 3);
    t->SetTimeScale(0);  // frozen
    t->Play(Counter());
    Tick(10);
    EXPECT_TRUE(t->playing());
    t->SetTimeScale(1);
}

TEST_F(TransitionTest, EngineTimeScaleUnlessIgnored) {
    t->Play(Counter());
    // The first argument is the scaled time step, the second the real one; only the first is zero
    // while the game is paused.
    root->Update(0, 0.75);  // the game is paused by the engine's time scale
    EXPECT_EQ(g->x(), 0);
    t->SetIgnoreEngineTimeScale(true);
    root->Update(0, 0.75);
    // The real time that passed during the pause is not caught up: 25 means 0.75 s were counted,
    // while 1.5 s would have ended the move at 100.
    EXPECT_NEAR(g->x(), 25, 1e-3);
}

// The two flags of Stop are independent: the first jumps to the end values, the second runs the
// completion callback. Without the first, the graph stays where the move had brought it.
TEST_F(TransitionTest, StopSetsToCompleteAndCallsBackOnlyWhenAsked) {
    t->Play(Counter());
    Tick(0.75);
    t->Stop(true, false);
    EXPECT_EQ(g->x(), 100);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(t->playing());
    t->Play(Counter());
    Tick(0.75);
    t->Stop(false, true);
    EXPECT_NEAR(g->x(), 25, 1e-3);
    EXPECT_EQ(completions, 1);
    Tick(2);
    EXPECT_EQ(completions, 1);

    // Endless runs end only when stopped.
    t->Play(Counter(), -1);
    Tick(0.5, 40);
    EXPECT_TRUE(t->playing());
    t->Stop(true, true);
    EXPECT_EQ(completions, 2);
}

TEST_F(TransitionTest, PlayingAgainCompletesTheEarlierPlayOnce) {
    int first = 0, second = 0;
    t->Play([&] { ++first; });
    Tick(0.75);
    // The first callback runs inside this call, before any further tick, and the later tick must
    // not run it again.
    t->Play([&] { ++second; });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(g->x(), 0);  // started over
    Tick(2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(TransitionTest, SoundVisibleShakeHooksAndNestedTimelines) {
    std::vector<std::string> sounds;
    // The hook is global and captures a local vector by reference, so it has to be cleared before
    // the test returns.
    UIConfig::playSound = [&](const std::string& s, float) { sounds.push_back(s); };
    auto child = Add<GComponent>(0, 0, 100, 100, wnd.get());
    child->SetName("child");
    Transition& inner = child->AddTransition("pulse");
    // Names no target, so it acts on the component that owns the transition: at the end it is
    // child that has scale 2.
    TransitionItem scale;
    scale.type = TransitionItemType::Scale;
    scale.duration = 1;
    scale.to = {2, 2};
    inner.AddItem(scale);

    Transition& all = wnd->AddTransition("all");
    TransitionItem s;
    s.type = TransitionItemType::Sound;
    s.sound = "pop";
    s.time = 0.2f;
    s.label = "popped";
    all.AddItem(s);
    TransitionItem v;
    v.type = TransitionItemType::Visible;
    v.target = "g";
    v.visible = false;
    v.time = 0.3f;
    all.AddItem(v);
    TransitionItem sh;
    sh.type = TransitionItemType::Shake;
    sh.target = "g";
    sh.duration = 0.5f;
    sh.amplitude = 3;
    all.AddItem(sh);
    TransitionItem n;
    n.type = TransitionItemType::Transition;
    n.target = "child";
    n.transition = "pulse";
    n.times = 2;
    n.time = 0.1f;
    all.AddItem(n);
    // The nested item ends last: it starts at 0.1 s and plays the 1 s pulse twice, giving 0.1 + 2
    // × 1 = 2.1 s.
    EXPECT_FLOAT_EQ(all.totalDuration(), 2.1f);
    int hooked = 0;
    all.SetHook("popped", [&] { ++hooked; });

    all.Play(Counter());
    Tick(0.1);
    EXPECT_NE(g->xy(), (Vec2{40, 40}));  // shaking
    Tick(0.15);
    EXPECT_EQ(sounds, std::vector<std::string>{"pop"});
    EXPECT_EQ(hooked, 1);
    EXPECT_TRUE(g->visible());
    Tick(0.1);
    EXPECT_FALSE(g->visible());
    Tick(0.3);
    EXPECT_EQ(g->xy(), (Vec2{40, 40}));  // back in place after the shake
    EXPECT_TRUE(inner.playing());
    Tick(0.1, 15);
    EXPECT_TRUE(all.playing());  // the nested one runs twice
    Tick(0.1, 5);
    EXPECT_FALSE(all.playing());
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(child->scaleX(), 2);
    UIConfig::playSound = nullptr;
}

TEST_F(TransitionTest, TheComponentMayBeDisposedByTheCompletion) {
    std::weak_ptr<GObject> weak = wnd;
    // Captures a raw pointer, since a shared one stored in the window's own transition would keep
    // the window alive. With wnd and g reset as well, the test holds no owner when the callback
    // disposes the window in the middle of a tick.
    t->Play([w = wnd.get()] { w->Dispose(); });
    wnd.reset();
    g.reset();
    Tick(2);
    EXPECT_TRUE(weak.expired());
}

TEST_F(TransitionTest, AutoPlayStartsOnTheStage) {
    auto other = std::make_shared<GComponent>();
    auto gg = std::make_shared<GGraph>();
    gg->SetName("g");
    other->AddChild(gg);
    Transition& spin = other->AddTransition("spin");
    TransitionItem r;
    r.type = TransitionItemType::Rotation;
    r.target = "g";
    r.duration = 1;
    r.to = {360};
    spin.AddItem(r);
    spin.SetAutoPlay(true, -1);
    // Time passing off the stage starts nothing; autoplay begins when the owner is added to the
    // root and stops when it is removed, even though the run is endless.
    Tick(0.5);
    EXPECT_FALSE(spin.playing());
    root->AddChild(other);
    EXPECT_TRUE(spin.playing());
    root->RemoveChild(other.get());
    EXPECT_FALSE(spin.playing());
}

}  // namespace
}  // namespace pebblix::test
