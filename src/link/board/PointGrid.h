#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/board/Point.h"

namespace pebblix {

// The searched grid, board plus its one-cell ring, indexed (x, y). Besides the cells it keeps the
// scratch marks of the two searches, so that a search allocates nothing once the grid has its size.
class PointGrid {
  public:
    // `width` and `height` include the ring. The same size resets every cell; another size makes
    // new cells, which invalidates every Point pointer handed out before.
    void Prepare(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    Point& At(int x, int y) { return cells_[static_cast<size_t>(y) * width_ + x]; }
    const Point& At(int x, int y) const { return cells_[static_cast<size_t>(y) * width_ + x]; }
    size_t IndexOf(const Point& p) const { return static_cast<size_t>(p.Y) * width_ + p.X; }
    bool Owns(const Point* p) const {
        return !cells_.empty() && p >= cells_.data() && p < cells_.data() + cells_.size();
    }

    // Appends `p` to `list` unless the list already holds it; false when it did. Membership is kept
    // in per-cell marks, re-read from the list whenever the list changed behind the grid's back.
    bool AppendOnce(std::vector<Point*>& list, Point* p);
    // Call after a list was overwritten by assignment: its marks are re-read at the next append.
    void ForgetList() { markedList_ = nullptr; }

    // Per-cell byte of the unrestricted search (open / closed), cleared by ClearStates.
    uint8_t& State(const Point& p) { return states_[IndexOf(p)]; }
    void ClearStates();

  private:
    void Resync(const std::vector<Point*>& list);

    int width_ = 0;
    int height_ = 0;
    std::vector<Point> cells_;  // row-major, so a walk along a row stays in one cache line
    std::vector<uint32_t> marks_;
    std::vector<uint8_t> states_;
    uint32_t stamp_ = 0;
    const std::vector<Point*>* markedList_ = nullptr;
    size_t markedCount_ = 0;
};

}  // namespace pebblix
