#include "link/board/LLLBox.h"

namespace pebblix {

const std::string& LLLBox::ImgName() {
    const int key = ImgIndex_ + BigImgIndex_ * 1000;
    auto it = ImgNames_.find(key);
    if (it == ImgNames_.end())
        it = ImgNames_.emplace(key, std::to_string(BigImgIndex_) + "_" + std::to_string(ImgIndex_)).first;
    return it->second;
}

LLLBox* LLLBox::SetValue(int bigimg, int _img, int x, int y) {
    BigImgIndex_ = bigimg;
    ImgIndex_ = _img;
    X = x;
    Y = y;
    return this;
}

}  // namespace pebblix
