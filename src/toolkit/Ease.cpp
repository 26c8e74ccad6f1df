/*
 * Turns linear progress into eased progress, and converts ease names to and from enum values. Ease
 * splits the enum value into a curve family and a direction, then gets the out and in-out shapes
 * mostly by mirroring the in curve from In. Both that arithmetic and the name table depend on the
 * declaration order of EaseType.
 */
#include "toolkit/Ease.h"

#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

namespace pebblix::toolkit {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;

// Four parabolas with one steepness, each shifted to its own low point. At t = 1/2.75 the first
// reaches 1, and the next starts there too: 0.25 + 0.75.
float BounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float ElasticOut(float t) {
    if (t <= 0) return 0;
    // The formula ends slightly off target, at 1 + 2^-11, so the end is pinned.
    if (t >= 1) return 1;
    const float p = 0.3f;
    return std::pow(2.f, -10 * t) * std::sin((t - p / 4) * (2 * kPi) / p) + 1;
}

template <class F>
float InOut(F in, float t) {
    // Quad at t = 0.25 gives 0.5² / 2 = 0.125, and at 0.75 the mirrored 0.875.
    return t < 0.5f ? in(t * 2) / 2 : 1 - in((1 - t) * 2) / 2;
}

float In(EaseType family, float t) {
    switch (family) {
        case EaseType::SineIn:
            return 1 - std::cos(t * kPi / 2);
        case EaseType::QuadIn:
            return t * t;
        case EaseType::CubicIn:
            return t * t * t;
        case EaseType::QuartIn:
            return t * t * t * t;
        case EaseType::ExpoIn:
            // Without the test the curve would start at 2^-10 instead of 0.
            return t <= 0 ? 0 : std::pow(2.f, 10 * (t - 1));
        case EaseType::CircIn:
            return 1 - std::sqrt(std::max(0.f, 1 - t * t));
        case EaseType::BackIn:
            return t * t * ((kBack + 1) * t - kBack);
        case EaseType::BounceIn:
            return 1 - BounceOut(1 - t);
        case EaseType::ElasticIn:
            return 1 - ElasticOut(1 - t);
        default:
            return t;
    }
}
}  // namespace

float Ease(EaseType type, float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const int v = static_cast<int>(type);
    if (type == EaseType::Linear) return t;
    // Families come in threes: In, Out, InOut.
    const int kind = (v - 1) % 3;
    // QuadOut is 5: kind is 4 % 3 = 1, and 5 - 1 = 4 is QuadIn.
    const auto in = static_cast<EaseType>(v - kind);
    switch (kind) {
        case 0:
            return In(in, t);
        case 1:
            if (in == EaseType::BounceIn) return BounceOut(t);
            if (in == EaseType::ElasticIn) return ElasticOut(t);
            return 1 - In(in, 1 - t);
        default:
            if (in == EaseType::BackIn) {
                // The classic back-in-out overshoots a little more than two halves of back-in.
                const float s = kBack * 1.525f;
                float u = t * 2;
                // Both halves give 0.5 at t = 0.5, so the curve has no jump.
                if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
                u -= 2;
                return 0.5f * (u * u * ((s + 1) * u + s) + 2);
            }
            return InOut([in](float x) { return In(in, x); }, t);
    }
}

namespace {
// Indexed by the enum value, so the order must match EaseType.
constexpr const char* kNames[kEaseCount] = {
    "linear",    "sineIn",    "sineOut",    "sineInOut",   "quadIn",    "quadOut",    "quadInOut",
    "cubicIn",   "cubicOut",  "cubicInOut", "quartIn",     "quartOut",  "quartInOut", "expoIn",
    "expoOut",   "expoInOut", "circIn",     "circOut",     "circInOut", "backIn",     "backOut",
    "backInOut", "bounceIn",  "bounceOut",  "bounceInOut", "elasticIn", "elasticOut", "elasticInOut",
};

// Drops separators and case: "Quad.Out" and "quad_out" both become "quadout".
std::string Fold(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != '.' && c != '_' && c != '-' && c != ' ')
            out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
}
}  // namespace

bool ParseEase(std::string_view name, EaseType& out) {
    const std::string want = Fold(name);
    for (int i = 0; i < kEaseCount; ++i)
        if (Fold(kNames[i]) == want) {
            out = static_cast<EaseType>(i);
            return true;
        }
    // `out` keeps its old value here, so callers can preset a default.
    return false;
}

const char* EaseName(EaseType type) {
    const int i = static_cast<int>(type);
    return i >= 0 && i < kEaseCount ? kNames[i] : "linear";
}

}  // namespace pebblix::toolkit
