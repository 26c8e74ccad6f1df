#pragma once
#include <vector>

namespace pebblix {

namespace engine {
class Random;
}
class ElsGroupBase;

// The weighted urn of the piece supply.
class ElsRandom {
  public:
    // The game's generator (seeded by --seed), or a private one without a running app.
    static engine::Random& Rng();

    // A weighted random piece for `score`, with a random colour and orientation.
    ElsGroupBase* Random(int score);
    // A single square with a random colour.
    ElsGroupBase* GetOne();
    // A piece of kind `A` with a random colour, in the orientation its pooled object carries; null
    // for a kind outside 0 … 19.
    ElsGroupBase* Get(int A);

    std::vector<int> RandomList_;
};

}  // namespace pebblix
