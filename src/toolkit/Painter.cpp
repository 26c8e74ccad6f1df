/*
 * Turns shapes in object coordinates into renderer calls. Textured pieces, ellipses, rounded
 * corners and rotated fills go through DrawQuad, which culls against the current clip and builds
 * one sprite; unrotated solid fills go straight to the renderer. PushClip and PopClip must pair
 * up, since the clip they leave behind decides what the next draw skips. The white and disc
 * textures are shared by all painters through file-level ids that belong to one renderer at a
 * time.
 */
#include "toolkit/Painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pebblix::toolkit {

namespace {
// The ids below mean something only to this renderer. The pointer is compared, never dereferenced.
engine::Renderer* g_sharedOwner = nullptr;
engine::TextureId g_white = 0, g_disc = 0;

// Edges on whole pixels: pieces that share an edge (nine-slice, bands of a rounded rectangle) then meet
// without a seam or an overlap.
Rect Snap(Vec2 a, Vec2 b) {
    const float x0 = std::round(std::min(a.x, b.x)), x1 = std::round(std::max(a.x, b.x));
    const float y0 = std::round(std::min(a.y, b.y)), y1 = std::round(std::max(a.y, b.y));
    return {x0, y0, x1 - x0, y1 - y0};
}

// Must run before either id is used: with another renderer the old ids are forgotten, so the
// textures are made again there.
void CheckOwner(engine::Renderer& r) {
    if (g_sharedOwner != &r) {
        g_sharedOwner = &r;
        g_white = g_disc = 0;
    }
}
}  // namespace

// Needed when a renderer goes away, because a later one could be allocated at the same address and
// CheckOwner would then take the stale ids for its own.
void Painter::ResetSharedTextures() {
    g_sharedOwner = nullptr;
    g_white = g_disc = 0;
}

engine::TextureId Painter::WhiteTexture(engine::Renderer& r) {
    CheckOwner(r);
    if (!g_white) {
        const uint8_t px[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                255, 255, 255, 255, 255, 255, 255, 255};
        g_white = r.CreateTexture(2, 2, px);
    }
    return g_white;
}

engine::TextureId Painter::DiscTexture(engine::Renderer& r) {
    CheckOwner(r);
    if (!g_disc) {
        // Every pixel is white and only alpha varies, so the tint alone gives the colour.
        std::vector<uint8_t> px(kDiscSize * kDiscSize * 4, 255);
        const float c = kDiscSize / 2.f;
        for (int y = 0; y < kDiscSize; ++y)
            for (int x = 0; x < kDiscSize; ++x) {
                // Distance from the pixel's centre to the middle of the disc, c = 32. Coverage is
                // 1 up to d = 31.5, one half at 32 and 0 from 32.5 on.
                const float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
                const float cover = std::clamp(c - d + 0.5f, 0.f, 1.f);  // one pixel of smoothing
                px[(y * kDiscSize + x) * 4 + 3] = static_cast<uint8_t>(std::lround(cover * 255));
            }
        g_disc = r.CreateTexture(kDiscSize, kDiscSize, px);
    }
    return g_disc;
}

Color Painter::Grey(Color c) {
    // The weights add up to 1, so white stays white; pure red, 0.299 * 255 = 76.2, becomes 76.
    const auto l =
        static_cast<uint8_t>(std::clamp(std::lround(0.299 * c.r + 0.587 * c.g + 0.114 * c.b), 0l, 255l));
    return {l, l, l, c.a};
}

Painter::Painter(engine::Renderer& renderer, Rect screen)
    : renderer_(renderer), screen_(screen), clip_(screen) {}

// Clips still open at the end of the frame must not cut off what is drawn with this renderer
// afterwards.
Painter::~Painter() {
    if (!stack_.empty()) renderer_.SetClip(nullptr);
}

void Painter::PushClip(const Affine& world, const Rect& local) {
    // The stack holds the enclosing clips, not the current one. An empty stack therefore means
    // that clip_ is the whole screen.
    stack_.push_back(clip_);
    clip_ = Intersect(clip_, TransformRect(world, local));
    // Whole pixels, so neighbouring clips neither overlap nor leave a seam.
    const float x0 = std::round(clip_.x), y0 = std::round(clip_.y);
    // The far edges are rounded, not the sizes: x = 10.4 with w = 5.2 ends at 15.6, giving 10 to
    // 16, and a neighbour that starts at 15.6 also starts at 16.
    const float x1 = std::round(clip_.x + clip_.w), y1 = std::round(clip_.y + clip_.h);
    clip_ = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    renderer_.SetClip(&clip_);
}

void Painter::PopClip() {
    // A pop without a push is ignored, so the screen rectangle is never lost.
    if (stack_.empty()) return;
    clip_ = stack_.back();
    stack_.pop_back();
    if (stack_.empty())
        renderer_.SetClip(nullptr);
    else
        renderer_.SetClip(&clip_);
}

// Tests the bounding box, so a rotated object may be kept although only an empty corner of its box
// touches the clip.
bool Painter::Culled(const Affine& world, const Rect& local) const {
    const Rect box = TransformRect(world, local);
    return !Overlaps(box, clip_);
}

void Painter::DrawQuad(engine::TextureId texture, const Rect& src, const Rect& local, const Affine& world,
                       Color tint, bool grey, engine::BlendMode blend) {
    if (!texture || local.w == 0 || local.h == 0 || tint.a == 0) return;
    if (Culled(world, local)) return;
    engine::Sprite s;
    s.texture = texture;
    s.src = src;
    s.tint = tint;
    s.grey = grey;
    s.blend = blend;
    if (world.axisAligned()) {
        const Vec2 p0 = world.Apply({local.x, local.y}),
                   p1 = world.Apply({local.x + local.w, local.y + local.h});
        s.dst = Snap(p0, p1);
        // A sliver can vanish in rounding: edges at 10.1 and 10.4 both become 10.
        if (s.dst.w <= 0 || s.dst.h <= 0) return;
        // Snap sorts the corners, which loses any mirroring, so it is passed on as flips.
        s.flipX = p1.x < p0.x;
        s.flipY = p1.y < p0.y;
    } else {
        // Split the map into rotation and (possibly mirrored) scale: world = T * R(angle) * S(sx, sy).
        float sx = std::hypot(world.a, world.b);
        float sy = std::hypot(world.c, world.d);
        const float angle = std::atan2(world.b, world.a);
        // The angle comes from the x axis alone, so a mirrored map has to put its minus sign into
        // sy. A mirror in x thus comes out as a half turn plus a flip in y.
        if (world.det() < 0) sy = -sy;
        const float x0 = sx * local.x, x1 = sx * (local.x + local.w);
        const float y0 = sy * local.y, y1 = sy * (local.y + local.h);
        const float left = std::min(x0, x1), top = std::min(y0, y1);
        // The rectangle as it lies before the turn, scaled and moved. For local {-10, -10, 20, 20}
        // at scale 1 it starts at tx - 10, ty - 10, and the pivot {10, 10} inside it is again the
        // point tx, ty.
        s.dst = {world.tx + left, world.ty + top, std::abs(x1 - x0), std::abs(y1 - y0)};
        s.pivot = {-left, -top};  // the object's origin, about which the rotation turns
        s.angleDeg = angle * 180.f / std::numbers::pi_v<float>;
        s.flipX = x1 < x0;
        s.flipY = y1 < y0;
    }
    renderer_.Draw(s);
    ++calls_;
}

void Painter::DrawNine(engine::TextureId texture, const Rect& src, const float nine[4], const Rect& local,
                       const Affine& world, Color tint, bool grey) {
    if (!texture || local.w <= 0 || local.h <= 0) return;
    if (Culled(world, local)) return;
    // Only the target borders are scaled; the source is still cut at the full ones. With l = 12, r
    // = 8 and a target 10 wide, kx is 0.5, the borders become 6 and 4, and the middle column is
    // empty and skipped below.
    float l = nine[0], t = nine[1], r = nine[2], b = nine[3];
    // Borders shrink together when the target is smaller than both of them.
    float kx = 1, ky = 1;
    if (l + r > local.w && l + r > 0) kx = local.w / (l + r);
    if (t + b > local.h && t + b > 0) ky = local.h / (t + b);
    // The cuts are measured from src.w and src.h, so src needs its real size here.
    const float sxs[4] = {src.x, src.x + l, src.x + src.w - r, src.x + src.w};
    const float sys[4] = {src.y, src.y + t, src.y + src.h - b, src.y + src.h};
    const float dxs[4] = {local.x, local.x + l * kx, local.x + local.w - r * kx, local.x + local.w};
    const float dys[4] = {local.y, local.y + t * ky, local.y + local.h - b * ky, local.y + local.h};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const Rect s{sxs[col], sys[row], sxs[col + 1] - sxs[col], sys[row + 1] - sys[row]};
            const Rect d{dxs[col], dys[row], dxs[col + 1] - dxs[col], dys[row + 1] - dys[row]};
            if (s.w <= 0 || s.h <= 0 || d.w <= 0 || d.h <= 0) continue;
            DrawQuad(texture, s, d, world, tint, grey);
        }
}

void Painter::FillRect(const Rect& local, const Affine& world, Color c, bool grey) {
    if (c.a == 0 || local.w <= 0 || local.h <= 0) return;
    // Grey goes into the colour itself, so DrawQuad is later called with grey off.
    if (grey) c = Grey(c);
    if (world.axisAligned()) {
        const Rect box =
            Snap(world.Apply({local.x, local.y}), world.Apply({local.x + local.w, local.y + local.h}));
        if (box.w <= 0 || box.h <= 0 || !Overlaps(box, clip_)) return;
        renderer_.FillRect(box, c);
        ++calls_;
        return;
    }
    // A rotated fill needs a sprite; white texels times the tint give the plain colour.
    DrawQuad(WhiteTexture(renderer_), {0, 0, 2, 2}, local, world, c, false);
}

void Painter::FillRoundRect(const Rect& local, float radius, const Affine& world, Color c, bool grey) {
    // At most half the shorter side, so corners never overlap. A 40 by 10 box with radius 20 gets
    // 5, which makes it a pill: the side bands have height 0 and FillRect drops them.
    radius = std::min({radius, local.w / 2, local.h / 2});
    if (radius <= 0.5f) {
        FillRect(local, world, c, grey);
        return;
    }
    if (c.a == 0 || Culled(world, local)) return;
    if (grey) c = Grey(c);
    const engine::TextureId disc = DiscTexture(renderer_);
    const float h = kDiscSize / 2.f, r = radius;
    const float x0 = local.x, y0 = local.y, x1 = local.x + local.w, y1 = local.y + local.h;
    // Four quarter discs at the corners, three bands between them.
    DrawQuad(disc, {0, 0, h, h}, {x0, y0, r, r}, world, c, false);
    DrawQuad(disc, {h, 0, h, h}, {x1 - r, y0, r, r}, world, c, false);
    DrawQuad(disc, {0, h, h, h}, {x0, y1 - r, r, r}, world, c, false);
    DrawQuad(disc, {h, h, h, h}, {x1 - r, y1 - r, r, r}, world, c, false);
    // The middle band takes the full height and the side bands only the part between the corners.
    // No two pieces overlap, so a translucent colour is not blended twice.
    FillRect({x0 + r, y0, local.w - 2 * r, local.h}, world, c, false);
    FillRect({x0, y0 + r, r, local.h - 2 * r}, world, c, false);
    FillRect({x1 - r, y0 + r, r, local.h - 2 * r}, world, c, false);
}

void Painter::FillEllipse(const Rect& local, const Affine& world, Color c, bool grey) {
    if (grey) c = Grey(c);
    // Stretching the whole disc over the box gives the ellipse; DrawQuad handles empty,
    // transparent and culled cases.
    DrawQuad(DiscTexture(renderer_), {0, 0, kDiscSize, kDiscSize}, local, world, c, false);
}

}  // namespace pebblix::toolkit
