/*
 * Maps and intersects rectangles, and mixes, reads and writes colours, as pure functions with no
 * shared state. TransformRect and Intersect carry Painter's clipping and culling. FormatColor
 * writes text that ParseColor reads back to the same colour.
 */
#include "toolkit/Geometry.h"

#include <algorithm>
#include <cstdio>

namespace pebblix::toolkit {

Rect TransformRect(const Affine& m, const Rect& r) {
    // Without rotation two opposite corners are enough. A negative scale swaps them, hence min and
    // abs: x = 1, w = 3 under scale -2 gives -2 and -8, so the box starts at -8 and is 6 wide.
    if (m.axisAligned()) {
        const Vec2 p0 = m.Apply({r.x, r.y}), p1 = m.Apply({r.x + r.w, r.y + r.h});
        return {std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::abs(p1.x - p0.x), std::abs(p1.y - p0.y)};
    }
    const Vec2 p[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x, r.y + r.h}),
                       m.Apply({r.x + r.w, r.y + r.h})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

Color LerpColor(Color a, Color b, float t) {
    auto ch = [t](uint8_t x, uint8_t y) {
        // A t outside 0..1 extrapolates, and the clamp keeps the channel from wrapping in uint8_t.
        return static_cast<uint8_t>(std::clamp(std::lround(Lerp(x, y, t)), 0l, 255l));
    };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

namespace {
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool ParseColor(std::string_view text, Color& out) {
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    // Alpha stays 255 when the text has only six digits.
    uint8_t v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i + 2 < text.size(); i += 2) {
        const int hi = Hex(text[i + 1]), lo = Hex(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        v[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
    }
    // Written only once every digit has parsed, so a failure leaves the caller's colour untouched.
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

std::string FormatColor(Color c) {
    char buf[12];
    if (c.a == 255)
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    else
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
    return buf;
}

}  // namespace pebblix::toolkit
