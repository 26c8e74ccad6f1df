/*
 * Stores a tile's set, picture and cell, and rebuilds its name string only when the set or picture
 * differs from the last request.
 */
#include "link/board/LLLBox.h"

namespace pebblix {

const std::string& LLLBox::ImgName() {
    const int key = ImgIndex_ + BigImgIndex_ * 1000;
    if (key != imgNameKey_) {
        imgNameKey_ = key;
        imgName_ = std::to_string(BigImgIndex_) + "_" + std::to_string(ImgIndex_);
    }
    return imgName_;
}

LLLBox* LLLBox::SetValue(int bigimg, int _img, int x, int y) {
    BigImgIndex_ = bigimg;
    ImgIndex_ = _img;
    X = x;
    Y = y;
    return this;
}

}  // namespace pebblix
