/*
 * Draws small frames on a 64 × 64 headless surface and checks single pixels read back from it:
 * fills, sprites, clips, blending, the grey look, texture ids and PNG files. A drawing test queues
 * its calls between Begin and End, then takes the pixels through Frame and probes them with At.
 * The last argument of EXPECT_PIXEL_NEAR is the tolerance: 0 where a colour must arrive unchanged,
 * 1 to 3 where scaling, tint or blending may round. The fixture makes a new platform for each
 * test, so textures and frames don't carry over.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "engine/render.h"
#include "engine_backend/backend_test_util.h"

namespace pebblix::engine {
namespace {

using test::At;
using test::Solid;

class HeadlessRender : public ::testing::Test {
  protected:
    void SetUp() override {
        platform = test::MakeHeadless(64, 64);
        // A fatal failure in SetUp makes gtest skip the test body, so r() is not reached with a
        // null platform.
        ASSERT_NE(platform, nullptr);
    }
    Renderer& r() { return platform->renderer(); }
    std::vector<uint8_t> Frame() {
        std::vector<uint8_t> px;
        // EXPECT rather than ASSERT: the ASSERT macros return void and can't be used in a function
        // that returns a value.
        EXPECT_TRUE(r().ReadPixels(px));
        EXPECT_EQ(px.size(), 64u * 64u * 4u);
        return px;
    }
    // A 16 × 16 texture: left half red, right half blue.
    TextureId Halves() {
        std::vector<uint8_t> px = Solid(16, 16, 255, 0, 0);
        for (int y = 0; y < 16; ++y)
            for (int x = 8; x < 16; ++x) {
                // Pixels are stored row by row, 4 bytes each, so x = 8, y = 1 starts at byte (16 +
                // 8) * 4 = 96. Only red and blue are swapped; green and alpha stay as Solid made
                // them.
                uint8_t* p = &px[(static_cast<size_t>(y) * 16 + x) * 4];
                p[0] = 0;
                p[2] = 255;
            }
        return r().CreateTexture(16, 16, px);
    }
    std::unique_ptr<Platform> platform;
};

TEST_F(HeadlessRender, SizeIsTheConfiguredSurface) {
    EXPECT_EQ(r().width(), 64);
    EXPECT_EQ(r().height(), 64);
    EXPECT_TRUE(platform->headless());
    EXPECT_EQ(platform->device().screenWidth, 64);
}

TEST_F(HeadlessRender, ClearAndOpaqueFill) {
    r().Begin(Color{0, 0, 0, 255});
    r().FillRect(Rect{10, 10, 20, 20}, Color{255, 0, 0, 255});
    r().End();
    auto px = Frame();
    EXPECT_PIXEL_NEAR(At(px, 64, 15, 15), 255, 0, 0, 0);
    EXPECT_PIXEL_NEAR(At(px, 64, 29, 29), 255, 0, 0, 0);
    // The right and bottom edges are exclusive: 10 + 20 = 30, so pixel 29 is the last one filled
    // and pixel 30 keeps the clear colour.
    EXPECT_PIXEL_NEAR(At(px, 64, 5, 5), 0, 0, 0, 0);
    EXPECT_PIXEL_NEAR(At(px, 64, 30, 30), 0, 0, 0, 0);
}

TEST_F(HeadlessRender, FillBlendsItsAlpha) {
    r().Begin(Color{0, 0, 0, 255});
    r().FillRect(Rect{0, 0, 64, 64}, Color{255, 255, 255, 128});
    r().End();
    // White at alpha 128 over black: 255 * 128 / 255 = 128 in each channel.
    EXPECT_PIXEL_NEAR(At(Frame(), 64, 32, 32), 128, 128, 128, 3);
}

TEST_F(HeadlessRender, TextureWithTintAndAlpha) {
    const TextureId t = r().CreateTexture(8, 8, Solid(8, 8, 200, 100, 50));
    ASSERT_NE(t, 0u);
    EXPECT_EQ(r().SizeOf(t).w, 8);
    EXPECT_EQ(r().SizeOf(t).h, 8);
    r().Begin(Color{0, 0, 0, 255});
    Sprite s;
    s.texture = t;
    s.dst = Rect{0, 0, 16, 16};  // scaled up
    r().Draw(s);
    s.dst = Rect{20, 0, 16, 16};
    // The tint multiplies each channel: 200 * 128 / 255 is about 100, while green and blue are
    // kept by 255.
    s.tint = Color{128, 255, 255, 255};  // red halved
    r().Draw(s);
    s.dst = Rect{40, 0, 16, 16};
    s.tint = Color{255, 255, 255, 128};  // half transparent over black
    r().Draw(s);
    r().End();
    auto px = Frame();
    EXPECT_PIXEL_NEAR(At(px, 64, 8, 8), 200, 100, 50, 1);
    EXPECT_PIXEL_NEAR(At(px, 64, 28, 8), 100, 100, 50, 2);
    EXPECT_PIXEL_NEAR(At(px, 64, 48, 8), 100, 50, 25, 3);
    EXPECT_PIXEL_NEAR(At(px, 64, 8, 30), 0, 0, 0, 0);
}

TEST_F(HeadlessRender, RotationAboutThePivotAndFlips) {
    const TextureId t = Halves();
    r().Begin(Color{0, 0, 0, 255});
    Sprite s;
    s.texture = t;
    s.dst = Rect{4, 4, 16, 16};
    // The pivot is measured from the top-left corner of dst, not from the surface, so the same {8,
    // 8} also serves the next sprite at another place.
    s.angleDeg = 180;
    s.pivot = Vec2{8, 8};  // the centre: the sprite stays in place, halves swap
    r().Draw(s);
    s.dst = Rect{24, 4, 16, 16};
    s.angleDeg = 90;  // clockwise: the left (red) half goes to the top
    r().Draw(s);
    s.dst = Rect{44, 4, 16, 16};
    s.angleDeg = 0;
    s.flipX = true;
    r().Draw(s);
    // About the top-left corner by 90°: the sprite swings to the left of its corner.
    s.dst = Rect{20, 40, 16, 16};
    // The sprite is reused, so the flip of the previous draw has to be cleared or it would swap
    // the expected colours.
    s.flipX = false;
    s.angleDeg = 90;
    s.pivot = Vec2{0, 0};
    r().Draw(s);
    r().End();
    auto px = Frame();
    EXPECT_PIXEL_NEAR(At(px, 64, 7, 12), 0, 0, 255, 0);
    EXPECT_PIXEL_NEAR(At(px, 64, 17, 12), 255, 0, 0, 0);
    EXPECT_PIXEL_NEAR(At(px, 64, 32, 7), 255, 0, 0, 0);
    EXPECT_PIXEL_NEAR(At(px, 64, 32, 17), 0, 0, 255, 0);
    EXPECT_PIXEL_NEAR(At(px, 64, 47, 12), 0, 0, 255, 0);
    EXPECT_PIXEL_NEAR(At(px, 64, 57, 12), 255, 0, 0, 0);
    EXPECT_PIXEL_NEAR(At(px, 64, 12, 44), 255, 0, 0, 0);  // x in [4, 20), y in [40, 48): the red half
    EXPECT_PIXEL_NEAR(At(px, 64, 12, 52), 0, 0, 255, 0);
    EXPECT_PIXEL_NEAR(At(px, 64, 28, 44), 0, 0, 0, 0);  // where it would be unrotated
}

TEST_F(HeadlessRender, RotatedSpritesKeepTintAlphaAndBlend) {
    const TextureId t = r().CreateTexture(8, 8, Solid(8, 8, 200, 100, 50));
    r().Begin(Color{0, 0, 0, 255});
    Sprite s;
    s.texture = t;
    s.dst = Rect{8, 8, 16, 16};
    s.angleDeg = 90;
    s.pivot = Vec2{8, 8};
    // Tint and alpha both apply: red 200 * 128 / 255 is about 100, then half of that over black
    // gives 50. Green goes from 100 to 50 and blue from 50 to 25 by alpha alone.
    s.tint = Color{128, 255, 255, 128};
    r().Draw(s);
    s.dst = Rect{40, 8, 16, 16};
    s.tint = Color{255, 255, 255, 255};
    s.blend = BlendMode::Additive;
    // The grey must be down before the sprite, since additive drawing adds to what is already
    // there: 40 + 200, 40 + 100 and 40 + 50 give 240, 140 and 90. The angle and pivot are still
    // those of the first draw.
    r().FillRect(Rect{32, 0, 32, 32}, Color{40, 40, 40, 255});
    r().Draw(s);
    r().End();
    auto px = Frame();
    EXPECT_PIXEL_NEAR(At(px, 64, 16, 16), 50, 50, 25, 3);
    EXPECT_PIXEL_NEAR(At(px, 64, 48, 16), 240, 140, 90, 3);
    EXPECT_PIXEL_NEAR(At(px, 64, 4, 4), 0, 0, 0, 0);
}

TEST_F(HeadlessRender, TexturesDestroyedAfterDrawingStillShowInThatFrame) {
    const TextureId t = r().CreateTexture(4, 4, Solid(4, 4, 0, 200, 0));
    r().Begin(Color{0, 0, 0, 255});
    Sprite s;
    s.texture = t;
    s.dst = Rect{0, 0, 64, 64};
    r().Draw(s);
    r().DestroyTexture(t);  // text images are often released right after their last draw
    r().End();
    EXPECT_PIXEL_NEAR(At(Frame(), 64, 30, 30), 0, 200, 0, 0);
    // This one is never drawn; destroying it between End and the read must leave the finished
    // frame as it was.
    const TextureId u = r().CreateTexture(4, 4, Solid(4, 4, 200, 0, 0));
    r().Begin(Color{0, 0, 0, 255});
    r().End();
    r().DestroyTexture(u);
    EXPECT_PIXEL_NEAR(At(Frame(), 64, 30, 30), 0, 0, 0, 0);
    // Reading twice gives the same frame; reading before any frame fails.
    EXPECT_PIXEL_NEAR(At(Frame(), 64, 30, 30), 0, 0, 0, 0);
    // Needs a platform of its own, because the fixture's renderer already has a frame to read.
    auto fresh = test::MakeHeadless(8, 8);
    std::vector<uint8_t> px;
    EXPECT_FALSE(fresh->renderer().ReadPixels(px));
}

TEST_F(HeadlessRender, ClipRectLimitsDrawing) {
    const TextureId t = r().CreateTexture(4, 4, Solid(4, 4, 0, 255, 0));
    r().Begin(Color{0, 0, 0, 255});
    const Rect clip{0, 0, 32, 64};
    r().SetClip(&clip);
    r().FillRect(Rect{0, 0, 64, 32}, Color{255, 0, 0, 255});
    Sprite s;
    s.texture = t;
    s.dst = Rect{0, 32, 64, 32};
    r().Draw(s);
    r().SetClip(nullptr);
    // Lies at x = 60, outside the old clip that ended at 32, so it shows only if SetClip(nullptr)
    // really lifted the clip.
    r().FillRect(Rect{60, 60, 4, 4}, Color{0, 0, 255, 255});
    const Rect none{10, 10, 0, 0};
    r().SetClip(&none);
    r().FillRect(Rect{0, 0, 64, 64}, Color{255, 255, 255, 255});  // nothing: the clip has no area
    r().SetClip(nullptr);
    r().End();
    auto px = Frame();
    EXPECT_PIXEL_NEAR(At(px, 64, 10, 10), 255, 0, 0, 0);
    EXPECT_PIXEL_NEAR(At(px, 64, 40, 10), 0, 0, 0, 0);
    EXPECT_PIXEL_NEAR(At(px, 64, 10, 40), 0, 255, 0, 0);
    EXPECT_PIXEL_NEAR(At(px, 64, 40, 40), 0, 0, 0, 0);
    // Still blue, which also proves that the white fill under the empty clip drew nothing: an
    // empty clip is not the same as no clip.
    EXPECT_PIXEL_NEAR(At(px, 64, 62, 62), 0, 0, 255, 0);
}

TEST_F(HeadlessRender, AdditiveBlendBrightens) {
    const TextureId t = r().CreateTexture(4, 4, Solid(4, 4, 50, 60, 70));
    r().Begin(Color{100, 100, 100, 255});
    Sprite s;
    s.texture = t;
    s.dst = Rect{0, 0, 32, 64};
    s.blend = BlendMode::Additive;
    r().Draw(s);
    s.dst = Rect{32, 0, 32, 64};
    s.blend = BlendMode::Alpha;
    r().Draw(s);
    r().End();
    auto px = Frame();
    // Additive sums the channels: 100 + 50, 100 + 60, 100 + 70. The opaque alpha sprite beside it
    // replaces the background instead.
    EXPECT_PIXEL_NEAR(At(px, 64, 10, 10), 150, 160, 170, 2);
    EXPECT_PIXEL_NEAR(At(px, 64, 50, 10), 50, 60, 70, 1);
}

TEST_F(HeadlessRender, GreyLookIsGrey) {
    const TextureId t = Halves();
    r().Begin(Color{0, 0, 0, 255});
    Sprite s;
    s.texture = t;
    s.dst = Rect{0, 0, 32, 32};
    s.grey = true;
    r().Draw(s);
    s.dst = Rect{32, 0, 32, 32};
    s.grey = false;  // the colour texture is untouched by its grey copy
    r().Draw(s);
    r().End();
    auto px = Frame();
    // The 16-pixel texture is drawn 32 wide, so red covers x below 16 and blue the rest; both
    // probes stay clear of the seam.
    const auto red = At(px, 64, 4, 10), blue = At(px, 64, 28, 10);
    EXPECT_EQ(red.r, red.g);
    EXPECT_EQ(red.g, red.b);
    // 0.299 * 255 is about 76, and for blue below 0.114 * 255 is about 29. A plain average would
    // give 85 for both.
    EXPECT_NEAR(red.r, 76, 2);  // luma of pure red
    EXPECT_EQ(blue.r, blue.b);
    EXPECT_NEAR(blue.r, 29, 2);  // luma of pure blue
    EXPECT_PIXEL_NEAR(At(px, 64, 36, 10), 255, 0, 0, 0);
}

TEST_F(HeadlessRender, UnknownTexturesAreHarmless) {
    r().Begin(Color{0, 0, 0, 255});
    Sprite s;
    s.texture = 12345;
    s.dst = Rect{0, 0, 64, 64};
    r().Draw(s);
    s.texture = 0;
    r().Draw(s);
    r().End();
    EXPECT_PIXEL_NEAR(At(Frame(), 64, 32, 32), 0, 0, 0, 0);
    r().DestroyTexture(12345);
    r().DestroyTexture(0);
    EXPECT_EQ(r().SizeOf(999).w, 0);
    const TextureId t = r().CreateTexture(2, 2, Solid(2, 2, 1, 2, 3));
    r().DestroyTexture(t);
    r().DestroyTexture(t);  // twice: a no-op
    EXPECT_EQ(r().SizeOf(t).w, 0);
    // A 4 × 4 RGBA texture needs 64 bytes. Id 0 is the failure value, which is why drawing or
    // destroying it has to be accepted above.
    EXPECT_EQ(r().CreateTexture(4, 4, std::vector<uint8_t>(3)), 0u);  // too few bytes
}

TEST_F(HeadlessRender, IdsStaySmall) {
    TextureId maxId = 0;
    for (int i = 0; i < 1000; ++i) {
        const TextureId t = r().CreateTexture(2, 2, Solid(2, 2, 9, 9, 9));
        maxId = std::max(maxId, t);
        r().DestroyTexture(t);
    }
    // A thousand textures live one at a time, so the bound holds only if ids of destroyed textures
    // are used again.
    EXPECT_LT(maxId, 200u);
}

// Reads the size straight from the PNG header, without the image library, so the writer is checked
// independently of the loader. Returns {-1, -1} if the bytes are too short or don't start like a
// PNG.
std::pair<int, int> PngSize(const std::vector<uint8_t>& b) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length test comes first, as it guards every later read: the last byte used is 23, the
    // end of the height.
    if (b.size() < 24 || !std::equal(sig, sig + 8, b.begin()) ||
        std::string(b.begin() + 12, b.begin() + 16) != "IHDR")
        return {-1, -1};
    // PNG numbers are big-endian: the bytes 0, 0, 0, 64 give 64.
    auto be = [&](size_t i) { return (b[i] << 24) | (b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3]; };
    return {be(16), be(20)};
}

// A file that can't be opened gives an empty vector, which PngSize then reports as {-1, -1}.
std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(HeadlessRender, SavePngWritesTheFrameAndLoadsBack) {
    r().Begin(Color{10, 20, 30, 255});
    r().FillRect(Rect{0, 0, 16, 16}, Color{250, 200, 100, 255});
    r().End();
    const auto path = test::TempPath("frame.png");
    ASSERT_TRUE(r().SavePng(path.string()));
    const std::vector<uint8_t> bytes = ReadFile(path);
    EXPECT_EQ(PngSize(bytes), std::make_pair(64, 64));

    // The same bytes decode through the image library into a texture of the same size and colours.
    const TextureId t = r().LoadTexture(bytes, "frame.png");
    ASSERT_NE(t, 0u);
    EXPECT_EQ(r().SizeOf(t).w, 64);
    EXPECT_EQ(r().SizeOf(t).h, 64);
    // Cleared to black, not to the saved background, so the colours found below can come only from
    // the loaded texture. It is drawn at its own size, hence the zero tolerance.
    r().Begin(Color{0, 0, 0, 255});
    Sprite s;
    s.texture = t;
    s.dst = Rect{0, 0, 64, 64};
    r().Draw(s);
    r().End();
    auto px = Frame();
    EXPECT_PIXEL_NEAR(At(px, 64, 4, 4), 250, 200, 100, 0);
    EXPECT_PIXEL_NEAR(At(px, 64, 40, 40), 10, 20, 30, 0);
    std::filesystem::remove(path);

    EXPECT_EQ(r().LoadTexture(std::vector<uint8_t>{1, 2, 3, 4}, "garbage"), 0u);
    EXPECT_FALSE(r().SavePng("/nonexistent-dir/x/y.png"));
}

TEST_F(HeadlessRender, SourceRectPicksPartOfTheTexture) {
    const TextureId t = Halves();
    r().Begin(Color{0, 0, 0, 255});
    Sprite s;
    s.texture = t;
    // src is in texture pixels. The probe at (2, 2) is the telling one: with the whole texture
    // stretched over dst it would be red.
    s.src = Rect{8, 0, 8, 16};  // the blue half
    s.dst = Rect{0, 0, 32, 32};
    r().Draw(s);
    r().End();
    auto px = Frame();
    EXPECT_PIXEL_NEAR(At(px, 64, 2, 2), 0, 0, 255, 0);
    EXPECT_PIXEL_NEAR(At(px, 64, 30, 30), 0, 0, 255, 0);
}

}  // namespace
}  // namespace pebblix::engine
