// Particle update and draw on the CPU. The renderer does nothing, so this is the system's own cost:
// simulation, curves, transforms and building the sprites, at 1080 × 1920.
#include <benchmark/benchmark.h>
#include "build_paths.h"

#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/particles.h"

namespace pebblix::engine {
namespace {

constexpr int kW = 1080, kH = 1920;
// The scale is 1080 / 640 = 1.6875, so a scene 640 units wide spans the full screen width. The
// effect positions below are in these scene units, not in pixels.
const SceneTransform kToScreen{kW / 640.0f, {0, static_cast<float>(kH)}};

// Takes the place of a real backend so that only the particle system's work is timed. It does no
// drawing and just counts the sprites handed to it, which the benchmarks report per frame.
class NullRenderer final : public Renderer {
  public:
    int width() const override { return kW; }
    int height() const override { return kH; }
    TextureId CreateTexture(int, int, std::span<const uint8_t>) override { return 1; }
    TextureId LoadTexture(std::span<const uint8_t>, std::string_view) override { return 1; }
    void DestroyTexture(TextureId) override {}
    TextureSize SizeOf(TextureId) const override { return {32, 32}; }
    void Begin(Color) override {}
    void SetClip(const Rect*) override {}
    void FillRect(const Rect&, Color) override {}
    void Draw(const Sprite& s) override {
        ++sprites;
        // Makes the compiler treat the destination as used, so the work of building each sprite
        // cannot be dropped as dead code.
        benchmark::DoNotOptimize(s.dst);
    }
    void End() override {}
    bool SavePng(const std::string&) override { return false; }
    bool ReadPixels(std::vector<uint8_t>&) override { return false; }
    int64_t sprites = 0;
};

// Ignores the name and gives one 32 × 32 image for everything, so no texture has to be decoded.
// Both benchmarks use it, hence the shipped effects are also drawn with this single image.
ParticleImage Resolve(const std::string&) {
    return {2, Rect{0, 0, 32, 32}};
}

// Ten looping effects of about 100 live particles each, between them every feature the files use.
std::vector<std::shared_ptr<const EffectDef>> TenEffects() {
    std::vector<std::shared_ptr<const EffectDef>> out;
    for (int i = 0; i < 10; ++i) {
        EmitterDef e;
        e.name = "bench" + std::to_string(i);
        e.loop = true;
        e.duration = 1;
        e.rate = 100;
        // 100 particles a second living 0.8 to 1.2 s settle at about 100 alive. Even if all lived
        // the full 1.2 s there would be 120, so the cap of 160 leaves the plain rate unhindered.
        e.maxParticles = 160;
        e.lifetime = {0.8f, 1.2f};
        e.speed = {60, 260};
        e.size = {8, 24};
        e.rotation = {0, 360};
        e.angularVelocity = {-240, 240};
        e.texture = "p";
        e.sizeOverLife = {{0, 0.4f}, {0.2f, 1}, {0.7f, 0.8f}, {1, 0}};
        e.colorMin = Color{255, 220, 90, 255};
        e.colorMax = Color{255, 140, 60, 255};
        e.colorOverLife = {
            {0, Color{255, 255, 255, 255}}, {0.6f, Color{255, 230, 180, 200}}, {1, Color{255, 120, 40, 0}}};
        e.blend = i % 2 ? BlendMode::Additive : BlendMode::Alpha;
        switch (i) {
            case 0:
                e.gravity = {0, -600};
                break;
            case 1:
                e.alignToVelocity = true, e.stretch = 0.05f, e.drag = 3, e.space = SimulationSpace::World;
                break;
            case 2:
                e.trail = {4, 0.03f, 0.3f, 0};
                break;
            case 3:
                e.shape = EmitterShape::Circle, e.radius = 40, e.radial = true;
                break;
            case 4:
                // The steady rate drops to 40 because this emitter also emits by distance
                // travelled. The benchmark has to keep moving handle 4 for that part to run, so
                // this case number and that index belong together.
                e.space = SimulationSpace::World, e.rate = 40, e.distanceRate = 0.3f, e.speed = {0, 20};
                break;
            case 5:
                e.shape = EmitterShape::Box, e.box = {120, 40}, e.drag = 2;
                break;
            case 6:
                e.shape = EmitterShape::Cone, e.coneAngle = 25, e.gravity = {0, -300};
                break;
            case 7:
                e.shape = EmitterShape::Circle, e.radius = 30, e.shapeEdge = true;
                break;
            case 8:
                e.gravity = {0, 200}, e.drag = 1;
                break;
            default:
                // Reached for i == 9 only. The benchmark plays that effect with the uneven scale
                // {1.5, 0.8} and a last argument of 30, so the switched-off scale inheritance has
                // something to act on.
                e.inheritScale = false;
                break;
        }
        EffectDef d;
        // The name is copied before e is moved from two lines below; the order matters.
        d.name = e.name;
        d.emitters.push_back(std::move(e));
        out.push_back(std::make_shared<const EffectDef>(std::move(d)));
    }
    return out;
}

void BM_ThousandParticlesUpdateAndDraw(benchmark::State& state) {
    Log::SetQuiet(true);
    Random rnd(42);
    // No resources are needed here, since the effects are passed to Play as finished definitions
    // and not by name.
    ParticleSystem ps(nullptr, rnd, Resolve);
    NullRenderer r;
    std::vector<EffectHandle> handles;
    const auto defs = TenEffects();
    for (size_t i = 0; i < defs.size(); ++i) {
        const Vec2 at{64.0f + 56.0f * static_cast<float>(i), 300.0f + 60.0f * static_cast<float>(i)};
        handles.push_back(
            ps.Play(defs[i], at, i == 9 ? Vec2{1.5f, 0.8f} : Vec2{1, 1}, i == 9 ? 30.0f : 0.0f));
    }
    double t = 0;
    // One frame, shared by the warm-up and the timed loop. It captures t by reference, so the
    // motion carries on without a jump between them. The circle has radius 200 at 3 radians a
    // second, which is 600 units a second or 10 a frame.
    const auto frame = [&] {
        t += 1.0 / 60;
        // The distance-driven emitter flies in a circle, like a star heading for its bar.
        ps.SetPosition(handles[4], {320 + 200 * static_cast<float>(std::cos(t * 3)),
                                    600 + 200 * static_cast<float>(std::sin(t * 3))});
        ps.Update(1.0 / 60);
        ps.Draw(r, kToScreen);
    };
    // 180 frames are 3 s, well over the longest lifetime of 1.2 s, so the first particles have
    // died and births balance deaths before timing starts.
    for (int i = 0; i < 180; ++i) frame();  // to the steady state
    int64_t particles = 0, frames = 0;
    // Drops the sprites counted during the warm-up; they would otherwise be divided among the
    // timed frames only.
    r.sprites = 0;
    for (auto _ : state) {
        frame();
        particles += static_cast<int64_t>(ps.ParticleCount());
        ++frames;
    }
    state.counters["particles"] = static_cast<double>(particles) / static_cast<double>(frames);
    state.counters["sprites"] = static_cast<double>(r.sprites) / static_cast<double>(frames);
}
BENCHMARK(BM_ThousandParticlesUpdateAndDraw)->Unit(benchmark::kMicrosecond);

// The busiest moment of the shipped effects: six lines of the block game break at once (48 cells) while
// their stars fly to the bar, a bomb and two pair pops go off and the fireworks play.
void BM_ShippedEffectsBusiestFrame(benchmark::State& state) {
    Log::SetQuiet(true);
    // Needed because this benchmark plays effects by name. It is declared before ps, so it is
    // destroyed after it.
    Resources res({PEBBLIX_SOURCE_ASSETS});
    Random rnd(7);
    ParticleSystem ps(&res, rnd, Resolve);
    NullRenderer r;
    // One place where an effect is played again and again. The handle starts empty, and restartAt
    // is the earliest time of the next start, at first the delay before the first one.
    struct Slot {
        std::string name;
        Vec2 at;
        float scale;
        EffectHandle h;
        double restartAt;
    };
    std::vector<Slot> slots;
    // Ten cells to a row, 60 units apart: i = 47 lands at {460, 540}. The start delays run from 0
    // to 0.28 s, so the bursts do not all begin in the same frame.
    for (int i = 0; i < 48; ++i)
        slots.push_back(
            {"Effect/Huang",
             {40.0f + 60.0f * static_cast<float>(i % 10), 300.0f + 60.0f * static_cast<float>(i / 10)},
             1,
             {},
             0.04 * (i % 8)});
    for (int i = 0; i < 8; ++i)
        slots.push_back({"Effect/flareStar", {100.0f + 50.0f * static_cast<float>(i), 400}, 4, {}, 0.1 * i});
    slots.push_back({"Effect/Bom", {320, 700}, 80, {}, 0});
    slots.push_back({"Effect/BoxBom", {200, 800}, 60, {}, 0.2});
    slots.push_back({"Effect/BoxBom", {440, 800}, 60, {}, 0.2});
    slots.push_back({"Effect/firework", {320, 760}, 100, {}, 0});
    double t = 0;
    const auto frame = [&] {
        t += 1.0 / 60;
        for (Slot& s : slots) {
            // Both conditions must hold, so a running effect is not started twice. The first start
            // comes this way too: a delay of 0.04 s is met in the third frame, at t = 0.05.
            if (!ps.IsAlive(s.h) && t >= s.restartAt) {
                s.h = ps.Play(s.name, s.at, s.scale);
                // Flights and bursts come back at once; the long celebration repeats every 3 s.
                s.restartAt = t + (s.name == "Effect/firework" ? 3.0 : 0.0);
            }
            if (s.name == "Effect/flareStar") {
                // The flight phase comes from the common clock, not from each star's own start, so
                // all eight move in step. At t = 0.5 each is {60, 250} from its base.
                const float k = static_cast<float>(std::fmod(t, 1.0));
                ps.SetPosition(s.h, s.at + Vec2{120 * k, 500 * k});
                // Ends the flight just before the phase wraps to 0: at 60 frames a second 58/60 =
                // 0.967 is still below the limit and 59/60 = 0.983 is above it. Once the effect is
                // no longer alive, the check above plays it again.
                if (k > 0.97f) ps.Stop(s.h, true);
            }
        }
        // Comes after the starts and moves, so the simulation step already sees this frame's new
        // effects and positions.
        ps.Update(1.0 / 60);
        ps.Draw(r, kToScreen);
    };
    // 2 s of warm-up exceed the longest first delay of 0.7 s, so every slot has started at least
    // once before timing.
    for (int i = 0; i < 120; ++i) frame();
    int64_t particles = 0, frames = 0;
    r.sprites = 0;
    for (auto _ : state) {
        frame();
        particles += static_cast<int64_t>(ps.ParticleCount());
        ++frames;
    }
    // Both counters are means over the timed frames, not the peak of a single frame.
    state.counters["particles"] = static_cast<double>(particles) / static_cast<double>(frames);
    state.counters["sprites"] = static_cast<double>(r.sprites) / static_cast<double>(frames);
}
BENCHMARK(BM_ShippedEffectsBusiestFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pebblix::engine

BENCHMARK_MAIN();
