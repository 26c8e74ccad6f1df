/*
 * Takes a tile from the pool and fills it, passing a null take on.
 */
#include "link/board/PoolExt.h"

#include "core/PoolsMgr.h"
#include "link/board/LLLBox.h"

namespace pebblix::PoolExt {

LLLBox* GetLLLBox(int bigImg, int img, int x, int y) {
    LLLBox* box = PoolsMgr::Get<LLLBox>();
    return box ? box->SetValue(bigImg, img, x, y) : nullptr;
}

}  // namespace pebblix::PoolExt
