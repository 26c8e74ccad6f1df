#include "link/board/CardSearch.h"

#include <cstdlib>

namespace pebblix {

namespace {

// Cells of a column-row-column (or row-column-row) path through the corner line `i`, exact when the
// two ends lie on different columns (rows), where the three segments meet only at the corners.
int BentLength(int sAlong, int eAlong, int across, int i) {
    return std::abs(sAlong - i) + std::abs(across) + std::abs(i - eAlong) + 1;
}

// One straight walk from `startPoint` towards `endPoint` in steps of (dx, dy): every cell before the
// end must be free, the end itself is not tested.
bool Walk(PointGrid& sourceArray, Point* startPoint, Point* endPoint, int dx, int dy,
          std::vector<Point*>& paths) {
    int x = startPoint->X;
    int y = startPoint->Y;
    while (x != endPoint->X || y != endPoint->Y) {
        Point* p = &sourceArray.At(x, y);
        if (!p->CanMove()) return false;
        sourceArray.AppendOnce(paths, p);
        x += dx;
        y += dy;
    }
    sourceArray.AppendOnce(paths, endPoint);
    return true;
}

}  // namespace

bool CardSearch::LinkY(PointGrid& sourceArray, Point* startPoint, Point* endPoint,
                       std::vector<Point*>& paths) {
    if (startPoint->X != endPoint->X) return false;
    return Walk(sourceArray, startPoint, endPoint, 0, endPoint->Y > startPoint->Y ? 1 : -1, paths);
}

bool CardSearch::LinkX(PointGrid& sourceArray, Point* startPoint, Point* endPoint,
                       std::vector<Point*>& paths) {
    if (startPoint->Y != endPoint->Y) return false;
    return Walk(sourceArray, startPoint, endPoint, endPoint->X > startPoint->X ? 1 : -1, 0, paths);
}

bool CardSearch::NoGuaiDian(PointGrid& sourceArray, Point* startPoint, Point* endPoint,
                            std::vector<Point*>& paths) {
    if (startPoint->X == endPoint->X) return LinkY(sourceArray, startPoint, endPoint, paths);
    if (startPoint->Y == endPoint->Y) return LinkX(sourceArray, startPoint, endPoint, paths);
    return false;
}

bool CardSearch::OneGuaiDian(PointGrid& sourceArray, Point* startPoint, Point* endPoint,
                             std::vector<Point*>& paths) {
    paths.clear();
    if (startPoint->X == endPoint->X || startPoint->Y == endPoint->Y) return false;
    Point* corner = &sourceArray.At(startPoint->X, endPoint->Y);
    if (LinkY(sourceArray, startPoint, corner, paths) && LinkX(sourceArray, corner, endPoint, paths))
        return true;
    paths.clear();
    corner = &sourceArray.At(endPoint->X, startPoint->Y);
    if (LinkX(sourceArray, startPoint, corner, paths) && LinkY(sourceArray, corner, endPoint, paths))
        return true;
    paths.clear();
    return false;
}

bool CardSearch::TwoGuaiDian(PointGrid& sourceArray, Point* startPoint, Point* endPoint,
                             std::vector<Point*>& paths, int width, int height) {
    otherpath.clear();
    paths.clear();
    guaidianA.clear();
    guaidianB.clear();
    if (width > sourceArray.Width()) width = sourceArray.Width();
    if (height > sourceArray.Height()) height = sourceArray.Height();
    const Point s = *startPoint;
    const Point e = *endPoint;

    for (int i = 0; i < height; ++i) {
        Point* c1 = &sourceArray.At(s.X, i);
        Point* c2 = &sourceArray.At(e.X, i);
        if (c1->CanMove() && c2->CanMove()) {
            guaidianA.push_back(c1);
            guaidianA.push_back(c2);
        }
    }
    for (int i = 0; i < width; ++i) {
        Point* c1 = &sourceArray.At(i, s.Y);
        Point* c2 = &sourceArray.At(i, e.Y);
        if (c1->CanMove() && c2->CanMove()) {
            guaidianB.push_back(c1);
            guaidianB.push_back(c2);
        }
    }

    // A candidate replaces the best only when strictly shorter, so one whose exact length cannot
    // beat the best is not walked at all; that changes nothing but the time taken.
    const auto cannotImprove = [&](bool exact, int length) {
        return exact && !otherpath.empty() && static_cast<int>(otherpath.size()) <= length;
    };
    const auto offer = [&]() {
        if (otherpath.empty() || otherpath.size() > paths.size()) otherpath = paths;
    };

    // Column-row-column through the corners of guaidianA, row-column-row through those of guaidianB.
    using Walker = bool (*)(PointGrid&, Point*, Point*, std::vector<Point*>&);
    const auto tryBends = [&](const std::vector<Point*>& corners, Walker along, Walker across, bool exact,
                              auto lengthThrough) {
        for (size_t k = 0; k < corners.size(); k += 2) {
            Point* c1 = corners[k];
            Point* c2 = corners[k + 1];
            if (cannotImprove(exact, lengthThrough(*c1))) continue;
            paths.clear();
            if (along(sourceArray, startPoint, c1, paths) && across(sourceArray, c1, c2, paths) &&
                along(sourceArray, c2, endPoint, paths))
                offer();
        }
    };
    tryBends(guaidianA, &LinkY, &LinkX, s.X != e.X,
             [&](const Point& c) { return BentLength(s.Y, e.Y, s.X - e.X, c.Y); });
    tryBends(guaidianB, &LinkX, &LinkY, s.Y != e.Y,
             [&](const Point& c) { return BentLength(s.X, e.X, s.Y - e.Y, c.X); });
    paths = otherpath;
    sourceArray.ForgetList();
    return !paths.empty();
}

const std::vector<Point*>& CardSearch::MulSearch(PointGrid& sourceArray, Point* startPoint, Point* endPoint,
                                                 int width, int height) {
    paths.clear();
    if (NoGuaiDian(sourceArray, startPoint, endPoint, paths)) return paths;
    if (OneGuaiDian(sourceArray, startPoint, endPoint, paths)) return paths;
    TwoGuaiDian(sourceArray, startPoint, endPoint, paths, width, height);
    return paths;
}

}  // namespace pebblix
