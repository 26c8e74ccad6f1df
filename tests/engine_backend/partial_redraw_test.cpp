// A changed frame is drawn again only where it changed. What ends up in the buffer must be what a
// whole redraw gives, pixel for pixel, whatever the change: the scaled, tinted, rotated, clipped and
// additive sprites of a real screen are all cut by the dirty rectangle somewhere.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/render.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine_backend/backend_test_util.h"

namespace pebblix::engine {
namespace {

constexpr int kW = 160, kH = 200;

// RGBA noise with uneven alpha: any difference in sampling, tint or blending shows.
std::vector<uint8_t> Noise(int w, int h, uint32_t seed, bool opaque = false) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(rng());
    if (opaque)
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return px;
}

// What a test frame holds; each case changes one thing.
struct Scene {
    Rect sprite{40.3f, 30.7f, 33.4f, 21.9f};
    Color tint{255, 255, 255, 255};
    float angle = 12;
    Rect clip{10, 120, 60, 30};
    Rect clipped{0, 110, 52, 47};
    Rect panel{84, 40, 61, 77};  // nine-slice
    bool grey = false;
    bool showAdditive = true;
    float pulse = 1;  // scale of the "button" about its centre
    bool window = false;
    int label = 0;  // which label texture
    bool otherBackground = false;
};

class PartialRedraw : public ::testing::Test {
  protected:
    void SetUp() override {
        platform = test::MakeHeadless(kW, kH);
        ASSERT_NE(platform, nullptr);
        r = &platform->renderer();
        MakeTextures();
    }

    void MakeTextures() {
        bg = r->CreateTexture(37, 23, Noise(37, 23, 1, true));
        tex = r->CreateTexture(17, 13, Noise(17, 13, 2));
        nine = r->CreateTexture(24, 24, Noise(24, 24, 3));
        labels[0] = r->CreateTexture(40, 12, Noise(40, 12, 4));
        labels[1] = r->CreateTexture(40, 12, Noise(40, 12, 5));
        ASSERT_TRUE(bg && tex && nine && labels[0] && labels[1]);
    }

    void Draw(const Scene& s) {
        r->Begin(Color{24, 28, 48, 255});
        Sprite b;
        b.texture = s.otherBackground ? labels[1] : bg;
        b.dst = Rect{0, 0, kW, kH};
        r->Draw(b);
        r->FillRect(Rect{5.5f, 5.5f, 150, 20}, Color{255, 255, 255, 90});

        Sprite a;
        a.texture = tex;
        a.dst = s.sprite;
        a.tint = s.tint;
        a.grey = s.grey;
        r->Draw(a);

        Sprite rot = a;
        rot.grey = false;
        rot.tint = Color{255, 255, 255, 255};
        rot.dst = Rect{20, 70, 30, 24};
        rot.angleDeg = s.angle;
        rot.pivot = Vec2{15, 12};
        r->Draw(rot);
        rot.dst = Rect{110, 150, 30, 24};
        rot.angleDeg = 0;
        rot.flipX = true;
        r->Draw(rot);

        // Nine slices of one texture: corners 8 px, edges and centre stretched.
        const float x[4] = {s.panel.x, s.panel.x + 8, s.panel.x + s.panel.w - 8, s.panel.x + s.panel.w};
        const float y[4] = {s.panel.y, s.panel.y + 8, s.panel.y + s.panel.h - 8, s.panel.y + s.panel.h};
        const float u[4] = {0, 8, 16, 24};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                Sprite n;
                n.texture = nine;
                n.src = Rect{u[i], u[j], u[i + 1] - u[i], u[j + 1] - u[j]};
                n.dst = Rect{x[i], y[j], x[i + 1] - x[i], y[j + 1] - y[j]};
                r->Draw(n);
            }

        r->SetClip(&s.clip);
        Sprite c;
        c.texture = tex;
        c.dst = s.clipped;
        c.tint = Color{200, 255, 120, 200};
        r->Draw(c);
        r->SetClip(nullptr);

        if (s.showAdditive) {
            Sprite add;
            add.texture = tex;
            add.dst = Rect{60, 60, 50, 50};
            add.blend = BlendMode::Additive;
            add.tint = Color{255, 180, 90, 160};
            r->Draw(add);
        }

        Sprite btn;
        btn.texture = nine;
        const float bw = 48 * s.pulse, bh = 20 * s.pulse;
        btn.dst = Rect{80 - bw / 2, 170 - bh / 2, bw, bh};
        r->Draw(btn);

        Sprite label;
        label.texture = labels[s.label];
        label.dst = Rect{60, 8, 40, 12};
        r->Draw(label);

        if (s.window) {
            r->FillRect(Rect{30, 50, 90, 70}, Color{0, 0, 0, 128});
            Sprite w;
            w.texture = nine;
            w.dst = Rect{35.5f, 55.5f, 80, 60};
            w.tint = Color{255, 255, 255, 230};
            r->Draw(w);
        }
        r->End();
    }

    std::vector<uint8_t> Read() {
        std::vector<uint8_t> px;
        EXPECT_TRUE(r->ReadPixels(px));
        return px;
    }

    static int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        if (a.size() != b.size()) return -1;
        int n = 0;
        for (size_t i = 0; i < a.size(); i += 4)
            n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] || a[i + 3] != b[i + 3];
        return n;
    }

    static float Area(const Rect& a) { return a.w * a.h; }

    // A second renderer, with textures of the same pixels, draws every frame whole.
    void StartReference() {
        sdl = dynamic_cast<sdl::SdlRenderer*>(r);
        ASSERT_NE(sdl, nullptr);
        refPlatform = test::MakeHeadless(kW, kH);
        ASSERT_NE(refPlatform, nullptr);
        mine = r;
        ids = {bg, tex, nine, labels[0], labels[1]};
        r = &refPlatform->renderer();
        MakeTextures();
        refIds = {bg, tex, nine, labels[0], labels[1]};
        Use(mine, ids);
    }
    void Use(Renderer* which, const std::array<TextureId, 5>& t) {
        r = which;
        bg = t[0], tex = t[1], nine = t[2], labels[0] = t[3], labels[1] = t[4];
    }
    // Draws `s` here and whole on the reference, expects the same pixels and says how the picture
    // was made (SdlRenderer::lastReuse).
    int Check(const Scene& s, const std::string& what) {
        Use(&refPlatform->renderer(), refIds);
        Draw(s);
        r->Invalidate();
        const std::vector<uint8_t> want = Read();
        Use(mine, ids);
        Draw(s);
        EXPECT_EQ(Differing(Read(), want), 0) << what;
        return sdl->lastReuse();
    }

    std::unique_ptr<Platform> platform;
    Renderer* r = nullptr;
    TextureId bg = 0, tex = 0, nine = 0, labels[2] = {0, 0};
    sdl::SdlRenderer* sdl = nullptr;
    std::unique_ptr<Platform> refPlatform;
    Renderer* mine = nullptr;
    std::array<TextureId, 5> ids{}, refIds{};
};

TEST_F(PartialRedraw, GivesTheWholeRedrawsPixelsForEveryKindOfChange) {
    struct Case {
        const char* what;
        std::function<void(Scene&)> change;
    };
    const Case cases[] = {
        {"a moved sprite", [](Scene& s) { s.sprite.x += 2.6f, s.sprite.y -= 1.3f; }},
        {"a changed label", [](Scene& s) { s.label = 1; }},
        {"a tint",
         [](Scene& s) {
             s.tint = Color{255, 120, 60, 170};
         }},
        {"a rotation", [](Scene& s) { s.angle = 17.5f; }},
        {"a moved clip", [](Scene& s) { s.clip.x += 7, s.clip.w -= 11; }},
        {"a sprite moved inside its clip", [](Scene& s) { s.clipped.x += 3.3f; }},
        {"a resized nine-slice", [](Scene& s) { s.panel.w += 5.5f, s.panel.h -= 3; }},
        {"the grey look", [](Scene& s) { s.grey = true; }},
        {"a removed sprite uncovering the ones below", [](Scene& s) { s.showAdditive = false; }},
        {"a pulsing button", [](Scene& s) { s.pulse = 1.043f; }},
        {"a window opening", [](Scene& s) { s.window = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        r->Invalidate();
        Draw(s);
        Read();
        c.change(s);
        Draw(s);
        ASSERT_TRUE(r->lastFrameChanged());
        const std::vector<uint8_t> partial = Read();
        EXPECT_GT(Area(r->lastRedrawn()), 0);
        EXPECT_LT(Area(r->lastRedrawn()), kW * kH / 2) << "drawn whole";

        r->Invalidate();
        const std::vector<uint8_t> whole = Read();
        EXPECT_EQ(Area(r->lastRedrawn()), kW * kH);
        EXPECT_EQ(Differing(partial, whole), 0);
    }
}

TEST_F(PartialRedraw, SeveralFramesBetweenReadsAddUpAndBackToTheStartRedrawsNothing) {
    Scene s;
    Draw(s);
    const std::vector<uint8_t> first = Read();
    for (int i = 1; i <= 5; ++i) {  // headless draws when read: the region spans all five frames
        s.pulse = 1 + 0.02f * i;
        s.sprite.x += 1;
        Draw(s);
    }
    const std::vector<uint8_t> partial = Read();
    r->Invalidate();
    EXPECT_EQ(Differing(partial, Read()), 0);

    // A frame equal to the one drawn is not drawn again, even with other frames between.
    const Scene same = s;
    s.sprite.x += 9;
    Draw(s);
    Draw(same);
    Read();
    EXPECT_EQ(Area(r->lastRedrawn()), 0);
    EXPECT_GT(Differing(first, partial), 0);
}

TEST_F(PartialRedraw, ARepeatingPulseIsCopiedFromWhatWasKeptWithTheWholeRedrawsPixels) {
    StartReference();
    const float pulse[8] = {1, 1.04f, 1.09f, 1.13f, 1.17f, 1.13f, 1.09f, 1.04f};
    Scene s;
    Check(s, "start");
    int copied = 0;
    for (int cycle = 0; cycle < 3; ++cycle)
        for (int i = 0; i < 8; ++i) {
            s.pulse = pulse[i];
            const int reuse = Check(s, "cycle " + std::to_string(cycle) + " frame " + std::to_string(i));
            if (cycle == 2) copied += reuse == 2;
        }
    EXPECT_EQ(copied, 8) << "the third time round every picture is known";

    // What lies under the pulse changes: nothing kept stands for it any more. A new layer is kept
    // and the pictures not seen yet are drawn on it.
    s.otherBackground = true;
    int layered = 0;
    for (float p : pulse) {
        s.pulse = p;
        layered += Check(s, "new background") == 1;
    }
    EXPECT_GT(layered, 0);

    // The first background again, at rest: a whole redraw. What was kept belonged to the picture
    // before and is let go rather than held, so the pulse over it starts afresh.
    s.otherBackground = false;
    s.pulse = 1;
    Check(s, "first background");
    ASSERT_EQ(Area(r->lastRedrawn()), static_cast<float>(kW) * kH);
    int copiedAfter = 0;
    for (float p : pulse) {
        s.pulse = p;
        copiedAfter += Check(s, "first background again") == 2;
    }
    EXPECT_EQ(copiedAfter, 0);
}

TEST_F(PartialRedraw, SettlingLetsGoOfWhatAMotionKeptAndThePulseComesBackTheSame) {
    StartReference();
    const float pulse[8] = {1, 1.04f, 1.09f, 1.13f, 1.17f, 1.13f, 1.09f, 1.04f};
    Scene s;
    Check(s, "start");
    for (int cycle = 0; cycle < 2; ++cycle)
        for (float p : pulse) {
            s.pulse = p;
            Check(s, "before settling");
        }
    // The pulse kept its pictures, and the background it cuts was stretched once.
    const size_t scratch = sdl->scratchBytes();
    EXPECT_GT(scratch, Renderer::TextureBytes(kW, kH)) << "pictures and the stretched background";
    const std::vector<uint8_t> shown = Read();

    EXPECT_EQ(r->Settle(), scratch);
    EXPECT_EQ(sdl->scratchBytes(), 0u);
    EXPECT_EQ(r->Settle(), 0u) << "nothing is let go twice";
    Draw(s);
    EXPECT_FALSE(r->lastFrameChanged());
    EXPECT_EQ(Read(), shown) << "the picture on screen stays";

    // The pulse again: drawn afresh, pixel for pixel the same, and kept again for its next beats.
    int copied[3] = {0, 0, 0};
    for (int cycle = 0; cycle < 3; ++cycle)
        for (float p : pulse) {
            s.pulse = p;
            copied[cycle] += Check(s, "after settling, cycle " + std::to_string(cycle)) == 2;
        }
    EXPECT_EQ(copied[0], 0) << "nothing kept survived the settling";
    EXPECT_EQ(copied[2], 8);
    EXPECT_GT(sdl->scratchBytes(), 0u);
}

TEST_F(PartialRedraw, AMoveBelowAPixelThatDrawsTheSamePixelsIsNoChange) {
    // The software renderer draws upright sprites and fills at whole pixels.
    Scene s;
    s.sprite = Rect{40.1f, 30.2f, 33.1f, 21.2f};
    s.clip = Rect{10.2f, 120.1f, 60, 30};
    Draw(s);
    Read();
    s.sprite = Rect{40.8f, 30.9f, 33.15f, 21.6f};
    s.clip = Rect{10.4f, 119.8f, 60, 30};  // rounds to the same clip
    Draw(s);
    EXPECT_FALSE(r->lastFrameChanged());
    const std::vector<uint8_t> kept = Read();
    r->Invalidate();
    EXPECT_EQ(Differing(kept, Read()), 0) << "a whole redraw of the nudged frame shows the same";

    s.angle += 0.2f;  // a rotated sprite is drawn from its exact corners
    Draw(s);
    EXPECT_TRUE(r->lastFrameChanged());
}

TEST_F(PartialRedraw, ANewTextureAtTheSamePlaceIsAChange) {
    // The label's text changes: the old texture goes and a new one comes, maybe at the same address
    // or id. The frame still has to be drawn.
    Scene s;
    Draw(s);
    Read();
    r->DestroyTexture(labels[0]);
    labels[0] = r->CreateTexture(40, 12, Noise(40, 12, 99));
    Draw(s);
    EXPECT_TRUE(r->lastFrameChanged());
    const std::vector<uint8_t> partial = Read();
    const Rect dirty = r->lastRedrawn();
    EXPECT_TRUE(dirty.x <= 60 && dirty.y <= 8 && dirty.x + dirty.w >= 100 && dirty.y + dirty.h >= 20);
    r->Invalidate();
    EXPECT_EQ(Differing(partial, Read()), 0);
}

TEST_F(PartialRedraw, ALargeChangeOrANewClearColourDrawsEverything) {
    Scene s;
    Draw(s);
    Read();
    s.panel = Rect{2, 2, kW - 4.0f, kH - 4.0f};
    Draw(s);
    Read();
    EXPECT_EQ(Area(r->lastRedrawn()), kW * kH);

    r->Begin(Color{0, 0, 0, 255});
    r->End();
    const std::vector<uint8_t> black = Read();
    EXPECT_EQ(Area(r->lastRedrawn()), kW * kH);
    EXPECT_PIXEL_NEAR(test::At(black, kW, kW / 2, kH / 2), 0, 0, 0, 0);
}

TEST_F(PartialRedraw, AWindowShowsWhatAWholeRedrawShows) {
    // The window's buffer is a target texture (GPU) or the window's own surface (software).
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    int opened = 0;
    for (const char* driver : {"software", ""}) {
        SCOPED_TRACE(driver);
        setenv("SDL_RENDER_DRIVER", driver, 1);
        PlatformConfig cfg;
        cfg.width = kW;
        cfg.height = kH;
        std::unique_ptr<Platform> window = CreateWindowedPlatform(cfg);
        unsetenv("SDL_RENDER_DRIVER");
        if (!window) continue;
        ++opened;
        r = &window->renderer();
        MakeTextures();
        Scene s;
        Draw(s);
        s.pulse = 1.05f;
        s.sprite.y += 3.5f;
        Draw(s);
        const Rect dirty = r->lastRedrawn();
        EXPECT_GT(Area(dirty), 0);
        EXPECT_LT(Area(dirty), r->width() * r->height() / 2);
        const std::vector<uint8_t> partial = Read();
        r->Invalidate();
        Draw(s);
        EXPECT_EQ(Area(r->lastRedrawn()), r->width() * r->height());
        EXPECT_EQ(Differing(partial, Read()), 0);
        r = nullptr;
    }
    if (opened == 0) GTEST_SKIP() << "a display is set but no window opened";
}

}  // namespace
}  // namespace pebblix::engine
