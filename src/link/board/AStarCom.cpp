/*
 * Lays a board's tiles out as obstacles on a grid with room for a one-cell ring, then looks for a
 * route between two of them, by the link rule or by a best-first search that may turn at will.
 * Init sizes the grid and must run before obstacles or ends are set, since both are written into
 * map. start, end and the route lists point at cells of map, so results are copied out for the
 * caller. For many pairs on one board, PrepareBoard fills the grid once and RuleSearch only lifts
 * and restores the two ends.
 */
#include "link/board/AStarCom.h"

#include <cstdlib>

#include "link/board/CardSearch.h"

namespace pebblix {

namespace {

constexpr uint8_t kOpen = 1;
constexpr uint8_t kClosed = 2;
constexpr size_t kMaxRoute = 999;

void CopyOut(const std::vector<Point*>& from, std::vector<Point>& to) {
    to.clear();
    for (const Point* p : from) to.push_back(*p);
}

}  // namespace

bool AStarCom::OnGrid(const IAstarBox* b) const {
    return b && map.Inside(b->GridX(), b->GridY());
}

void AStarCom::Init(int width, int height) {
    // A width of 8 gives columns 0 to 9: tiles at 1 to 8 leave 0 and 9 as the ring. Negative sizes
    // count as 0.
    Width_ = (width < 0 ? 0 : width) + 2;
    Height_ = (height < 0 ? 0 : height) + 2;
    map.Prepare(Width_, Height_);
    start = end = nullptr;
}

void AStarCom::SetObstacle(const std::vector<IAstarBox*>& boxs, const IAstarBox* boxA,
                           const IAstarBox* boxB) {
    for (const IAstarBox* b : boxs) {
        // The two ends are skipped by pointer, not by cell, so a third tile on the same cell still
        // blocks it.
        if (b == boxA || b == boxB || !OnGrid(b)) continue;
        map.At(b->GridX(), b->GridY()).isObstacle = true;
    }
}

bool AStarCom::SetStartAndEnd(const IAstarBox* boxA, const IAstarBox* boxB) {
    if (!OnGrid(boxA) || !OnGrid(boxB)) {
        start = end = nullptr;
        return false;
    }
    start = &map.At(boxA->GridX(), boxA->GridY());
    end = &map.At(boxB->GridX(), boxB->GridY());
    return true;
}

bool AStarCom::FindPath(const std::vector<IAstarBox*>& boxs, const IAstarBox* boxA, const IAstarBox* boxB,
                        int width, int height, std::vector<Point>& points, bool isAstar) {
    points.clear();
    Init(width, height);
    SetObstacle(boxs, boxA, boxB);
    if (!SetStartAndEnd(boxA, boxB)) return false;
    if (!isAstar) {
        CopyOut(CardSearch::MulSearch(map, start, end, Width_, Height_), points);
        return !points.empty();
    }
    FindPath();
    if (!ShowPath()) return false;
    CopyOut(BoxList_, points);
    return true;
}

void AStarCom::FindPath() {
    map.ClearStates();
    open_.clear();
    if (!start || !end) return;
    start->G = 0;
    // With four-way steps of cost 1 this never overestimates: from (1,1) to (4,3) H is 3 + 2 = 5.
    start->H = std::abs(end->X - start->X) + std::abs(end->Y - start->Y);
    start->F = start->H;
    open_.push_back(start);
    map.State(*start) = kOpen;
    static constexpr int kDx[4] = {-1, 0, 1, 0};
    static constexpr int kDy[4] = {0, -1, 0, 1};
    while (!open_.empty()) {
        size_t best = 0;
        for (size_t i = 1; i < open_.size(); ++i)
            if (open_[i]->F < open_[best]->F) best = i;
        Point* cur = open_[best];
        open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(best));
        map.State(*cur) = kClosed;
        for (int d = 0; d < 4; ++d) {
            const int x = cur->X + kDx[d], y = cur->Y + kDy[d];
            if (!map.Inside(x, y)) continue;
            Point* nb = &map.At(x, y);
            uint8_t& state = map.State(*nb);
            if (!nb->CanMove() || state == kClosed) continue;
            if (state == kOpen) {
                if (cur->G + 1 < nb->G) nb->SetParent(cur, cur->G + 1);
            } else {
                nb->Setparent(cur);
                nb->G = cur->G + 1;
                nb->H = std::abs(end->X - nb->X) + std::abs(end->Y - nb->Y);
                nb->F = nb->G + nb->H;
                open_.push_back(nb);
                state = kOpen;
            }
        }
        // Opening end is enough: the cell that reaches it has H 1, so its F equals the G that end
        // gets, and no open cell had a lower F.
        if (map.State(*end) == kOpen) break;
    }
}

bool AStarCom::ShowPath() {
    BoxList_.clear();
    if (!start || !end) return false;
    BoxList_.push_back(end);
    for (Point* p = end->parent(); p != start; p = p->parent()) {
        // A null parent means the chain does not lead back to start. The cap ends an overlong
        // chain, so a route holds at most 1000 cells, start included.
        if (!p || BoxList_.size() >= kMaxRoute) {
            BoxList_.clear();
            return false;
        }
        BoxList_.push_back(p);
    }
    BoxList_.push_back(start);
    return true;
}

void AStarCom::PrepareBoard(const std::vector<IAstarBox*>& boxs, int width, int height) {
    Init(width, height);
    tilesAt_.assign(static_cast<size_t>(Width_) * Height_, 0);
    for (const IAstarBox* b : boxs) {
        if (!OnGrid(b)) continue;
        Point& p = map.At(b->GridX(), b->GridY());
        ++tilesAt_[map.IndexOf(p)];
        p.isObstacle = true;
    }
}

bool AStarCom::RuleSearch(const IAstarBox* boxA, const IAstarBox* boxB, std::vector<Point>& points) {
    points.clear();
    if (!SetStartAndEnd(boxA, boxB)) return false;
    // The two tiles' own cells are free unless another tile shares them.
    const size_t ia = map.IndexOf(*start), ib = map.IndexOf(*end);
    // Two tiles on the first end's cell give 2 - 1 = 1, still blocked; both ends on one cell give
    // 2 - 1 - 1 = 0, free. The same tile passed twice is taken off once.
    const auto others = [&](size_t cell) {
        return tilesAt_[cell] - (cell == ia ? 1 : 0) - (cell == ib && boxB != boxA ? 1 : 0);
    };
    start->isObstacle = others(ia) > 0;
    end->isObstacle = others(ib) > 0;
    const bool found = !CardSearch::MulSearch(map, start, end, Width_, Height_).empty();
    if (found) CopyOut(CardSearch::paths, points);
    // Back to what PrepareBoard set, so the next pair sees the whole board again.
    start->isObstacle = tilesAt_[ia] > 0;
    end->isObstacle = tilesAt_[ib] > 0;
    return found;
}

}  // namespace pebblix
