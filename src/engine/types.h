/*
 * Plain value types for layout and colour, compared member by member and usable in constant
 * expressions.
 */
#pragma once
#include <cstdint>

namespace pebblix::engine {

// The reference layout every UI position and size is given in (portrait phone).
inline constexpr int kDesignWidth = 640;
inline constexpr int kDesignHeight = 1136;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float k) const { return {x * k, y * k}; }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    // The right and bottom edges are outside: x = 0, w = 10 holds 0 but not 10. Zero width or
    // height contains nothing.
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    constexpr bool operator==(const Rect&) const = default;
};

struct Color {
    // Opaque white unless set.
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color&) const = default;
};

}  // namespace pebblix::engine
