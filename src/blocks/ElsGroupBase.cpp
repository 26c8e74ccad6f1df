/*
 * Holds the cell layouts of the twenty piece shapes and creates pieces by kind. The kind is the
 * common index: it selects the orientations in kAll, the pool maker in kMakers and the case in
 * RandomValue, so the three must stay in step. A piece keeps only its RotateIndex_, and OffSet
 * turns that into the steps that Confirm tests against the board. The tables are static and never
 * change, so the spans handed out stay valid while the program runs.
 */
#include "blocks/ElsGroupBase.h"

#include <array>

#include "blocks/ElsPanelUI.h"
#include "blocks/ElsRandom.h"
#include "blocks/ElsUnitUI.h"
#include "engine/random.h"

namespace pebblix {

namespace {

using S = ElsStep;

// The orientations of each shape, kind by kind, exactly in the order the saves and the draw expect.
constexpr S k0_0[] = {{0, 0}};
// Each step is counted from the cell before it, not from the first one. In k3_0 the steps {0, 0},
// {0, 1}, {0, 1} reach the cells (0, 0), (0, 1) and (0, 2).
constexpr S k1_0[] = {{0, 0}, {0, 1}};
constexpr S k1_1[] = {{0, 0}, {1, 0}};
constexpr S k2_0[] = {{0, 0}, {0, 1}, {1, 0}};
constexpr S k2_1[] = {{0, 0}, {0, -1}, {1, 0}};
constexpr S k2_2[] = {{0, 0}, {1, 0}, {0, 1}};
constexpr S k2_3[] = {{0, 0}, {1, 0}, {0, -1}};
constexpr S k3_0[] = {{0, 0}, {0, 1}, {0, 1}};
constexpr S k3_1[] = {{0, 0}, {1, 0}, {1, 0}};
constexpr S k4_0[] = {{0, 0}, {0, 1}, {0, 1}, {0, 1}};
constexpr S k4_1[] = {{0, 0}, {1, 0}, {1, 0}, {1, 0}};
constexpr S k5_0[] = {{0, 0}, {0, 1}, {0, 1}, {0, 1}, {0, 1}};
constexpr S k5_1[] = {{0, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}};
constexpr S k6_0[] = {{0, 0}, {1, 0}, {0, 1}, {0, 1}};
constexpr S k6_1[] = {{0, 0}, {1, 0}, {1, 0}, {0, -1}};
constexpr S k6_2[] = {{0, 0}, {0, 1}, {0, 1}, {1, 0}};
constexpr S k6_3[] = {{0, 0}, {0, -1}, {1, 0}, {1, 0}};
constexpr S k7_0[] = {{0, 0}, {0, -1}, {0, -1}, {1, 0}};
constexpr S k7_1[] = {{0, 0}, {1, 0}, {1, 0}, {0, 1}};
constexpr S k7_2[] = {{0, 0}, {1, 0}, {0, -1}, {0, -1}};
constexpr S k7_3[] = {{0, 0}, {0, 1}, {1, 0}, {1, 0}};
constexpr S k8_0[] = {{0, 0}, {0, 1}, {1, 0}, {0, -1}};
constexpr S k9_0[] = {{0, 0}, {0, -1}, {0, -1}, {1, 0}, {1, 0}};
constexpr S k9_1[] = {{0, 0}, {1, 0}, {1, 0}, {0, 1}, {0, 1}};
constexpr S k9_2[] = {{0, 0}, {1, 0}, {1, 0}, {0, -1}, {0, -1}};
constexpr S k9_3[] = {{0, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 0}};
// Kind 10 has the same four layouts as kind 9 in another order: k10_0 equals k9_1 and k10_3 equals
// k9_0. The same RotateIndex_ therefore means a different layout in each.
constexpr S k10_0[] = {{0, 0}, {1, 0}, {1, 0}, {0, 1}, {0, 1}};
constexpr S k10_1[] = {{0, 0}, {1, 0}, {1, 0}, {0, -1}, {0, -1}};
constexpr S k10_2[] = {{0, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 0}};
constexpr S k10_3[] = {{0, 0}, {0, -1}, {0, -1}, {1, 0}, {1, 0}};
constexpr S k11_0[] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}};
constexpr S k11_1[] = {{0, 0}, {0, -1}, {1, 0}, {0, -1}};
constexpr S k12_0[] = {{0, 0}, {1, 0}, {0, -1}, {1, 0}};
constexpr S k12_1[] = {{0, 0}, {0, 1}, {1, 0}, {0, 1}};
// The path winds through the full three by three square, so each step goes to a neighbouring cell:
// up to (0, 2), back from (1, 2) to (1, 0), then from (2, 0) to (2, 2).
constexpr S k13_0[] = {{0, 0}, {0, 1}, {0, 1}, {1, 0}, {0, -1}, {0, -1}, {1, 0}, {0, 1}, {0, 1}};
// A branching shape cannot be walked cell by cell, so a step may be diagonal: this one visits (0,
// 0), (1, 0), (1, -1) and then (2, 0).
constexpr S k14_0[] = {{0, 0}, {1, 0}, {0, -1}, {1, 1}};
constexpr S k14_1[] = {{0, 0}, {0, 1}, {0, 1}, {1, -1}};
constexpr S k14_2[] = {{0, 0}, {1, 0}, {1, 0}, {-1, 1}};
constexpr S k14_3[] = {{0, 0}, {1, -1}, {0, 1}, {0, 1}};
constexpr S k15_0[] = {{0, 0}, {1, 0}, {0, -1}, {0, -1}, {1, 2}};
constexpr S k15_1[] = {{0, 0}, {0, 1}, {0, 1}, {1, -1}, {1, 0}};
constexpr S k15_2[] = {{0, 0}, {1, 0}, {1, 0}, {-1, 1}, {0, 1}};
constexpr S k15_3[] = {{0, 0}, {1, 0}, {1, -1}, {0, 1}, {0, 1}};
// Two of these four layouts repeat the other two from the opposite end: k16_2 covers the same
// cells as k16_0, and k16_3 the same as k16_1, but with another starting cell.
constexpr S k16_0[] = {{0, 0}, {0, 1}, {1, 0}, {1, 0}, {0, 1}};
constexpr S k16_1[] = {{0, 0}, {-1, 0}, {0, 1}, {0, 1}, {-1, 0}};
constexpr S k16_2[] = {{0, 0}, {0, -1}, {-1, 0}, {-1, 0}, {0, -1}};
constexpr S k16_3[] = {{0, 0}, {1, 0}, {0, -1}, {0, -1}, {1, 0}};
constexpr S k17_0[] = {{0, 0}, {0, -1}, {0, -1}, {0, -1}, {1, 0}};
constexpr S k17_1[] = {{0, 0}, {1, 0}, {1, 0}, {1, 0}, {0, 1}};
constexpr S k17_2[] = {{0, 0}, {1, 0}, {0, -1}, {0, -1}, {0, -1}};
constexpr S k17_3[] = {{0, 0}, {0, 1}, {1, 0}, {1, 0}, {1, 0}};
constexpr S k18_0[] = {{0, 0}, {1, 0}, {0, 1}, {0, 1}, {0, 1}};
constexpr S k18_1[] = {{0, 0}, {1, 0}, {1, 0}, {1, 0}, {0, -1}};
constexpr S k18_2[] = {{0, 0}, {0, 1}, {0, 1}, {0, 1}, {1, 0}};
constexpr S k18_3[] = {{0, 0}, {0, -1}, {1, 0}, {1, 0}, {1, 0}};
constexpr S k19_0[] = {{0, 0}, {1, 0}, {0, -1}, {1, 1}, {-1, 1}};

const StepTable t0[] = {k0_0};
const StepTable t1[] = {k1_0, k1_1};
const StepTable t2[] = {k2_0, k2_1, k2_2, k2_3};
const StepTable t3[] = {k3_0, k3_1};
const StepTable t4[] = {k4_0, k4_1};
const StepTable t5[] = {k5_0, k5_1};
const StepTable t6[] = {k6_0, k6_1, k6_2, k6_3};
const StepTable t7[] = {k7_0, k7_1, k7_2, k7_3};
const StepTable t8[] = {k8_0};
const StepTable t9[] = {k9_0, k9_1, k9_2, k9_3};
const StepTable t10[] = {k10_0, k10_1, k10_2, k10_3};
const StepTable t11[] = {k11_0, k11_1};
const StepTable t12[] = {k12_0, k12_1};
const StepTable t13[] = {k13_0};
const StepTable t14[] = {k14_0, k14_1, k14_2, k14_3};
const StepTable t15[] = {k15_0, k15_1, k15_2, k15_3};
const StepTable t16[] = {k16_0, k16_1, k16_2, k16_3};
const StepTable t17[] = {k17_0, k17_1, k17_2, k17_3};
const StepTable t18[] = {k18_0, k18_1, k18_2, k18_3};
const StepTable t19[] = {k19_0};

// The position is the kind, and the row length is the number of orientations. Inserting or
// reordering rows would give existing kind numbers another shape.
const std::array<std::span<const StepTable>, ElsGroupBase::kShapeCount> kAll = {
    t0, t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15, t16, t17, t18, t19};

template <class T>
ElsGroupBase* Take() {
    return PoolsMgr::Get<T>();
}

using Maker = ElsGroupBase* (*)();
// Entry n must create the class of kind n, because Get indexes this list with the same number that
// selects the layouts.
constexpr std::array<Maker, ElsGroupBase::kShapeCount> kMakers = {
    &Take<Zfx1_1>,     &Take<Zfx1x2>,          &Take<Zfx1x2_1>,        &Take<Zfx1x3>,  &Take<Zfx1x4>,
    &Take<Zfx1x5>,     &Take<Zfx1x2_1_1>,      &Take<Zfx2x1_1_1>,      &Take<Zfx2x2>,  &Take<Zfx1x3_1_1>,
    &Take<Zfx3x1_1_1>, &Take<Zfx011x110>,      &Take<Zfx011x110s>,     &Take<Zfx3x3>,  &Take<Zfx_T>,
    &Take<Zfx_T2>,     &Take<Zfx_100x111x001>, &Take<Zfx_11x10x10x10>, &Take<Zfx10x4>, &Take<Zfx010x111x010>};

}  // namespace

std::span<const StepTable> ElsGroupBase::OffsetsOf(int kind) {
    if (kind < 0 || kind >= kShapeCount) return {};
    return kAll[static_cast<size_t>(kind)];
}

// A RotateIndex_ outside the shape's own list falls back to the first orientation: index 3 on a
// shape with two layouts gives layout 0. A shape without layouts gives an empty table.
StepTable ElsGroupBase::OffSet() const {
    const auto all = AllOffset();
    if (all.empty()) return {};
    const size_t i = RotateIndex_ >= 0 && static_cast<size_t>(RotateIndex_) < all.size()
                         ? static_cast<size_t>(RotateIndex_)
                         : 0;
    return all[i];
}

void ElsGroupBase::RandomRotate() {
    // The upper bound is exclusive, so a shape with a single orientation gets 0.
    RotateIndex_ = ElsRandom::Rng().Range(0, static_cast<int>(AllOffset().size()));
}

bool ElsGroupBase::Confirm(const ElsUnitUI* unit) const {
    // The window tests its views with the same Fits function, so the controller and the screen
    // follow one rule for what can be placed.
    return ElsPanelUI::Fits(OffSet(), unit);
}

// The piece comes from a pool and may be a used one, so a caller that needs a certain colour or
// orientation sets it afterwards.
ElsGroupBase* ElsGroupBase::Get(int kind) {
    if (kind < 0 || kind >= kShapeCount) return nullptr;
    return kMakers[static_cast<size_t>(kind)]();
}

// Weighs a kind by its number of orientations and by the score. The factor 1, 2 or 4 in each case
// is the orientation count, and the further factor makes the kind more or less frequent. With num
// 20, u is 50, so kind 2 gets 4 * 50 * 3 = 600. The divisor num must be above 0.
int ElsGroupBase::RandomValue(int Type_, int num, int score) {
    const float u = 1000.0f / static_cast<float>(num);
    float w;
    switch (Type_) {
        case 0:
            w = score >= 100 ? u : 0;
            break;
        case 1:
            w = 2 * u;
            break;
        case 2:
            w = 4 * u * 3;
            break;
        case 3:
            w = score >= 1000 ? 2 * u : 2 * u * 3;
            break;
        case 4:
            w = score >= 800 ? 2 * u : 2 * u * 3;
            break;
        case 5:
            // Long lines become rarer as the score grows: with num 20 this is 300 below 500 points
            // and 50 from there on.
            w = score >= 500 ? 2 * u * 0.5f : 2 * u * 3;
            break;
        case 6:
        case 7:
            // A weight of 0 keeps a shape back until its score is reached; several later cases
            // work the same way with higher thresholds.
            w = score >= 300 ? 4 * u : 0;
            break;
        case 8:
            w = score >= 500 ? u * 0.75f : u * 1.5f;
            break;
        case 9:
            w = score >= 201 ? 4 * u * 0.5f : 0;
            break;
        case 10:
            w = 4 * u * 0.5f;
            break;
        case 11:
        case 12:
            w = score >= 1500 ? 2 * u : 0;
            break;
        case 13:
            w = score >= 600 ? u * 0.75f : u * 1.5f;
            break;
        case 14:
            w = score >= 1100 ? 4 * u : 0;
            break;
        case 15:
            w = score >= 2000 ? 4 * u : 0;
            break;
        case 16:
            w = score >= 2500 ? 4 * u : 0;
            break;
        case 17:
        case 18:
            w = score >= 3000 ? 4 * u : 0;
            break;
        case 19:
            w = score >= 3500 ? u : 0;
            break;
        default:
            return 1;
    }
    // The fraction is cut off, not rounded: kind 13 with num 20 and 600 points comes to 37.5 and
    // returns 37.
    return static_cast<int>(w);
}

}  // namespace pebblix
