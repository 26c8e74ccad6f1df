#pragma once

namespace pebblix {

class LLLBox;

// Typed takes from the pools. A namespace, so that other folders can add their own.
namespace PoolExt {

// A pooled tile set to (bigImg, img, x, y); null only when the pools are shut down.
LLLBox* GetLLLBox(int bigImg, int img, int x, int y);

}  // namespace PoolExt

}  // namespace pebblix
