/*
 * Builds or resets the search cells and keeps lists of them free of duplicates without scanning. A
 * cell counts as listed when its mark equals the current stamp, and the marks describe one list at
 * a time.
 */
#include "link/board/PointGrid.h"

#include <algorithm>

namespace pebblix {

void PointGrid::Prepare(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_) {
        for (Point& p : cells_) p.Reset();
        return;
    }
    width_ = width;
    height_ = height;
    cells_.clear();
    cells_.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) cells_.emplace_back(x, y);
    marks_.assign(cells_.size(), 0);
    states_.assign(cells_.size(), 0);
    markedList_ = nullptr;
    markedCount_ = 0;
}

void PointGrid::ClearStates() {
    std::fill(states_.begin(), states_.end(), uint8_t{0});
}

void PointGrid::Resync(const std::vector<Point*>& list) {
    // A new stamp voids every old mark without touching the array. When the stamp wraps to 0 the
    // marks are zeroed, since an old one could match a reused stamp.
    if (++stamp_ == 0) {
        std::fill(marks_.begin(), marks_.end(), 0u);
        stamp_ = 1;
    }
    for (Point* p : list)
        if (Owns(p)) marks_[IndexOf(*p)] = stamp_;
    markedList_ = &list;
    markedCount_ = list.size();
}

bool PointGrid::AppendOnce(std::vector<Point*>& list, Point* p) {
    if (&list != markedList_ || list.size() != markedCount_) Resync(list);
    if (!Owns(p)) {  // a cell of another grid has no mark here
        list.push_back(p);
        ++markedCount_;
        return true;
    }
    uint32_t& mark = marks_[IndexOf(*p)];
    if (mark == stamp_) return false;
    mark = stamp_;
    list.push_back(p);
    ++markedCount_;
    return true;
}

}  // namespace pebblix
