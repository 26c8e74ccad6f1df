#pragma once

namespace pebblix {

// One cell of the link grid. The costs belong to the unrestricted search; every search assigns them
// before it reads them, so Reset leaves them alone.
class Point {
  public:
    Point() = default;
    Point(int x, int y) : X(x), Y(y) {}

    int X = 0;
    int Y = 0;
    int F = 0;                // G + H
    int G = 0;                // steps from the start
    int H = 0;                // Manhattan distance to the end
    bool isObstacle = false;  // holds a tile other than the two being joined

    Point* parent() const { return parent_; }
    void Setparent(Point* p) { parent_ = p; }

    bool CanMove() const { return !isObstacle; }
    void Reset() {
        isObstacle = false;
        parent_ = nullptr;
    }
    void SetParent(Point* p, int g) {
        parent_ = p;
        G = g;
        F = g + H;
    }

  private:
    Point* parent_ = nullptr;
};

}  // namespace pebblix
