#pragma once
#include <cstdint>
#include <vector>

#include "link/board/IAstarBox.h"
#include "link/board/Point.h"
#include "link/board/PointGrid.h"

namespace pebblix {

// Path searches of one board: the link rule (CardSearch) and an unrestricted shortest route through
// free cells, which only shows a player the route a pair would need. The grid is reused while the
// board keeps its size.
class AStarCom {
  public:
    // `boxs`: every tile of the board, the two being joined included; `width`, `height`: the board
    // without its ring. With `isAstar` false the link rule runs and `points` runs from A to B; with
    // true the unrestricted search runs and `points` runs from B back to A. `points` is the caller's
    // own copy. False (and `points` empty) when there is no path or a tile lies off the grid.
    bool FindPath(const std::vector<IAstarBox*>& boxs, const IAstarBox* boxA, const IAstarBox* boxB,
                  int width, int height, std::vector<Point>& points, bool isAstar);

    void Init(int width, int height);
    void SetObstacle(const std::vector<IAstarBox*>& boxs, const IAstarBox* boxA, const IAstarBox* boxB);
    // False when either tile lies outside the grid.
    bool SetStartAndEnd(const IAstarBox* boxA, const IAstarBox* boxB);
    // The unrestricted search from `start` toward `end`; ShowPath tells whether it got there.
    void FindPath();
    bool ShowPath();

    // Many rule searches on one board, as in the "any pair linkable" test: PrepareBoard marks every
    // tile once, RuleSearch then answers for two of those tiles exactly as FindPath(boxs, A, B, …,
    // false) would.
    void PrepareBoard(const std::vector<IAstarBox*>& boxs, int width, int height);
    bool RuleSearch(const IAstarBox* boxA, const IAstarBox* boxB, std::vector<Point>& points);

    PointGrid map;
    Point* start = nullptr;
    Point* end = nullptr;
    int Height_ = 0;               // grid rows, ring included
    int Width_ = 0;                // grid columns, ring included
    std::vector<Point*> BoxList_;  // the unrestricted search's route, end first

  private:
    bool OnGrid(const IAstarBox* b) const;

    std::vector<Point*> open_;
    std::vector<uint16_t> tilesAt_;  // tiles per cell of the prepared board
};

}  // namespace pebblix
