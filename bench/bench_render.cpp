// Software rendering of a busy frame at 1080 × 1920 (the headless backend: SDL's software renderer
// into memory): 300 textured sprites with mixed rotation, tint and blending plus 40 text images.
// The windowed build draws the same calls on the GPU; this is the CPU-only worst case.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/platform.h"

namespace pebblix::engine {
namespace {

constexpr int kW = 1080, kH = 1920;

// A round, soft-edged "tile" picture with a coloured gradient, as an RGBA image.
std::vector<uint8_t> TileImage(int size, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
    const float c = (size - 1) / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x - c, y - c) / c;
            uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
            const float shade = 0.6f + 0.4f * (1.0f - static_cast<float>(y) / size);
            p[0] = static_cast<uint8_t>(r * shade);
            p[1] = static_cast<uint8_t>(g * shade);
            p[2] = static_cast<uint8_t>(b * shade);
            p[3] = static_cast<uint8_t>(d >= 1 ? 0 : d > 0.9f ? (1 - d) * 10 * 255 : 255);
        }
    return px;
}

struct Scene {
    std::unique_ptr<Platform> platform;
    std::vector<TextureId> tiles;
    std::vector<TextImage> texts;
    std::vector<Sprite> sprites;
};

Scene& Shared() {
    static Scene s = [] {
        Scene sc;
        Log::SetQuiet(true);
        PlatformConfig cfg;
        cfg.width = kW;
        cfg.height = kH;
        sc.platform = CreateHeadlessPlatform(cfg);
        Renderer& r = sc.platform->renderer();
        const uint8_t colours[8][3] = {{240, 90, 80},   {90, 200, 110}, {70, 140, 240}, {250, 200, 60},
                                       {180, 100, 220}, {60, 200, 210}, {250, 150, 60}, {230, 230, 230}};
        for (auto& c : colours)
            sc.tiles.push_back(r.CreateTexture(128, 128, TileImage(128, c[0], c[1], c[2])));
        // 300 sprites: a 9 × 13 board of tiles (unrotated, scaled), effects that spin and glow.
        uint32_t seed = 12345;
        auto rnd = [&seed](int n) {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
        };
        for (int i = 0; i < 300; ++i) {
            Sprite s;
            s.texture = sc.tiles[static_cast<size_t>(i % 8)];
            if (i < 117) {  // the board
                const int col = i % 9, row = i / 9;
                s.dst = Rect{60.0f + col * 107.0f, 300.0f + row * 107.0f, 104, 104};
            } else {
                const float size = 40.0f + static_cast<float>(rnd(120));
                s.dst =
                    Rect{static_cast<float>(rnd(kW - 100)), static_cast<float>(rnd(kH - 100)), size, size};
                s.angleDeg = i % 3 == 0 ? 0.0f : static_cast<float>(rnd(360));
                s.pivot = Vec2{size / 2, size / 2};
                s.tint = Color{static_cast<uint8_t>(155 + rnd(100)), static_cast<uint8_t>(155 + rnd(100)),
                               static_cast<uint8_t>(155 + rnd(100)), static_cast<uint8_t>(120 + rnd(135))};
                s.blend = i % 4 == 0 ? BlendMode::Additive : BlendMode::Alpha;
                s.flipX = i % 7 == 0;
            }
            sc.sprites.push_back(s);
        }
        const char* labels[] = {"Level 128",  "Score 12 450", "Уровень 7", "第12关",
                                "المستوى 12", "레벨 5",       "スタート",  "+250"};
        for (int i = 0; i < 40; ++i) {
            TextStyle st;
            st.sizePx = 28 + (i % 4) * 12;
            st.bold = i % 2 == 0;
            st.outlinePx = i % 5 == 0 ? 3 : 0;
            sc.texts.push_back(sc.platform->text().Render(labels[i % 8], st));
        }
        return sc;
    }();
    return s;
}

void DrawFrame(Scene& sc) {
    Renderer& r = sc.platform->renderer();
    r.Begin(Color{24, 28, 48, 255});
    r.FillRect(Rect{0, 0, kW, 180}, Color{0, 0, 0, 90});  // a top bar
    for (const Sprite& s : sc.sprites) r.Draw(s);
    for (size_t i = 0; i < sc.texts.size(); ++i) {
        const TextImage& t = sc.texts[i];
        Sprite s;
        s.texture = t.texture;
        s.dst = Rect{static_cast<float>(20 + (i % 4) * 260), static_cast<float>(40 + (i / 4) * 180),
                     static_cast<float>(t.w), static_cast<float>(t.h)};
        r.Draw(s);
    }
    r.End();
}

// What a headless run pays per frame: the calls are recorded, nothing is rasterized.
void BM_HeadlessFrameRecorded(benchmark::State& state) {
    Scene& sc = Shared();
    for (auto _ : state) DrawFrame(sc);
    state.SetLabel("300 sprites + 40 text images");
}
BENCHMARK(BM_HeadlessFrameRecorded)->Unit(benchmark::kMicrosecond);

// Software rasterization of the frame (a screenshot, or a window without a GPU): the frame is
// drawn and then read, which rasterizes it into the memory surface; the read itself (conversion to
// RGBA) is measured apart below.
void BM_SoftwareFrameRasterized(benchmark::State& state) {
    Scene& sc = Shared();
    std::vector<uint8_t> px;
    for (auto _ : state) {
        DrawFrame(sc);
        sc.platform->renderer().ReadPixels(px);
    }
    state.SetLabel("1080x1920, 300 sprites (183 rotated/tinted/additive) + 40 texts");
}
BENCHMARK(BM_SoftwareFrameRasterized)->Unit(benchmark::kMillisecond);

void BM_SoftwareFrameRasterizedNoRotation(benchmark::State& state) {
    Scene& sc = Shared();
    std::vector<Sprite> saved = sc.sprites;
    for (Sprite& s : sc.sprites) s.angleDeg = 0, s.flipX = false;
    std::vector<uint8_t> px;
    for (auto _ : state) {
        DrawFrame(sc);
        sc.platform->renderer().ReadPixels(px);
    }
    sc.sprites = saved;
}
BENCHMARK(BM_SoftwareFrameRasterizedNoRotation)->Unit(benchmark::kMillisecond);

void BM_ReadPixelsOnly(benchmark::State& state) {
    Scene& sc = Shared();
    std::vector<uint8_t> px;
    DrawFrame(sc);
    sc.platform->renderer().ReadPixels(px);
    for (auto _ : state) sc.platform->renderer().ReadPixels(px);
}
BENCHMARK(BM_ReadPixelsOnly)->Unit(benchmark::kMillisecond);

void BM_TextRender(benchmark::State& state) {
    Scene& sc = Shared();
    TextStyle st;
    st.sizePx = 32;
    int i = 0;
    const char* labels[] = {"Play again", "再玩一次", "العب مرة أخرى", "다시 하기"};
    for (auto _ : state) {
        TextImage img = sc.platform->text().Render(labels[i++ % 4], st);
        sc.platform->renderer().DestroyTexture(img.texture);
    }
}
BENCHMARK(BM_TextRender)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pebblix::engine

BENCHMARK_MAIN();
