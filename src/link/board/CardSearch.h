#pragma once
#include <vector>

#include "link/board/Point.h"
#include "link/board/PointGrid.h"

namespace pebblix {

// The link rule: two cells join when a path of at most three straight segments (two turns) runs
// between them through free cells of the grid, ring included. The first shape that works wins: no
// turn, then one turn, then the two-turn path with the fewest cells (column-row-column before
// row-column-row, topmost row and leftmost column first among equals).
class CardSearch {
  public:
    // `width` and `height` are the grid's size including the ring. Returns `paths`: the cells from
    // start to end, both included, or empty when they do not link. The list is overwritten by the
    // next search.
    static const std::vector<Point*>& MulSearch(PointGrid& sourceArray, Point* startPoint, Point* endPoint,
                                                int width, int height);

    static bool NoGuaiDian(PointGrid& sourceArray, Point* startPoint, Point* endPoint,
                           std::vector<Point*>& paths);
    static bool OneGuaiDian(PointGrid& sourceArray, Point* startPoint, Point* endPoint,
                            std::vector<Point*>& paths);
    static bool TwoGuaiDian(PointGrid& sourceArray, Point* startPoint, Point* endPoint,
                            std::vector<Point*>& paths, int width, int height);
    // Straight walks along a row (LinkX) or a column (LinkY). Every cell before the end, the start
    // included, must be free; the end itself is not tested. Each cell walked is appended once.
    static bool LinkX(PointGrid& sourceArray, Point* startPoint, Point* endPoint, std::vector<Point*>& paths);
    static bool LinkY(PointGrid& sourceArray, Point* startPoint, Point* endPoint, std::vector<Point*>& paths);

    static inline std::vector<Point*> paths;      // the result
    static inline std::vector<Point*> otherpath;  // best two-turn candidate so far
    static inline std::vector<Point*> guaidianA;  // corner pairs (s.X, i), (e.X, i), flattened
    static inline std::vector<Point*> guaidianB;  // corner pairs (i, s.Y), (i, e.Y), flattened
};

}  // namespace pebblix
