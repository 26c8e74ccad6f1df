/*
 * Supplies pieces from the pool: an urn filled by each shape's weight for the score decides the
 * kind, and a colour is drawn afterwards.
 */
#include "blocks/ElsRandom.h"

#include "blocks/ElsGroupBase.h"
#include "blocks/ElsParams.h"
#include "engine/app.h"
#include "engine/random.h"

namespace pebblix {

engine::Random& ElsRandom::Rng() {
    if (engine::App::HasCurrent()) return engine::App::Current().random();
    // Fixed seed: without a running app each run draws the same sequence.
    static engine::Random fallback(1);
    return fallback;
}

ElsGroupBase* ElsRandom::Random(int score) {
    RandomList_.clear();
    for (int kind = 0; kind < ElsGroupBase::kShapeCount; ++kind) {
        // Weights 2, 0 and 3 fill the urn with 0 0 2 2 2, so kind 2 comes up three times in five.
        const int w = ElsGroupBase::RandomValue(kind, 20, score);
        for (int i = 0; i < w; ++i) RandomList_.push_back(kind);
    }
    const int pick = RandomList_[static_cast<size_t>(Rng().Range(0, static_cast<int>(RandomList_.size())))];
    ElsGroupBase* g = ElsGroupBase::Get(pick);
    if (!g) return nullptr;
    g->ColorIndex_ = Rng().Range(0, ElsParams::ColorMax_);
    g->RandomRotate();
    return g;
}

ElsGroupBase* ElsRandom::GetOne() {
    return Get(static_cast<int>(PoolType::Zfx1_1));
}

ElsGroupBase* ElsRandom::Get(int A) {
    ElsGroupBase* g = ElsGroupBase::Get(A);
    if (g) g->ColorIndex_ = Rng().Range(0, ElsParams::ColorMax_);
    return g;
}

}  // namespace pebblix
