#pragma once
#include <string>

#include "core/PoolsMgr.h"
#include "link/board/IAstarBox.h"

namespace pebblix {

// One tile of the link board. Pooled: take it with PoolExt::GetLLLBox, give it back with
// PoolsMgr::Reset.
class LLLBox final : public IPool, public IAstarBox {
  public:
    static constexpr PoolType kPoolType = PoolType::LLLBox;
    static constexpr int kBombTime = 100000;  // ms a new bomb counts down

    PoolType GetPoolType() const override { return kPoolType; }
    int GridX() const override { return X; }
    int GridY() const override { return Y; }

    int BigImgIndex_ = 0;  // the image set; one per board
    int ImgIndex_ = 0;     // the picture in the set, 0..20; equal pictures match
    int X = 0;             // column, 1..width
    int Y = 0;             // row, 1..height
    // The picture's name for the set and picture it was last asked for. One name, not one per set a
    // pooled tile ever showed: a long run meets every set.
    std::string imgName_;
    int imgNameKey_ = -1;
    int BomTime_ = 0;      // ms left on a live bomb
    int _maxtime = 0;      // full bomb time; 0 = not a bomb
    bool isCuizi = false;  // carries a hammer

    int MaxTime() const { return _maxtime; }
    // A tile that becomes a bomb starts its countdown full.
    void SetMaxTime(int v) {
        _maxtime = v;
        BomTime_ = v;
    }
    // "<set>_<picture>", the tile's picture in the package "Game".
    const std::string& ImgName();
    LLLBox* SetValue(int bigimg, int _img, int x, int y);

    void Reset() override {
        isCuizi = false;
        BomTime_ = 0;
        _maxtime = 0;
    }
    void Dispose() override {}
};

}  // namespace pebblix
