#include "link/board/LLKGuideMgr.h"

#include "link/board/LLLBox.h"
#include "link/board/PoolExt.h"
#include "link/catalogue/ImgMgr.h"

namespace pebblix {

namespace {

struct GuideTile {
    int img, x, y;
};

// Picture at (column, row); the second and third tiles are the pair to link.
constexpr GuideTile kBoards[3][4] = {
    {{4, 2, 3}, {5, 2, 4}, {5, 4, 4}, {7, 4, 5}},
    {{8, 2, 4}, {7, 1, 4}, {7, 4, 4}, {3, 3, 4}},
    {{7, 3, 4}, {8, 4, 4}, {8, 3, 5}, {9, 4, 5}},
};

}  // namespace

std::vector<LLLBox*>& LLKGuideMgr::GetGuilde(bool isGuide, int& Step_) {
    Data_.clear();
    if (!isGuide) return Data_;
    if (Step_ >= 0 && Step_ < 3) {
        for (const GuideTile& t : kBoards[Step_])
            if (LLLBox* box = PoolExt::GetLLLBox(ImgMgr::Sort[0], t.img, t.x, t.y)) Data_.push_back(box);
    }
    ++Step_;
    return Data_;
}

}  // namespace pebblix
