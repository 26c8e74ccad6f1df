/*
 * Checks the particle system from the outside: it builds emitter definitions in code or from JSON,
 * plays them, steps time by hand and looks at live counts, handles, callbacks, log lines and drawn
 * sprites. Particles are born in Update, not in Play, so a test has to step at least once before
 * it counts or draws. Drawing goes to a renderer that stores sprites instead of painting, so
 * positions, sizes, angles and tints can be compared as numbers. Random generators get fixed
 * seeds, which keeps ranges and counts repeatable from run to run. The later tests cover the JSON
 * reader and how definitions are found, cached and replaced.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/particles.h"

namespace pebblix::engine {
namespace {

namespace fs = std::filesystem;

// Keeps every sprite of the frames drawn into it.
class RecordingRenderer final : public Renderer {
  public:
    // The default size has to agree with the 1136 in Fixture's transform. Particles outside this
    // area are skipped when drawn, so a smaller screen would change sprite counts.
    explicit RecordingRenderer(int w = 640, int h = 1136) : w_(w), h_(h) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    TextureId CreateTexture(int w, int h, std::span<const uint8_t> rgba) override {
        // Four bytes per pixel. The cast comes first so that the product is computed in size_t and
        // not in int.
        EXPECT_EQ(rgba.size(), static_cast<size_t>(w) * h * 4);
        ++created;
        // The counter is raised first, so the first texture gets id 1001. That keeps created ids
        // apart from the 7 and 9 that the texture test hands out itself.
        return 1000 + created;
    }
    TextureId LoadTexture(std::span<const uint8_t>, std::string_view) override { return 0; }
    void DestroyTexture(TextureId) override {}
    TextureSize SizeOf(TextureId) const override { return {32, 32}; }
    void Begin(Color) override {}
    void SetClip(const Rect*) override {}
    void FillRect(const Rect&, Color) override {}
    // Sprites pile up across frames, since Begin does not empty the list. A test that wants one
    // frame clears it first.
    void Draw(const Sprite& s) override { sprites.push_back(s); }
    void End() override {}
    bool SavePng(const std::string&) override { return false; }
    bool ReadPixels(std::vector<uint8_t>&) override { return false; }

    std::vector<Sprite> sprites;
    int created = 0;

  private:
    int w_, h_;
};

// Catches log lines while it lives.
struct LogCapture {
    // In order of arrival, so a test may compare the whole list and not just look for one line.
    std::vector<std::pair<LogType, std::string>> lines;
    int handle;
    LogCapture() {
        Log::SetQuiet(true);
        // The callback holds this object's address, so a LogCapture must stay where it was built
        // until the destructor unsubscribes it.
        handle = Log::Subscribe([this](const std::string& m, const std::string&, LogType t) {
            lines.push_back({t, m});
        });
    }
    ~LogCapture() { Log::Unsubscribe(handle); }
    // Counts lines, not hits: a line that holds the needle twice still counts once. The log type
    // is ignored.
    int Count(const std::string& needle) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
            return l.second.find(needle) != std::string::npos;
        }));
    }
};

// A still, long-lived emitter: tests change what they look at.
EmitterDef Still() {
    // No rate and no burst is set, so each test adds its own source of particles. With 100 s
    // lifetimes nothing dies during a short test, and the live count equals the number born so
    // far.
    EmitterDef e;
    e.duration = 1;
    e.lifetime = {100, 100};
    e.speed = {0, 0};
    e.size = {10, 10};
    e.maxParticles = 1000;
    return e;
}

// The emitter is taken by value and ends up in a const definition. A test can therefore go on
// changing its own EmitterDef and play it again without touching effects that already run.
std::shared_ptr<const EffectDef> One(EmitterDef e, float referenceScale = 1) {
    EffectDef d;
    d.name = "test";
    d.referenceScale = referenceScale;
    d.emitters.push_back(std::move(e));
    return std::make_shared<const EffectDef>(std::move(d));
}

void Advance(ParticleSystem& ps, double seconds, double dt = 1.0 / 60) {
    // Time is rounded to whole steps, so the span is not exact. At 1/60 s, 0.48 s is 28.8 steps
    // and becomes 29, which is 0.483 s. Keep this in mind when a check sits close to a lifetime.
    const int steps = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < steps; ++i) ps.Update(dt);
}

struct Fixture {
    // Members are built in the order they are declared, so the generator must stand before the
    // system that is constructed with it.
    Random rnd{1234};
    // Without a Resources object, tests on this fixture pass definitions in directly.
    ParticleSystem ps{nullptr, rnd};
    RecordingRenderer r;
    // At scale 1 a scene point (x, y) lands on pixel (x, 1136 − y). The tests use 1136 - y to get
    // back to scene height.
    SceneTransform toScreen{1, {0, 1136}};  // scene origin at the bottom-left of a 640 × 1136 screen

    // Returns a copy holding this one draw, so a test can keep an earlier frame and compare it
    // with a later one.
    std::vector<Sprite> Frame() {
        r.sprites.clear();
        ps.Draw(r, toScreen);
        return r.sprites;
    }
};

// Rotation can be ignored here because sprites turn about their middle, which leaves the centre of
// dst in place.
Vec2 Centre(const Sprite& s) {
    return {s.dst.x + s.dst.w / 2, s.dst.y + s.dst.h / 2};
}

// ---------------------------------------------------------------------------------------------------

TEST(ParticleEmission, BurstsAndRatesMakeTheRightCounts) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Each one edits a
        // fresh Still() emitter.
        void (*setup)(EmitterDef&);
        double dt;
        std::vector<std::pair<double, size_t>> expect;  // (time, live particles)
    };
    // A burst reads {time, {min, max} count, cycles, interval}. So {0, {4, 4}, 3, 0.1f} gives 4
    // particles at 0, 0.1 and 0.2 s, and the counts at 0.05, 0.15 and 0.25 s are 4, 8 and 12.
    const std::vector<Case> cases = {
        {"one burst at the start",
         [](EmitterDef& e) {
             e.bursts = {{0, {20, 20}, 1, 0}};
         },
         1.0 / 60,
         {{1.0 / 60, 20}, {0.5, 20}, {3, 20}}},
        {"a repeating burst",
         [](EmitterDef& e) {
             e.bursts = {{0, {4, 4}, 3, 0.1f}};
         },
         1.0 / 60,
         {{0.05, 4}, {0.15, 8}, {0.25, 12}, {2, 12}}},
        {"a burst jumped over by a long frame fires once",
         [](EmitterDef& e) {
             // The burst time falls inside the first 0.5 s frame and no frame ends on it, so it
             // must be found by the span a frame covers.
             e.bursts = {{0.3f, {7, 7}, 1, 0}};
         },
         0.5,
         {{0.5, 7}, {1.5, 7}}},
        {"two bursts in one frame",
         [](EmitterDef& e) {
             // Both times lie within the single 0.25 s frame, so 3 + 5 = 8 are born at once.
             e.bursts = {{0.1f, {3, 3}, 1, 0}, {0.2f, {5, 5}, 1, 0}};
         },
         0.25,
         {{0.25, 8}}},
        {"rate over a one-shot cycle",
         [](EmitterDef& e) { e.rate = 10, e.duration = 2; },
         1.0 / 60,
         {{1, 10}, {2, 20}, {4, 20}}},
        {"rate with uneven frames", [](EmitterDef& e) { e.rate = 30, e.duration = 1; }, 1.0 / 7, {{1, 30}}},
        {"delay holds everything back",
         [](EmitterDef& e) {
             // The delay shifts the whole timeline, so a burst at time 0 fires 0.5 s after Play.
             e.delay = 0.5f, e.bursts = {{0, {6, 6}, 1, 0}};
         },
         1.0 / 60,
         {{0.45, 0}, {0.55, 6}}},
        {"a looping burst fires every cycle",
         [](EmitterDef& e) {
             // Cycles start at 0, 0.5, 1, 1.5 and 2 s, so by 2.1 s five bursts of 2 make 10.
             e.loop = true, e.duration = 0.5f, e.bursts = {{0, {2, 2}, 1, 0}};
         },
         1.0 / 60,
         {{0.1, 2}, {0.6, 4}, {2.1, 10}}},
        {"rate repeats in a loop",
         [](EmitterDef& e) { e.loop = true, e.duration = 0.5f, e.rate = 8; },
         1.0 / 60,
         {{1, 8}, {2, 16}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        EmitterDef e = Still();
        c.setup(e);
        const EffectHandle h = f.ps.Play(One(e), {0, 0});
        double t = 0;
        for (const auto& [at, n] : c.expect) {
            // The slack absorbs rounding in the summed time. Seven steps of 1/7 may add up to a
            // hair under 1, and without it an eighth frame would run. Expected times must rise
            // within a case, as time is never turned back.
            while (t + 1e-9 < at) {
                f.ps.Update(c.dt);
                t += c.dt;
            }
            EXPECT_EQ(f.ps.ParticleCount(h), n) << "at " << at << " s";
        }
    }
}

TEST(ParticleEmission, BurstCountRangesStayInsideAndVary) {
    Fixture f;
    EmitterDef e = Still();
    e.bursts = {{0, {5, 8}, 1, 0}};
    std::set<size_t> seen;
    // Each play draws its count anew from the shared generator, so 40 tries have ample room to hit
    // several of the four possible values.
    for (int i = 0; i < 40; ++i) {
        const EffectHandle h = f.ps.Play(One(e), {0, 0});
        f.ps.Update(0.01);
        const size_t n = f.ps.ParticleCount(h);
        EXPECT_GE(n, 5u);
        EXPECT_LE(n, 8u);
        seen.insert(n);
        // Clearing at once keeps finished rounds from piling up in the system.
        f.ps.Stop(h, true);
    }
    // Guards against a range that always yields the same count, which the two bounds above would
    // let through.
    EXPECT_GE(seen.size(), 3u);
}

TEST(ParticleEmission, CappedEmitterNeverExceedsItsMaximum) {
    Fixture f;
    EmitterDef e = Still();
    e.maxParticles = 25;
    // The rate and the 40-strong burst each ask for more than the cap, so both ways of emitting
    // have to respect it.
    e.rate = 1000;
    e.loop = true;
    e.bursts = {{0, {40, 40}, 0, 0.05f}};
    const EffectHandle h = f.ps.Play(One(e), {0, 0});
    // The highest count is tracked to show that the cap is reached. An emitter that made nothing
    // would also pass the upper bound.
    size_t most = 0;
    for (int i = 0; i < 120; ++i) {
        f.ps.Update(1.0 / 60);
        most = std::max(most, f.ps.ParticleCount(h));
        ASSERT_LE(f.ps.ParticleCount(h), 25u);
    }
    EXPECT_EQ(most, 25u);
    // At 1000 per second, a 30 s step owes 30,000 particles in one go, far more than the cap lets
    // in.
    f.ps.Update(30);  // a stall
    EXPECT_LE(f.ps.ParticleCount(h), 25u);
    // One sprite per live particle. The emitter sits on the bottom-left corner of the screen,
    // where 10 px sprites still overlap the edge and so are not skipped.
    EXPECT_EQ(f.Frame().size(), f.ps.ParticleCount(h));
}

TEST(ParticleLife, ParticlesExpireAtTheirLifetime) {
    Fixture f;
    EmitterDef e = Still();
    e.lifetime = {0.5f, 0.5f};
    // The cycle has to be over as well, since the effect may end only when it can emit nothing
    // more and its last particle is gone.
    e.duration = 0.1f;
    e.bursts = {{0, {10, 10}, 1, 0}};
    const EffectHandle h = f.ps.Play(One(e), {0, 0});
    // Rounds to 29 steps, 0.483 s, just short of the lifetime. The next call adds 3 steps and
    // reaches 0.533 s, just past it.
    Advance(f.ps, 0.48);
    EXPECT_EQ(f.ps.ParticleCount(h), 10u);
    Advance(f.ps, 0.05);
    EXPECT_EQ(f.ps.ParticleCount(h), 0u);
    EXPECT_FALSE(f.ps.IsAlive(h));

    // Mixed lifetimes: the short ones go first, all are gone by the longest.
    e.lifetime = {0.2f, 0.6f};
    e.bursts = {{0, {200, 200}, 1, 0}};
    const EffectHandle m = f.ps.Play(One(e), {0, 0});
    Advance(f.ps, 0.4);
    // With lifetimes spread evenly over 0.2 to 0.6 s, about half of the 200 are left at 0.4 s. The
    // bounds are wide so that the check does not hang on one random sequence.
    EXPECT_GT(f.ps.ParticleCount(m), 40u);
    EXPECT_LT(f.ps.ParticleCount(m), 160u);
    // Makes 13 steps after the first 24, so 37 / 60 = 0.617 s, just beyond the longest lifetime.
    Advance(f.ps, 0.22);
    EXPECT_FALSE(f.ps.IsAlive(m));
}

TEST(ParticleLife, OneShotEndsByItselfLoopsRunUntilStopped) {
    Fixture f;
    int oneShot = 0, looped = 0, cleared = 0;
    EmitterDef e = Still();
    e.lifetime = {0.3f, 0.3f};
    e.duration = 0.5f;
    e.rate = 20;
    const EffectHandle once = f.ps.Play(One(e), {0, 0});
    f.ps.SetOnFinished(once, [&] { ++oneShot; });
    // The 0.5 s cycle plus the longest lifetime of 0.3 s, for particles born right at the end. A
    // looping emitter has no end, hence the infinity further down.
    EXPECT_NEAR(One(e)->Lifespan(), 0.8f, 1e-5);

    e.loop = true;
    const EffectHandle loop = f.ps.Play(One(e), {0, 0});
    f.ps.SetOnFinished(loop, [&] { ++looped; });
    const EffectHandle loop2 = f.ps.Play(One(e), {0, 0});
    f.ps.SetOnFinished(loop2, [&] { ++cleared; });
    EXPECT_TRUE(std::isinf(One(e)->Lifespan()));

    // At 0.7 s the 0.5 s cycle is over, but particles born near its end live until about 0.8 s.
    // This is the window in which an effect is alive yet no longer emitting.
    Advance(f.ps, 0.7);
    EXPECT_TRUE(f.ps.IsAlive(once));
    EXPECT_FALSE(f.ps.IsEmitting(once));
    Advance(f.ps, 0.15);
    EXPECT_FALSE(f.ps.IsAlive(once));
    EXPECT_EQ(oneShot, 1);

    Advance(f.ps, 10);
    EXPECT_TRUE(f.ps.IsAlive(loop));
    EXPECT_TRUE(f.ps.IsEmitting(loop));
    EXPECT_GT(f.ps.ParticleCount(loop), 0u);
    EXPECT_EQ(looped, 0);

    // Stop: the particles live out their lives, then the effect ends once.
    f.ps.Stop(loop);
    EXPECT_TRUE(f.ps.IsAlive(loop));
    EXPECT_FALSE(f.ps.IsEmitting(loop));
    const size_t left = f.ps.ParticleCount(loop);
    f.ps.Update(0.1);
    EXPECT_LE(f.ps.ParticleCount(loop), left);
    // Together with the 0.1 s step this makes 0.45 s since the stop, more than the 0.3 s any
    // particle can still live.
    Advance(f.ps, 0.35);
    EXPECT_FALSE(f.ps.IsAlive(loop));
    EXPECT_EQ(looped, 1);

    // Stop with clearNow ends at once.
    f.ps.Stop(loop2, true);
    EXPECT_FALSE(f.ps.IsAlive(loop2));
    EXPECT_EQ(cleared, 1);
    Advance(f.ps, 2);
    // Stopping an effect that has already ended must not call its callback a second time, so all
    // three counters have to stay at 1.
    f.ps.Stop(loop2, true);
    EXPECT_EQ(oneShot, 1);
    EXPECT_EQ(looped, 1);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(f.ps.EffectCount(), 0u);
}

TEST(ParticleLife, RestartBeginsAgainAndClearDropsAllWithoutCallbacks) {
    Fixture f;
    EmitterDef e = Still();
    e.bursts = {{0, {5, 5}, 1, 0}};
    const EffectHandle h = f.ps.Play(One(e), {0, 0});
    Advance(f.ps, 0.5);
    f.ps.Stop(h);
    EXPECT_FALSE(f.ps.IsEmitting(h));
    // Works after a Stop and keeps the handle valid. The old particles go at once, and the burst
    // fires again on the next Update, hence 0 and then 5.
    f.ps.Restart(h);
    EXPECT_TRUE(f.ps.IsEmitting(h));
    EXPECT_EQ(f.ps.ParticleCount(h), 0u);
    f.ps.Update(0.01);
    EXPECT_EQ(f.ps.ParticleCount(h), 5u);

    int calls = 0;
    // Set so that a call would be noticed. Clear is silent, unlike Stop with clearing, which does
    // report the end.
    f.ps.SetOnFinished(h, [&] { ++calls; });
    f.ps.Play(One(e), {0, 0});
    f.ps.Clear();
    EXPECT_EQ(f.ps.EffectCount(), 0u);
    EXPECT_EQ(f.ps.ParticleCount(), 0u);
    EXPECT_FALSE(f.ps.IsAlive(h));
    EXPECT_EQ(calls, 0);
}

TEST(ParticleLife, FinishedCallbackMayStartAndStopEffects) {
    Fixture f;
    EmitterDef e = Still();
    e.lifetime = {0.1f, 0.1f};
    e.duration = 0.1f;
    e.bursts = {{0, {3, 3}, 1, 0}};
    const auto def = One(e);
    int chain = 0;
    // Started from the same definition and at the same time as `first`, so both run out in the
    // same frame.
    EffectHandle other = f.ps.Play(def, {0, 0});
    // The function captures itself by reference so that it can hand itself on to the next effect.
    // It must therefore outlive the updates that may call it.
    std::function<void()> next = [&] {
        ++chain;
        // The first call hits an effect that is ending in this very frame. Later calls use the
        // same handle after its effect has gone and must do nothing.
        f.ps.Stop(other, true);  // an effect ending in the same frame
        // Calls one to four each start a successor and the fifth starts none, so the chain ends at
        // 5 with no effects left. Five links of a little over 0.1 s fit easily into the 2 s.
        if (chain < 5) {
            const EffectHandle h = f.ps.Play(def, {0, 0});
            f.ps.SetOnFinished(h, next);
        }
    };
    const EffectHandle first = f.ps.Play(def, {0, 0});
    f.ps.SetOnFinished(first, next);
    Advance(f.ps, 2);
    EXPECT_EQ(chain, 5);
    EXPECT_EQ(f.ps.EffectCount(), 0u);
}

TEST(ParticleHandles, DeadAndStaleHandlesAreHarmless) {
    Fixture f;
    LogCapture log;
    // A default-made handle refers to no effect and converts to false. Each call below has to
    // accept it without changing anything.
    const EffectHandle none;
    EXPECT_FALSE(none);
    f.ps.Stop(none, true);
    f.ps.SetPosition(none, {1, 1});
    f.ps.SetScale(none, {2, 2});
    f.ps.SetRotation(none, 5);
    f.ps.SetLayer(none, 3);
    f.ps.Restart(none);
    // The callback fails the test if it is ever run, so a setter that ignores the handle's state
    // would show up.
    f.ps.SetOnFinished(none, [] { FAIL(); });
    f.ps.DrawEffect(none, f.r, f.toScreen);
    EXPECT_FALSE(f.ps.IsAlive(none));
    EXPECT_EQ(f.ps.ParticleCount(none), 0u);
    // A handle that Play never returned, so a lookup has to cope with a slot beyond those in use.
    EXPECT_FALSE(f.ps.IsAlive(EffectHandle{999, 1}));

    EmitterDef e = Still();
    e.lifetime = {0.2f, 0.2f};
    e.bursts = {{0, {1, 1}, 1, 0}};
    e.duration = 0.1f;
    const EffectHandle old = f.ps.Play(One(e), {0, 0});
    // Long enough for the 0.1 s cycle and the 0.2 s lifetime to pass, which frees the slot.
    Advance(f.ps, 0.5);
    ASSERT_FALSE(f.ps.IsAlive(old));

    // The next effect reuses the slot; the old handle must not reach it.
    e.loop = true;
    const EffectHandle fresh = f.ps.Play(One(e), {0, 0});
    EXPECT_EQ(fresh.slot, old.slot);
    // The slot number is the same and yet the handles differ, so a handle must carry more than its
    // slot for a stale one to be told apart.
    EXPECT_NE(fresh, old);
    f.ps.Stop(old, true);
    // Had this reached the new effect, its sprite would be centred at x = 300 and not at 0, as
    // checked below.
    f.ps.SetPosition(old, {300, 300}, true);
    f.ps.SetOnFinished(old, [] { FAIL(); });
    f.ps.Update(0.05);
    EXPECT_TRUE(f.ps.IsAlive(fresh));
    EXPECT_FALSE(f.ps.IsAlive(old));
    const auto sprites = f.Frame();
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_NEAR(Centre(sprites[0]).x, 0, 1e-3);

    // A missing definition: one log line, an inert handle, and no new line for the next try.
    const EffectHandle missing = f.ps.Play("Effect/NoSuchThing", {0, 0});
    EXPECT_FALSE(missing);
    EXPECT_FALSE(f.ps.IsAlive(missing));
    f.ps.Play("Effect/NoSuchThing", {0, 0});
    EXPECT_EQ(log.Count("NoSuchThing"), 1);
    // Just the looping effect is left. The two failed plays took up no place.
    EXPECT_EQ(f.ps.EffectCount(), 1u);
}

// ---------------------------------------------------------------------------------------------------

TEST(ParticleMotion, GravityPullsDownTheScreenAndPositionsMapToPixels) {
    Fixture f;
    f.toScreen = {2, {10, 1000}};
    EmitterDef e = Still();
    e.bursts = {{0, {1, 1}, 1, 0}};
    e.gravity = {0, -500};
    e.rotation = {90, 90};
    f.ps.Play(One(e), {100, 200});
    // The burst needs an Update to fire. A step this short leaves gravity almost no time, so the
    // sprite is still where it was born.
    f.ps.Update(1e-4);
    auto s = f.Frame();
    ASSERT_EQ(s.size(), 1u);
    // Scene (100, 200) → screen (10 + 200, 1000 − 400); 10 design px → 20 screen px.
    EXPECT_NEAR(Centre(s[0]).x, 210, 0.01);
    EXPECT_NEAR(Centre(s[0]).y, 600, 0.01);
    EXPECT_FLOAT_EQ(s[0].dst.w, 20);
    EXPECT_FLOAT_EQ(s[0].pivot.x, 10);
    EXPECT_FLOAT_EQ(s[0].angleDeg, -90) << "counter-clockwise in the scene is negative for the renderer";
    float lastY = Centre(s[0]).y;
    for (int i = 0; i < 5; ++i) {
        Advance(f.ps, 0.1);
        s = f.Frame();
        ASSERT_EQ(s.size(), 1u);
        EXPECT_GT(Centre(s[0]).y, lastY + 1) << "falls down the screen";
        // Gravity has no sideways part, so x has to hold while y grows.
        EXPECT_NEAR(Centre(s[0]).x, 210, 0.01);
        lastY = Centre(s[0]).y;
    }
    // Half of g t² after 0.5 s: 62.5 design px, 125 screen px (frame steps land a few px further).
    EXPECT_NEAR(lastY - 600, 125, 6);
}

TEST(ParticleMotion, SpeedDirectionDragAndSpin) {
    Fixture f;
    EmitterDef e = Still();
    e.bursts = {{0, {1, 1}, 1, 0}};
    e.speed = {100, 100};
    // Angles run counter-clockwise from the x axis. At 100 px/s for 1 s the free particle rises
    // 100 px, to pixel y 1036.
    e.angle = {90, 90};  // straight up in the scene
    e.angularVelocity = {180, 180};
    const EffectHandle h = f.ps.Play(One(e), {0, 0});
    e.drag = 3;
    const EffectHandle slowed = f.ps.Play(One(e), {0, 0});
    Advance(f.ps, 1);
    std::vector<Sprite> a, b;
    // DrawEffect adds to the recorder's list, so it is emptied before each effect to keep the two
    // results apart.
    f.r.sprites.clear();
    f.ps.DrawEffect(h, f.r, f.toScreen);
    a = f.r.sprites;
    f.r.sprites.clear();
    f.ps.DrawEffect(slowed, f.r, f.toScreen);
    b = f.r.sprites;
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR(Centre(a[0]).y, 1136 - 100, 0.5);
    EXPECT_NEAR(Centre(a[0]).x, 0, 1e-3);
    // With drag the way is (1 − e^(−3)) / 3 × 100 ≈ 31.7.
    EXPECT_NEAR(1136 - Centre(b[0]).y, 31.7, 2);
    // The renderer's angle is the scene angle negated, so it is negated back. Adding 3600 keeps
    // the value positive, because fmod keeps the sign of its first argument: 180 + 3600 = 3780,
    // and the remainder is 180.
    EXPECT_NEAR(std::fmod(-a[0].angleDeg + 3600, 360), 180, 0.5);
}

TEST(ParticleMotion, LocalParticlesFollowTheEmitterWorldOnesStay) {
    Fixture f;
    EmitterDef e = Still();
    e.bursts = {{0, {1, 1}, 1, 0}};
    const EffectHandle local = f.ps.Play(One(e), {100, 100});
    e.space = SimulationSpace::World;
    const EffectHandle world = f.ps.Play(One(e), {100, 100});
    // Both particles must be born at x = 100 before the effects move, otherwise there is nothing
    // to tell the two spaces apart.
    f.ps.Update(0.01);
    f.ps.SetPosition(local, {300, 100});
    f.ps.SetPosition(world, {300, 100});
    f.ps.Update(0.01);
    f.r.sprites.clear();
    f.ps.DrawEffect(local, f.r, f.toScreen);
    // Drawn second, so the world-space particle is at index 1.
    f.ps.DrawEffect(world, f.r, f.toScreen);
    ASSERT_EQ(f.r.sprites.size(), 2u);
    EXPECT_NEAR(Centre(f.r.sprites[0]).x, 300, 1e-3);
    EXPECT_NEAR(Centre(f.r.sprites[1]).x, 100, 1e-3);

    // Rotating the effect turns a local emitter's directions with it.
    EmitterDef up = Still();
    up.bursts = {{0, {1, 1}, 1, 0}};
    up.speed = {100, 100};
    up.angle = {0, 0};
    // The emitter fires along angle 0, and the effect's own 90 degrees turn that into straight up.
    // The particle ends at x = 0 and pixel y 1036.
    const EffectHandle turned = f.ps.Play(One(up), {0, 0}, Vec2{1, 1}, 90);
    Advance(f.ps, 1);
    f.r.sprites.clear();
    f.ps.DrawEffect(turned, f.r, f.toScreen);
    ASSERT_EQ(f.r.sprites.size(), 1u);
    EXPECT_NEAR(Centre(f.r.sprites[0]).x, 0, 0.5);
    EXPECT_NEAR(Centre(f.r.sprites[0]).y, 1136 - 100, 0.5);
}

TEST(ParticleMotion, DistanceRateFillsTheWayTheEmitterMoved) {
    Fixture f;
    EmitterDef e = Still();
    // World space leaves each particle where it was born. In local space they would all travel
    // with the emitter and the spacing could not be seen.
    e.space = SimulationSpace::World;
    e.distanceRate = 0.1f;  // one every 10 design px
    e.loop = true;
    const EffectHandle h = f.ps.Play(One(e), {0, 0});
    f.ps.Update(0.01);
    EXPECT_EQ(f.ps.ParticleCount(h), 0u) << "standing still makes none";
    // A move of 100 px at 0.1 per px owes 10 particles. They are spread along the way at 10, 20
    // and so on up to 100, not heaped at the new position.
    f.ps.SetPosition(h, {100, 0});
    f.ps.Update(0.01);
    EXPECT_EQ(f.ps.ParticleCount(h), 10u);
    std::vector<float> xs;
    for (const Sprite& s : f.Frame()) xs.push_back(Centre(s).x);
    // Sorted so that the check does not depend on the order in which particles are stored or
    // drawn.
    std::sort(xs.begin(), xs.end());
    ASSERT_EQ(xs.size(), 10u);
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], 10.0f * static_cast<float>(i + 1), 0.01);
    f.ps.SetPosition(h, {400, 0}, true);  // a jump, not a flight
    // As a normal move, these 300 px would have added 30 particles. The jump flag makes the
    // emitter forget the distance, so the count stays at 10.
    f.ps.Update(0.01);
    EXPECT_EQ(f.ps.ParticleCount(h), 10u);
}

TEST(ParticleMotion, PlayScaleAgainstTheReferenceScale) {
    struct Case {
        const char* name;
        float reference;
        // What counts is the play scale divided by the reference: 160 / 80 = 2, so a 10 px
        // particle becomes 20 and an offset of 30 becomes 60.
        Vec2 play;
        bool inherit;
        float size, offsetX;  // expected, design px
    };
    const Case cases[] = {
        {"played at its reference", 80, {80, 80}, true, 10, 30},
        {"twice the reference", 80, {160, 160}, true, 20, 60},
        {"without inheritance only the shape grows", 80, {160, 160}, false, 10, 60},
        {"the default reference of 1", 1, {0.5f, 0.5f}, true, 5, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        EmitterDef e = Still();
        e.bursts = {{0, {1, 1}, 1, 0}};
        e.offset = {30, 0};
        // When this is off, the factor still applies to where particles are born but not to their
        // size.
        e.inheritScale = c.inherit;
        f.ps.Play(One(e, c.reference), {200, 0}, c.play);
        f.ps.Update(0.01);
        const auto s = f.Frame();
        ASSERT_EQ(s.size(), 1u);
        EXPECT_NEAR(s[0].dst.w, c.size, 1e-3);
        EXPECT_NEAR(Centre(s[0]).x, 200 + c.offsetX, 1e-3);
    }
}

TEST(ParticleMotion, ShapesBornWhereTheySay) {
    Fixture f;
    EmitterDef e = Still();
    e.bursts = {{0, {200, 200}, 1, 0}};
    e.speed = {50, 50};
    e.shape = EmitterShape::Circle;
    e.radius = 40;
    // Births lie on the rim and not inside the circle, which is what lets the distance be compared
    // with the radius itself.
    e.shapeEdge = true;
    e.radial = true;
    f.ps.Play(One(e), {300, 300});
    // At 50 px/s this step moves a particle just 0.005 px, so the ring can still be measured at
    // its birth radius.
    f.ps.Update(1e-4);
    const auto ring = f.Frame();
    ASSERT_EQ(ring.size(), 200u);
    for (const Sprite& s : ring) {
        const Vec2 c = Centre(s);
        // The pixel y is flipped back to scene height before the distance to the centre at (300,
        // 300) is taken.
        ASSERT_NEAR(std::hypot(c.x - 300, (1136 - c.y) - 300), 40, 0.1);
    }
    Advance(f.ps, 0.5);
    for (const Sprite& s : f.Frame()) {
        const Vec2 c = Centre(s);
        // 40 px at birth plus 50 px/s × 0.5 s = 65 px, provided each one moves directly away from
        // the centre.
        ASSERT_NEAR(std::hypot(c.x - 300, (1136 - c.y) - 300), 65, 0.2) << "moves straight out";
    }

    Fixture g;
    EmitterDef box = Still();
    box.bursts = {{0, {300, 300}, 1, 0}};
    box.shape = EmitterShape::Box;
    // Full width and height, not half extents: births reach 50 px to either side and 10 px up and
    // down.
    box.box = {100, 20};
    g.ps.Play(One(box), {300, 500});
    g.ps.Update(1e-4);
    float minX = 1e9, maxX = -1e9;
    for (const Sprite& s : g.Frame()) {
        const Vec2 c = Centre(s);
        ASSERT_LE(std::fabs(c.x - 300), 50.01f);
        ASSERT_LE(std::fabs((1136 - c.y) - 500), 10.01f);
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
    }
    // Shows that the births really fill the box. Particles all born in the middle would pass the
    // two limits above.
    EXPECT_LT(minX, 260);
    EXPECT_GT(maxX, 340);

    Fixture h;
    EmitterDef cone = Still();
    cone.bursts = {{0, {300, 300}, 1, 0}};
    cone.shape = EmitterShape::Cone;
    // The spread to each side of the direction, so headings run from 80 to 100 degrees.
    cone.coneAngle = 10;
    cone.coneDirection = 90;
    cone.speed = {100, 100};
    h.ps.Play(One(cone), {0, 0});
    Advance(h.ps, 1);
    for (const Sprite& s : h.Frame()) {
        const Vec2 c = Centre(s);
        // The emitter is at the scene origin, so after 1 s of straight flight a particle's
        // position gives its heading.
        const float deg = std::atan2(1136 - c.y, c.x) * 180 / 3.14159265f;
        ASSERT_NEAR(deg, 90, 10.05);
    }
}

// ---------------------------------------------------------------------------------------------------

TEST(ParticleLooks, SizeAndColourCurvesHitTheirEnds) {
    EmitterDef e = Still();
    // Keys are {time, factor}, with time as a fraction of the life. At 0.25, halfway between the
    // first two keys, the factor is halfway between 0.5 and 1.5, which is 1.
    e.sizeOverLife = {{0, 0.5f}, {0.5f, 1.5f}, {1, 2}};
    e.colorMin = e.colorMax = Color{255, 255, 255, 255};
    e.colorOverLife = {{0, Color{255, 0, 0, 128}}, {1, Color{0, 0, 255, 255}}};
    EXPECT_FLOAT_EQ(e.SizeAt(0), 0.5f);
    EXPECT_FLOAT_EQ(e.SizeAt(0.25f), 1.0f);
    EXPECT_FLOAT_EQ(e.SizeAt(0.5f), 1.5f);
    EXPECT_FLOAT_EQ(e.SizeAt(1), 2);
    EXPECT_FLOAT_EQ(e.SizeAt(2), 2) << "held past the last key";
    EXPECT_EQ(e.ColorAt(0, 0), (Color{255, 0, 0, 128}));
    EXPECT_EQ(e.ColorAt(1, 0), (Color{0, 0, 255, 255}));
    // Channels are rounded, not cut off: the middle of 255 and 0 is 127.5 and gives 128, and the
    // middle of 128 and 255 is 191.5 and gives 192.
    EXPECT_EQ(e.ColorAt(0.5f, 0), (Color{128, 0, 128, 192}));
    // The start colour multiplies the gradient and blends between its two ends.
    e.colorMin = Color{255, 255, 255, 255};
    e.colorMax = Color{0, 255, 255, 0};
    EXPECT_EQ(e.ColorAt(1, 1), (Color{0, 0, 255, 0}));
    // The second argument blends between colorMin and colorMax. At 0.5 the start colour has half
    // red and half alpha. Times the gradient's first key (255, 0, 0, 128) that is red 127.5,
    // rounded to 128, and alpha 64.
    EXPECT_EQ(e.ColorAt(0, 0.5f), (Color{128, 0, 0, 64}));
    EmitterDef plain;
    // With no curve the size factor is 1, and the default colours leave the tint white.
    EXPECT_FLOAT_EQ(plain.SizeAt(0.7f), 1);
    EXPECT_EQ(plain.ColorAt(0.7f, 0.3f), (Color{255, 255, 255, 255}));

    // The same through the drawn sprites, just after birth and just before death.
    Fixture f;
    // Equal ends take the random blend out, so the drawn tint depends on age alone.
    e.colorMax = e.colorMin;
    e.lifetime = {1, 1};
    e.size = {20, 20};
    e.bursts = {{0, {1, 1}, 1, 0}};
    f.ps.Play(One(e), {100, 100});
    f.ps.Update(1e-4);
    auto s = f.Frame();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_NEAR(s[0].dst.w, 10, 0.01);
    EXPECT_EQ(s[0].tint, (Color{255, 0, 0, 128}));
    // 999 steps of 1 ms bring the age to 0.9991 of a 1 s life, as near to the end as possible with
    // the particle still drawn. A step of 1/60 s could not stop so close.
    Advance(f.ps, 0.999, 0.001);
    s = f.Frame();
    ASSERT_EQ(s.size(), 1u);
    // The size curve multiplies the birth size: 20 × 0.5 = 10 at the start and close to 20 × 2 =
    // 40 at the end.
    EXPECT_NEAR(s[0].dst.w, 40, 0.1);
    EXPECT_EQ(s[0].tint, (Color{0, 0, 255, 255}));
}

TEST(ParticleLooks, TexturesBlendTrailsAndStretch) {
    Random rnd(5);
    std::map<std::string, int> asked;
    ParticleSystem ps(nullptr, rnd, [&](const std::string& name) -> ParticleImage {
        ++asked[name];
        // Part of a larger texture: the rectangle has to reach the sprite as its src.
        if (name == "ui://Pkg/atlas_dot") return {7, Rect{32, 0, 16, 16}};
        if (name == "ui://Pkg/plain") return TextureId{9};
        // An empty image tells the system that the name is unknown.
        return {};
    });
    LogCapture log;
    RecordingRenderer r;
    const SceneTransform t{1, {0, 1136}};
    EmitterDef e = Still();
    e.bursts = {{0, {3, 3}, 1, 0}};
    e.texture = "ui://Pkg/atlas_dot";
    e.blend = BlendMode::Additive;
    ps.Play(One(e), {0, 0});
    ps.Play(One(e), {0, 0});
    e.texture = "ui://Pkg/plain";
    e.blend = BlendMode::Alpha;
    ps.Play(One(e), {0, 0});
    e.texture = "ui://Pkg/missing";
    ps.Play(One(e), {0, 0});
    e.texture = "";
    ps.Play(One(e), {0, 0});
    ps.Update(0.01);
    // Drawn three times to show that looking up names and making the dot happen once and not per
    // frame. The list is cleared each time, so the last frame is what gets checked.
    for (int i = 0; i < 3; ++i) {
        r.sprites.clear();
        ps.Draw(r, t);
    }
    // Five effects of three particles, drawn in the order they were played: 0 to 5 use the atlas,
    // 6 to 8 the plain texture, 9 to 11 the missing one and 12 to 14 none.
    ASSERT_EQ(r.sprites.size(), 15u);
    EXPECT_EQ(r.sprites[0].texture, 7u);
    EXPECT_EQ(r.sprites[0].src, (Rect{32, 0, 16, 16}));
    EXPECT_EQ(r.sprites[0].blend, BlendMode::Additive);
    EXPECT_EQ(r.sprites[6].texture, 9u);
    EXPECT_EQ(r.sprites[6].blend, BlendMode::Alpha);
    // A missing texture and no texture both draw the built-in dot, made once.
    EXPECT_EQ(r.created, 1);
    // 1001 is the first id RecordingRenderer gives out, so both groups share the one built-in dot.
    EXPECT_EQ(r.sprites[9].texture, 1001u);
    EXPECT_EQ(r.sprites[12].texture, 1001u);
    EXPECT_EQ(asked["ui://Pkg/atlas_dot"], 1) << "resolved once per name";
    EXPECT_EQ(asked["ui://Pkg/missing"], 1);
    EXPECT_EQ(asked.count(""), 0u);
    EXPECT_EQ(log.Count("ui://Pkg/missing"), 1);

    // A trail: the particle and up to `points` older copies, smaller and fainter towards the tail.
    Fixture f;
    EmitterDef tr = Still();
    tr.bursts = {{0, {1, 1}, 1, 0}};
    tr.speed = {200, 200};
    tr.angle = {0, 0};
    // In order: points, interval, width at the end, alpha at the end. Four points 0.02 s apart
    // need 0.08 s of flight, so after 0.2 s the trail is full and 4 + 1 = 5 sprites are drawn, 4
    // px apart.
    tr.trail = {4, 0.02f, 0.2f, 0};
    f.ps.Play(One(tr), {0, 100});
    Advance(f.ps, 0.2);
    const auto s = f.Frame();
    ASSERT_EQ(s.size(), 5u);
    for (size_t i = 1; i < s.size(); ++i) {
        EXPECT_GT(s[i].dst.w, s[i - 1].dst.w) << "the tail is drawn first and is the smallest";
        EXPECT_GT(s[i].tint.a, s[i - 1].tint.a);
        EXPECT_GT(Centre(s[i]).x, Centre(s[i - 1]).x);
    }
    // The particle itself is drawn last, on top of its trail and at full size.
    EXPECT_FLOAT_EQ(s.back().dst.w, 10);

    // Stretch and alignment: a spark 10 + 200 × 0.05 = 20 long, pointing along its motion.
    Fixture g;
    EmitterDef sp = Still();
    sp.bursts = {{0, {1, 1}, 1, 0}};
    sp.speed = {200, 200};
    sp.angle = {45, 45};
    sp.alignToVelocity = true;
    sp.stretch = 0.05f;
    g.ps.Play(One(sp), {100, 100});
    g.ps.Update(0.01);
    const auto k = g.Frame();
    ASSERT_EQ(k.size(), 1u);
    EXPECT_NEAR(k[0].dst.w, 20, 0.01);
    EXPECT_NEAR(k[0].dst.h, 10, 0.01);
    EXPECT_NEAR(k[0].angleDeg, -45, 0.01);
}

TEST(ParticleLooks, LayersDrawInOrderAndOffScreenParticlesAreSkipped) {
    Fixture f;
    EmitterDef e = Still();
    e.bursts = {{0, {1, 1}, 1, 0}};
    // The x positions 10, 20 and 30 serve as labels that show which effect a sprite came from.
    const EffectHandle top = f.ps.Play(One(e), {10, 10});
    const EffectHandle low = f.ps.Play(One(e), {20, 10});
    const EffectHandle mid = f.ps.Play(One(e), {30, 10});
    f.ps.Play(One(e), {5000, 10});  // far off screen
    // The layers are set against the order of play, so a draw that ignored them would give 10, 20,
    // 30 and not 20, 30, 10.
    f.ps.SetLayer(top, 4);
    f.ps.SetLayer(low, -1);
    f.ps.SetLayer(mid, 0);
    f.ps.Update(0.01);
    const auto s = f.Frame();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_NEAR(Centre(s[0]).x, 20, 1e-3);
    EXPECT_NEAR(Centre(s[1]).x, 30, 1e-3);
    EXPECT_NEAR(Centre(s[2]).x, 10, 1e-3);
    f.r.sprites.clear();
    f.ps.DrawLayer(f.r, f.toScreen, 4);
    ASSERT_EQ(f.r.sprites.size(), 1u);
    EXPECT_NEAR(Centre(f.r.sprites[0]).x, 10, 1e-3);
}

TEST(ParticleLooks, TheSameSeedGivesTheSameEffect) {
    // Nearly every property gets a wide range, so that as many random draws as possible take part
    // in the comparison.
    EmitterDef e;
    e.loop = true;
    e.rate = 60;
    e.bursts = {{0, {5, 30}, 0, 0.2f}};
    e.lifetime = {0.2f, 0.9f};
    e.speed = {50, 400};
    e.angle = {0, 360};
    e.size = {4, 30};
    e.rotation = {0, 360};
    e.angularVelocity = {-200, 200};
    e.shape = EmitterShape::Circle;
    e.radius = 30;
    e.colorMin = Color{255, 0, 0, 255};
    e.colorMax = Color{0, 0, 255, 255};
    e.gravity = {0, -300};
    const auto def = One(e);
    // Each run gets its own generator, system and recorder, so the seed is the one thing that can
    // make two runs differ. The recorder is not cleared, and the result holds all 30 frames.
    const auto film = [&](uint32_t seed) {
        Random rnd(seed);
        ParticleSystem ps(nullptr, rnd);
        RecordingRenderer r;
        ps.Play(def, {300, 500});
        ps.Play(def, {100, 200}, Vec2{2, 2}, 30);
        for (int i = 0; i < 30; ++i) {
            ps.Update(1.0 / 60);
            ps.Draw(r, SceneTransform{1.5f, {0, 1700}});
        }
        return r.sprites;
    };
    const auto a = film(99), b = film(99), c = film(100);
    ASSERT_EQ(a.size(), b.size());
    // Makes sure there is something to compare, as two empty films would be equal too.
    ASSERT_GT(a.size(), 500u);
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].dst, b[i].dst) << i;
        ASSERT_EQ(a[i].tint, b[i].tint) << i;
        ASSERT_EQ(a[i].angleDeg, b[i].angleDeg) << i;
    }
    // The sizes are compared first because std::equal with three iterators would otherwise read
    // past the end of a shorter c.
    const bool same =
        a.size() == c.size() && std::equal(a.begin(), a.end(), c.begin(),
                                           [](const Sprite& x, const Sprite& y) { return x.dst == y.dst; });
    EXPECT_FALSE(same);
}

// ---------------------------------------------------------------------------------------------------

TEST(ParticleDefinitions, NamesMapToFiles) {
    // The leading "Effect/" is dropped whatever its case, other folders are kept, and an extension
    // already there is not added twice. A name with nothing left after the prefix gives no path.
    const std::pair<const char*, const char*> cases[] = {
        {"Effect/Bom", "effects/Bom.json"},
        {"effect/fire_work", "effects/fire_work.json"},
        {"EFFECT/Huang", "effects/Huang.json"},
        {"Box/star_tx", "effects/Box/star_tx.json"},
        {"firework", "effects/firework.json"},
        {"Effect/Bom.json", "effects/Bom.json"},
        {"", ""},
        {"Effect/", ""},
    };
    for (const auto& [name, path] : cases) EXPECT_EQ(EffectPath(name), path) << name;
}

TEST(ParticleDefinitions, ReadsEveryFieldOfTheFormat) {
    LogCapture log;
    const EffectDef d = EffectDef::FromJson(R"({
        // designers may leave notes
        "referenceScale": 60,
        "comment": "a test effect",
        "emitters": [{
            "name": "sparks", "duration": 0.8, "loop": true, "delay": 0.1, "rate": 12, "distanceRate": 0.5,
            "bursts": [{"time": 0.2, "count": [3, 6], "cycles": 2, "interval": 0.1}],
            "maxParticles": 64,
            "shape": {"type": "cone", "angle": 20, "direction": 45, "radius": 8},
            "offset": [5, -6],
            "lifetime": [0.3, 0.6], "speed": 250, "angle": [10, 20], "size": [4, 9],
            "rotation": [0, 90], "angularVelocity": -45, "alignToVelocity": true, "stretch": 0.02,
            "gravity": [0, -900], "drag": 2.5,
            "sizeOverLife": [[1, 0], [0, 1]],
            "color": ["#ffeeaa", "#ff880080"],
            "colorOverLife": [[0, "#ffffff"], [1, "#ffffff00"]],
            "texture": "ui://UtilsPkg/spark", "blend": "additive",
            "trail": {"points": 5, "interval": 0.03, "widthEnd": 0.4, "alphaEnd": 0.1},
            "space": "world", "inheritScale": false
        }, {"shape": "circle", "bursts": [{"count": 2}]}]
    })",
                                            "effects/Full.json");
    // The text after << is evaluated only if the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front().second;
    EXPECT_FLOAT_EQ(d.referenceScale, 60);
    ASSERT_EQ(d.emitters.size(), 2u);
    const EmitterDef& e = d.emitters[0];
    EXPECT_EQ(e.name, "sparks");
    EXPECT_FLOAT_EQ(e.duration, 0.8f);
    EXPECT_TRUE(e.loop);
    EXPECT_FLOAT_EQ(e.delay, 0.1f);
    EXPECT_FLOAT_EQ(e.rate, 12);
    EXPECT_FLOAT_EQ(e.distanceRate, 0.5f);
    ASSERT_EQ(e.bursts.size(), 1u);
    EXPECT_FLOAT_EQ(e.bursts[0].time, 0.2f);
    EXPECT_FLOAT_EQ(e.bursts[0].count.min, 3);
    EXPECT_FLOAT_EQ(e.bursts[0].count.max, 6);
    EXPECT_EQ(e.bursts[0].cycles, 2);
    EXPECT_FLOAT_EQ(e.bursts[0].interval, 0.1f);
    EXPECT_EQ(e.maxParticles, 64);
    EXPECT_EQ(e.shape, EmitterShape::Cone);
    EXPECT_FLOAT_EQ(e.coneAngle, 20);
    EXPECT_FLOAT_EQ(e.coneDirection, 45);
    EXPECT_FLOAT_EQ(e.radius, 8);
    EXPECT_EQ(e.offset, (Vec2{5, -6}));
    EXPECT_FLOAT_EQ(e.lifetime.max, 0.6f);
    // A single number fills both ends of a range, so speed 250 gives min and max 250.
    EXPECT_FLOAT_EQ(e.speed.min, 250);
    EXPECT_FLOAT_EQ(e.speed.max, 250);
    EXPECT_FLOAT_EQ(e.angle.max, 20);
    EXPECT_FLOAT_EQ(e.size.min, 4);
    EXPECT_FLOAT_EQ(e.rotation.max, 90);
    EXPECT_FLOAT_EQ(e.angularVelocity.min, -45);
    EXPECT_TRUE(e.alignToVelocity);
    EXPECT_FLOAT_EQ(e.stretch, 0.02f);
    EXPECT_EQ(e.gravity, (Vec2{0, -900}));
    EXPECT_FLOAT_EQ(e.drag, 2.5f);
    ASSERT_EQ(e.sizeOverLife.size(), 2u);
    EXPECT_FLOAT_EQ(e.sizeOverLife[0].t, 0) << "keys are sorted by time";
    EXPECT_FLOAT_EQ(e.sizeOverLife[0].value, 1);
    EXPECT_EQ(e.colorMin, (Color{255, 238, 170, 255}));
    // Eight hex digits carry alpha last: 80 is 128. The six-digit colour before it comes out
    // opaque.
    EXPECT_EQ(e.colorMax, (Color{255, 136, 0, 128}));
    ASSERT_EQ(e.colorOverLife.size(), 2u);
    EXPECT_EQ(e.colorOverLife[1].color, (Color{255, 255, 255, 0}));
    EXPECT_EQ(e.texture, "ui://UtilsPkg/spark");
    EXPECT_EQ(e.blend, BlendMode::Additive);
    EXPECT_EQ(e.trail.points, 5);
    EXPECT_FLOAT_EQ(e.trail.interval, 0.03f);
    EXPECT_FLOAT_EQ(e.trail.widthEnd, 0.4f);
    EXPECT_FLOAT_EQ(e.trail.alphaEnd, 0.1f);
    EXPECT_EQ(e.space, SimulationSpace::World);
    EXPECT_FALSE(e.inheritScale);
    // The second emitter gives its shape as a bare string, the short form of an object with a
    // type.
    EXPECT_EQ(d.emitters[1].shape, EmitterShape::Circle);
    EXPECT_FLOAT_EQ(d.emitters[1].bursts[0].count.min, 2);
    // The cycle length alone: neither the 0.1 s delay nor the loop flag changes it.
    EXPECT_NEAR(e.EmissionEnd(), 0.8f, 1e-6);
}

TEST(ParticleDefinitions, AnUnknownKeyIsOneLinePerFileHoweverOftenItIsRepeated) {
    LogCapture log;
    const EffectDef d = EffectDef::FromJson(
        R"({"referenceScale": 2, "refScale": 1, "emitters": [
              {"name": "a", "rate": 5, "sise": 3, "comment": "notes are fine"},
              {"name": "b", "rate": 5, "sise": 4, "bursts": [{"count": 1, "sise": 1}]}]})",
        "effects/Typo.json");
    ASSERT_EQ(d.emitters.size(), 2u);
    // The misspelt 'sise' stands in two emitters and a burst, but only its first place is named.
    // The whole list is compared, so the order matters too: emitter keys are reported before those
    // of the file's top level.
    EXPECT_EQ(log.lines,
              (std::vector<std::pair<LogType, std::string>>{
                  {LogType::Warning, "particles: effects/Typo.json: emitters[0]: unknown key 'sise'"},
                  {LogType::Warning, "particles: effects/Typo.json: unknown key 'refScale'"},
              }));
}

TEST(ParticleDefinitions, BadFieldsAreLoggedOnceEachAndFallBackToDefaults) {
    struct Case {
        // Searched for as part of the line, so the rest of the message may change freely.
        const char* field;  // what the log line names
        const char* json;   // one emitter's fields
    };
    const Case cases[] = {
        {"emitters[0].speed", R"("speed": "fast")"},
        {"emitters[0].maxParticles", R"("maxParticles": -3)"},
        {"emitters[0].maxParticles", R"("maxParticles": 2.5)"},
        {"emitters[0].blend", R"("blend": "multiply")"},
        {"emitters[0]: unknown key 'lifetme'", R"("lifetme": 2)"},
        {"emitters[0].shape: unknown key 'radus'", R"("shape": {"type": "point", "radus": 4})"},
        {"emitters[0].trail: unknown key 'point'", R"("trail": {"point": 4})"},
        {"emitters[0].color", R"("color": "#zzz")"},
        {"emitters[0].lifetime", R"("lifetime": [0.5, -1])"},
        {"emitters[0].sizeOverLife", R"("sizeOverLife": [[0, 1], [2, 0]])"},
        {"emitters[0].colorOverLife", R"("colorOverLife": [[0, "red"]])"},
        {"emitters[0].shape.type", R"("shape": {"type": "star"})"},
        {"emitters[0].shape", R"("shape": "hexagon")"},
        {"emitters[0].bursts[0].count", R"("bursts": [{"count": "many"}])"},
        {"emitters[0].bursts[0].interval", R"("bursts": [{"count": 3, "cycles": 4}])"},
        {"emitters[0].trail.points", R"("trail": {"points": 99})"},
        {"emitters[0].gravity", R"("gravity": [0])"},
        {"emitters[0].space", R"("space": 3)"},
        {"emitters[0].loop", R"("loop": "yes")"},
    };
    const EmitterDef defaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        LogCapture log;
        // The broken field is placed after two good ones in the same emitter, to show that an
        // error costs that field and not its neighbours.
        const std::string text = std::string(R"({"emitters": [{"size": 7, "rate": 5, )") + c.json + "}]}";
        const EffectDef d = EffectDef::FromJson(text, "effects/Broken.json");
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].first, LogType::Warning);
        EXPECT_NE(log.lines[0].second.find("effects/Broken.json"), std::string::npos) << log.lines[0].second;
        EXPECT_NE(log.lines[0].second.find(c.field), std::string::npos) << log.lines[0].second;
        ASSERT_EQ(d.emitters.size(), 1u);
        const EmitterDef& e = d.emitters[0];
        EXPECT_FLOAT_EQ(e.size.min, 7) << "good fields are kept";
        // The checks from here on run for each case, whichever field is broken, so a bad field
        // that spoils another one is caught as well.
        EXPECT_FLOAT_EQ(e.speed.min, defaults.speed.min);
        EXPECT_EQ(e.maxParticles, defaults.maxParticles);
        EXPECT_EQ(e.blend, defaults.blend);
        EXPECT_FLOAT_EQ(e.lifetime.max, defaults.lifetime.max);
        EXPECT_TRUE(e.sizeOverLife.empty());
        EXPECT_TRUE(e.colorOverLife.empty());
        EXPECT_EQ(e.colorMin, defaults.colorMin);
        EXPECT_EQ(e.shape, defaults.shape);
        EXPECT_LE(e.trail.points, 16);
        EXPECT_EQ(e.gravity, defaults.gravity);
        EXPECT_EQ(e.space, defaults.space);
        EXPECT_FALSE(e.loop);
        // Four cycles without an interval fall back to a single one. The loop accepts an empty
        // list, since most cases have no bursts.
        for (const Burst& b : e.bursts) EXPECT_EQ(b.cycles, 1);
    }

    // Text that is no effect at all: one error and a visible puff.
    for (const char* text : {"{\"emitters\": [", "[1, 2]", "", "{\"emitters\": []}"}) {
        SCOPED_TRACE(text);
        LogCapture log;
        const EffectDef d = EffectDef::FromJson(text, "effects/Junk.json");
        // One problem gives one line here too, with no further complaints about the missing parts.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].second.find("effects/Junk.json"), std::string::npos);
        ASSERT_FALSE(d.emitters.empty());
        Random rnd(1);
        ParticleSystem ps(nullptr, rnd);
        const EffectHandle h = ps.Play(std::make_shared<const EffectDef>(d), {0, 0});
        ps.Update(0.05);
        EXPECT_GT(ps.ParticleCount(h), 0u);
        ps.Update(2);
        EXPECT_FALSE(ps.IsAlive(h));
    }
}

struct TempAssets {
    fs::path root;
    TempAssets() {
        std::random_device rd;
        // The random suffix keeps test runs that overlap from sharing a folder.
        root = fs::temp_directory_path() / ("pebblix_particles_" + std::to_string(rd()));
        // Box is created here because opening an output stream does not create folders.
        fs::create_directories(root / "effects" / "Box");
    }
    ~TempAssets() {
        std::error_code ec;
        // The overload with an error code reports failure without throwing, and an exception must
        // not leave a destructor.
        fs::remove_all(root, ec);
    }
    void Write(const std::string& rel, const std::string& text) const {
        // The stream is a temporary and closes at the end of the statement, so the text is on file
        // before the caller goes on to read it.
        std::ofstream(root / rel, std::ios::binary) << text;
    }
};

TEST(ParticleDefinitions, LoadedThroughResourcesOnceAndCached) {
    // Declared first and so destroyed last, after the Resources and the system that read from it.
    TempAssets dir;
    dir.Write("effects/Pop.json", R"({"emitters": [{"bursts": [{"count": 4}], "lifetime": 0.5}]})");
    dir.Write("effects/Box/star_tx.json", R"({"emitters": [{"bursts": [{"count": 2}], "lifetime": 0.5}]})");
    dir.Write("effects/Bad.json", R"({"emitters": [{"bursts": [{"count": 3}], "lifetime": "long"}]})");
    Resources res({dir.root.string()});
    Random rnd(3);
    ParticleSystem ps(&res, rnd);
    LogCapture log;

    const EffectHandle a = ps.Play("Effect/Pop", {0, 0});
    const EffectHandle b = ps.Play("Box/star_tx", {0, 0}, 2.0f);
    ps.Update(0.01);
    EXPECT_EQ(ps.ParticleCount(a), 4u);
    EXPECT_EQ(ps.ParticleCount(b), 2u);
    // Two spellings that map to the same file yield the same definition, so it is loaded once for
    // both.
    EXPECT_EQ(ps.Definition("effect/Pop"), ps.Definition("Effect/Pop"));

    // Cached: a changed file is read again only after ForgetDefinitions.
    dir.Write("effects/Pop.json", R"({"emitters": [{"bursts": [{"count": 9}], "lifetime": 0.5}]})");
    const EffectHandle c = ps.Play("Effect/Pop", {0, 0});
    ps.Update(0.01);
    EXPECT_EQ(ps.ParticleCount(c), 4u);
    // Drops the cached definitions. The next Play reads the file anew and gets 9, while effects
    // already running keep the old one.
    ps.ForgetDefinitions();
    const EffectHandle d = ps.Play("Effect/Pop", {0, 0});
    ps.Update(0.01);
    EXPECT_EQ(ps.ParticleCount(d), 9u);
    EXPECT_EQ(ps.ParticleCount(c), 4u) << "a playing effect keeps its definition";

    // A bad field: logged once for the file, the effect still plays with the default lifetime.
    const EffectHandle bad = ps.Play("Effect/Bad", {0, 0});
    ps.Play("Effect/Bad", {0, 0});
    ps.Update(0.01);
    EXPECT_EQ(ps.ParticleCount(bad), 3u);
    // The second play of the same file finds the cached definition and adds no line.
    EXPECT_EQ(log.Count("effects/Bad.json"), 1);
    EXPECT_EQ(log.Count("lifetime"), 1);

    // Definitions made in code play by name.
    EffectDef made;
    made.emitters.push_back(Still());
    made.emitters[0].bursts = {{0, {6, 6}, 1, 0}};
    ps.AddDefinition("Effect/Made", made);
    const EffectHandle m = ps.Play("Effect/Made", {0, 0});
    ps.Update(0.01);
    EXPECT_EQ(ps.ParticleCount(m), 6u);
    // The warning for Bad.json is the only one in the whole test, so the good files and the
    // definition made in code loaded without complaint.
    EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
}  // namespace pebblix::engine
