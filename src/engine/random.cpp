/*
 * Expands one 32-bit seed into four state words and draws a repeatable stream from them. NextU32
 * advances the state, and both Range overloads and Value map its output to their intervals. The
 * sequence depends on the calls as well as the seed: an empty integer range draws nothing, while a
 * rejected candidate draws again.
 */
#include "engine/random.h"

#include <algorithm>

namespace pebblix::engine {

namespace {
uint32_t Rotl(uint32_t x, int k) {
    // k must stay within 1 to 31, because a shift by 32 is undefined.
    return (x << k) | (x >> (32 - k));
}

uint32_t SplitMix32(uint32_t& state) {
    uint32_t z = (state += 0x9e3779b9u);
    z = (z ^ (z >> 16)) * 0x85ebca6bu;
    z = (z ^ (z >> 13)) * 0xc2b2ae35u;
    return z ^ (z >> 16);
}
}  // namespace

void Random::Seed(uint32_t seed) {
    uint32_t st = seed;
    for (auto& s : s_) s = SplitMix32(st);
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // the all-zero state never leaves zero
}

uint32_t Random::NextU32() {
    const uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Subtracting in 64 bits keeps wide ranges from overflowing int: the full span from INT_MIN to
    // INT_MAX is 4294967295.
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Lemire's multiply-and-reject: unbiased without a division on the common path.
    uint64_t m = static_cast<uint64_t>(NextU32()) * span;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < span) {
        // This is 2^32 mod span. For span 6 it is 4, so low words 0 to 3 are redrawn and each
        // result keeps equally many inputs.
        const uint32_t threshold = static_cast<uint32_t>(-span) % span;
        while (low < threshold) {
            m = static_cast<uint64_t>(NextU32()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(m >> 32));
}

float Random::Value() {
    // A float holds 24 bits exactly, so the largest result is 16777215/16777216, still below 1.
    return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f);
}

float Random::Range(float minInclusive, float maxInclusive) {
    const float t = static_cast<float>(NextU32() >> 8) * (1.0f / 16777215.0f);  // [0, 1]
    const float v = minInclusive + (maxInclusive - minInclusive) * t;
    // Rounding of the lerp can land a hair outside the ends; callers rely on the bounds.
    const float lo = std::min(minInclusive, maxInclusive), hi = std::max(minInclusive, maxInclusive);
    return std::clamp(v, lo, hi);
}

}  // namespace pebblix::engine
