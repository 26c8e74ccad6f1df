#pragma once
#include <span>

#include "core/PoolsMgr.h"

namespace pebblix {

class ElsUnitUI;

// One step of a piece: relative to the square the previous step reached, so the squares of an
// orientation are the running sums of its steps. dx grows to the right, dy downward.
struct ElsStep {
    int dx = 0, dy = 0;
};
using StepTable = std::span<const ElsStep>;

// A piece shape with its orientations, colour and pool kind. It carries no view (ElsGroupUI draws
// it). The twenty shapes are the Zfx classes below; their kinds 0 to 19 are stored in saves.
class ElsGroupBase : public IPool {
  public:
    static constexpr int kShapeCount = static_cast<int>(PoolType::Zfx_Max);

    // Orientations of the shape.
    virtual std::span<const StepTable> AllOffset() const = 0;
    PoolType GetPoolType() const override = 0;
    // Whether the piece in its current orientation fits with its anchor on board cell `unit`.
    virtual bool Confirm(const ElsUnitUI* unit) const;
    // Keeps the orientation: a pooled piece comes back as it went.
    void Reset() override {}

    StepTable OffSet() const;
    void RandomRotate();
    int GetOnlyKey() const { return ColorIndex_ * 256 + static_cast<int>(GetPoolType()) + 1; }
    int Kind() const { return static_cast<int>(GetPoolType()); }

    // Decoders of a piece or cell code.
    static int GetPoolType(int value) { return (value & 255) - 1; }
    static int GetColorIndex(int value) { return (value >> 8) & 255; }
    // Draw weight of kind `Type_` at `score`, computed in single precision and truncated.
    static int RandomValue(int Type_, int num, int score);
    // A pooled piece of `kind` 0 … 19; null for any other kind.
    static ElsGroupBase* Get(int kind);
    // The orientations of `kind` without a piece object (tests, tools).
    static std::span<const StepTable> OffsetsOf(int kind);

    int RotateIndex_ = 0;
    int ColorIndex_ = 0;
};

#define PEBBLIX_ELS_SHAPE(Name)                                                                     \
    class Name final : public ElsGroupBase {                                                        \
      public:                                                                                       \
        static constexpr PoolType kPoolType = PoolType::Name;                                       \
        std::span<const StepTable> AllOffset() const override { return OffsetsOf(int(kPoolType)); } \
        PoolType GetPoolType() const override { return kPoolType; }                                 \
    };

PEBBLIX_ELS_SHAPE(Zfx1_1)
PEBBLIX_ELS_SHAPE(Zfx1x2)
PEBBLIX_ELS_SHAPE(Zfx1x2_1)
PEBBLIX_ELS_SHAPE(Zfx1x3)
PEBBLIX_ELS_SHAPE(Zfx1x4)
PEBBLIX_ELS_SHAPE(Zfx1x5)
PEBBLIX_ELS_SHAPE(Zfx1x2_1_1)
PEBBLIX_ELS_SHAPE(Zfx2x1_1_1)
PEBBLIX_ELS_SHAPE(Zfx2x2)
PEBBLIX_ELS_SHAPE(Zfx1x3_1_1)
PEBBLIX_ELS_SHAPE(Zfx3x1_1_1)
PEBBLIX_ELS_SHAPE(Zfx011x110)
PEBBLIX_ELS_SHAPE(Zfx011x110s)
PEBBLIX_ELS_SHAPE(Zfx3x3)
PEBBLIX_ELS_SHAPE(Zfx_T)
PEBBLIX_ELS_SHAPE(Zfx_T2)
PEBBLIX_ELS_SHAPE(Zfx_100x111x001)
PEBBLIX_ELS_SHAPE(Zfx_11x10x10x10)
PEBBLIX_ELS_SHAPE(Zfx10x4)
PEBBLIX_ELS_SHAPE(Zfx010x111x010)

#undef PEBBLIX_ELS_SHAPE

}  // namespace pebblix
