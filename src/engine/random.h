#pragma once
#include <cstdint>

namespace pebblix::engine {

// One seedable generator for the whole game (xoshiro128**), with its own range mapping so that a seed
// gives the same sequence on every platform and standard library.
class Random {
  public:
    explicit Random(uint32_t seed = 1) { Seed(seed); }
    void Seed(uint32_t seed);
    uint32_t NextU32();
    // Integer in the half-open range [minInclusive, maxExclusive); returns minInclusive when the range is
    // empty.
    int Range(int minInclusive, int maxExclusive);
    // Float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    // Float in [0, 1).
    float Value();

  private:
    uint32_t s_[4]{};
};

}  // namespace pebblix::engine
