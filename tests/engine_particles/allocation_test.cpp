// Effects are played many times a second (every match, every cleared cell): once warmed up, the system
// must not touch the heap while effects start, run, draw and end.
#include <gtest/gtest.h>
#include "build_paths.h"

#include <cstdlib>
#include <filesystem>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/particles.h"

namespace {
// Counting stays off except around the measured frames, so the heap use of gtest, the setup and
// the warm-up is left out. Both are plain variables without locking, so the count holds only while
// a single thread allocates.
bool g_counting = false;
long g_allocations = 0;
}  // namespace

// Replacing the global operator makes every ordinary `new` in the test program pass through here,
// including those inside standard containers. malloc(0) may return null, which would look like a
// failure, so an empty request asks for one byte.
void* operator new(std::size_t n) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the single-object form, so an array allocation is counted once.
void* operator new[](std::size_t n) {
    return operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (g_counting) ++g_allocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept {
    return operator new(n, t);
}
// Memory from the replaced `new` comes from malloc, so each matching form of `delete` must hand it
// back to free.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace pebblix::engine {
namespace {

// Its methods do no heap work of their own, so whatever is counted during a frame comes from the
// particle system. Only the number of sprites is kept, as proof that something was drawn.
class NullRenderer final : public Renderer {
  public:
    int width() const override { return 640; }
    int height() const override { return 1136; }
    TextureId CreateTexture(int, int, std::span<const uint8_t>) override { return 1; }
    TextureId LoadTexture(std::span<const uint8_t>, std::string_view) override { return 1; }
    void DestroyTexture(TextureId) override {}
    TextureSize SizeOf(TextureId) const override { return {32, 32}; }
    void Begin(Color) override {}
    void SetClip(const Rect*) override {}
    void FillRect(const Rect&, Color) override {}
    void Draw(const Sprite&) override { ++sprites; }
    void End() override {}
    bool SavePng(const std::string&) override { return false; }
    bool ReadPixels(std::vector<uint8_t>&) override { return false; }
    long sprites = 0;
};

TEST(ParticleAllocations, SteadyPlayingDoesNotAllocate) {
    Log::SetQuiet(true);
    const std::filesystem::path assets =
        std::filesystem::path(PEBBLIX_TEST_FIXTURES).parent_path().parent_path() / "assets";
    Resources res({assets.string()});
    Random rnd(11);
    ParticleSystem ps(&res, rnd, [](const std::string&) -> ParticleImage { return TextureId{3}; });
    NullRenderer r;
    const SceneTransform toScreen{1, {0, 1136}};
    const char* const names[] = {"Effect/Huang", "Effect/BoxBom", "Effect/Bom", "Box/star_tx",
                                 "Effect/flareStar"};
    std::vector<EffectHandle> live(24);
    int frame = 0;
    // One frame: a slot whose effect has ended is started again at once. Slots 4, 9, 14 and 19
    // hold the flare, which is moved each frame and stopped on every 60th, so restarts, movement
    // and stopping are all exercised.
    const auto step = [&] {
        for (size_t i = 0; i < live.size(); ++i) {
            if (!ps.IsAlive(live[i])) {
                live[i] = ps.Play(names[i % 5], {40.0f + 25.0f * static_cast<float>(i), 500}, 1.0f);
            } else if (i % 5 == 4) {
                ps.SetPosition(live[i], {40.0f + 25.0f * static_cast<float>(i),
                                         500.0f + static_cast<float>(frame % 60) * 5});
                if (frame % 60 == 59) ps.Stop(live[i], true);
            }
        }
        ps.Update(1.0 / 60);
        ps.Draw(r, toScreen);
        ++frame;
    };
    for (int i = 0; i < 600; ++i) step();  // pools, slots and caches reach their sizes
    const long drawn = r.sprites;
    // The counter is cleared before the flag goes up, and the flag comes down before the checks,
    // which may allocate themselves.
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 600; ++i) step();
    g_counting = false;
    EXPECT_EQ(g_allocations, 0);
    // Guards against an empty pass: 600 frames must draw more than 10000 sprites, about 17 a
    // frame.
    EXPECT_GT(r.sprites - drawn, 10000) << "the frames were busy";
}

}  // namespace
}  // namespace pebblix::engine
