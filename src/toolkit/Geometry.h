#pragma once
#include <cmath>
#include <string>
#include <string_view>

#include "engine/types.h"

namespace pebblix::toolkit {

using engine::Color;
using engine::Rect;
using engine::Vec2;

// A 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty. Screen and design space both grow y
// downward, so a positive rotation turns clockwise on screen.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    constexpr Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    constexpr float det() const { return a * d - b * c; }
    constexpr bool axisAligned() const { return b == 0 && c == 0; }

    // (*this) after `o`: first `o`, then this.
    constexpr Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine Inverse() const {
        const float k = det();
        if (k == 0) return {0, 0, 0, 0, 0, 0};
        const float ia = d / k, ib = -b / k, ic = -c / k, id = a / k;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    static constexpr Affine Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static constexpr Affine Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
};

// The axis-aligned box around `r` mapped through `m`.
Rect TransformRect(const Affine& m, const Rect& r);
Rect Intersect(const Rect& a, const Rect& b);
inline bool Overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

constexpr float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
Color LerpColor(Color a, Color b, float t);
// "#rrggbb" or "#rrggbbaa"; false when the text is neither.
bool ParseColor(std::string_view text, Color& out);
std::string FormatColor(Color c);

}  // namespace pebblix::toolkit
