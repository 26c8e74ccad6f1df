/*
 * Checks the search that joins two tiles, first on hand-drawn boards with known paths, then on
 * random boards against an independent breadth-first search. A text board becomes owned Cell
 * objects plus the raw pointer list that AStarCom::FindPath takes, which includes the pair itself.
 * The last argument of FindPath picks the search: false keeps to two turns and returns the path
 * from A to B, true drops that limit and returns the route from B to A. The closing test calls the
 * CardSearch walks directly on a PointGrid.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/random.h"
#include "link/board/AStarCom.h"
#include "link/board/CardSearch.h"
#include "link_test_util.h"

namespace pebblix::test {
namespace {

using Path = std::vector<std::pair<int, int>>;

// Only X and Y are kept, so whatever else a Point carries plays no part in a comparison.
Path Cells(const std::vector<Point>& points) {
    Path p;
    for (const Point& q : points) p.emplace_back(q.X, q.Y);
    return p;
}

// A board drawn as text, '.' free, any letter a tile; 'A' and 'B' are the pair to join.
struct Board {
    // Tile coordinates start at 1, which leaves column 0, row 0, column width + 1 and row height +
    // 1 as the free ring around the board. In {".....", ".AB..", "....."} the 'A' at text column
    // 1, row 1 becomes Cell(2, 2).
    explicit Board(std::vector<std::string> rows) : rows(std::move(rows)) {
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) {
                // The parameter shadows the member and has already been moved from, so the text
                // must be read through this->rows.
                const char c = this->rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
                if (c == '.') continue;
                cells.push_back(std::make_unique<Cell>(x + 1, y + 1));
                if (c == 'A') a = cells.back().get();
                if (c == 'B') b = cells.back().get();
            }
        // The Cells live on the heap, so these raw pointers, like a and b, stay valid while the
        // cells vector grows. They last as long as the Board does.
        for (auto& c : cells) boxs.push_back(c.get());
    }
    // Takes the first row as the measure: a board needs at least one row, and the other rows must
    // not be shorter, since the constructor indexes them up to this width.
    int width() const { return static_cast<int>(rows[0].size()); }
    int height() const { return static_cast<int>(rows.size()); }

    std::vector<std::string> rows;
    std::vector<std::unique_ptr<Cell>> cells;
    std::vector<IAstarBox*> boxs;
    Cell* a = nullptr;
    Cell* b = nullptr;
};

struct RuleCase {
    const char* what;
    std::vector<std::string> rows;
    Path expected;  // empty: no link
};

TEST(LinkSearch, RuleSearchPicksThePathTheRuleNames) {
    const std::vector<RuleCase> cases = {
        {"neighbours join with the two cells", {".....", ".AB..", "....."}, {{2, 2}, {3, 2}}},
        {"a straight line wins over a bend",
         {".....", "A...B", "....."},
         {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        {"of the one-turn corners, (A.X, B.Y) is tried first",
         {"A....", ".....", "....B"},
         {{1, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        {"the other corner when the first is taken",
         {"A....", ".....", "x...B"},
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {5, 2}, {5, 3}}},
        {"the two-turn path with the fewest cells, not the first one found",
         {"..x..", ".AxB.", ".....", "....."},
         {{2, 2}, {2, 3}, {3, 3}, {4, 3}, {4, 2}}},
        {"equal two-turn paths go column-row-column, topmost row first",
         {"......", ".A..x.", "......", "......", ".x..B.", "......"},
         {{2, 2}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {5, 4}, {5, 5}}},
        {"same column with a tile between: the U on the left column wins the tie",
         {".....", "..A..", "..x..", "..B..", "....."},
         {{3, 2}, {2, 2}, {2, 3}, {2, 4}, {3, 4}}},
        {"the ring above the top row carries a path",
         {"AxxxB", "xxxxx", "xxxxx"},
         {{1, 1}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {5, 1}}},
        {"the ring beside the left column carries a path",
         {"Axx", "xxx", "Bxx"},
         {{1, 1}, {0, 1}, {0, 2}, {0, 3}, {1, 3}}},
        {"a diagonal pair boxed in by a 2x2 block needs three turns: refused",
         {"......", "..xA..", "..Bx..", "......"},
         {}},
        {"a tile walled in has no link", {"xxx", "xAx", "xxx", "..B"}, {}},
    };
    // One search object runs through boards of different sizes, so anything left over from an
    // earlier board would show up as a wrong path in a later case.
    AStarCom search;
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        Board board(c.rows);
        std::vector<Point> points;
        const bool found =
            search.FindPath(board.boxs, board.a, board.b, board.width(), board.height(), points, false);
        EXPECT_EQ(found, !c.expected.empty());
        // A refused pair must also leave points empty, because the expected path is empty then.
        EXPECT_EQ(Cells(points), c.expected) << Describe(points);
    }
}

TEST(LinkSearch, UnrestrictedSearchRoutesWhatTheRuleRefuses) {
    // The third tutorial board: the pair at (4, 4) and (3, 5) is boxed in by the other two tiles.
    Board board({".......", ".......", ".......", "..xA...", "..Bx...", ".......", "......."});
    AStarCom search;
    std::vector<Point> points;
    ASSERT_FALSE(search.FindPath(board.boxs, board.a, board.b, 7, 7, points, false));
    ASSERT_TRUE(search.FindPath(board.boxs, board.a, board.b, 7, 7, points, true));
    // From B back to A. Among equal F the earliest opened point is expanded first; the route leaves
    // A upward (left is taken, up is opened before right and down) and comes round the left side.
    EXPECT_EQ(Cells(points), (Path{{3, 5}, {2, 5}, {2, 4}, {2, 3}, {3, 3}, {4, 3}, {4, 4}}))
        << Describe(points);
    // The bends are at (2, 5), (2, 3) and (4, 3), one more than the rule search accepts.
    EXPECT_EQ(Turns(points), 3);

    Board walled({"xxx", "xAx", "xxx", "..B"});
    // A at (2, 2) has a tile on all four sides, so no number of turns helps. points still holds
    // the route found above, and the failed search has to empty it.
    EXPECT_FALSE(search.FindPath(walled.boxs, walled.a, walled.b, 3, 4, points, true));
    EXPECT_TRUE(points.empty());
}

TEST(LinkSearch, TilesOffTheGridAreRefusedNotRead) {
    // A 3 x 3 board with its ring spans 0 to 4 on both axes, so b and c lie outside it. c is not
    // part of a searched pair, yet it sits in the list for each search, including the last one,
    // which must still succeed.
    Cell a(1, 1), b(9, 9), c(-3, 2);
    std::vector<IAstarBox*> boxs{&a, &b, &c};
    AStarCom search;
    std::vector<Point> points;
    EXPECT_FALSE(search.FindPath(boxs, &a, &b, 3, 3, points, false));
    EXPECT_FALSE(search.FindPath(boxs, &a, &b, 3, 3, points, true));
    Cell d(3, 3);
    boxs.push_back(&d);
    EXPECT_TRUE(search.FindPath(boxs, &a, &d, 3, 3, points, false));
}

// Checks one returned rule path against the board: from A to B, neighbours, free cells in between,
// no cell twice, at most two turns.
void ExpectSoundRulePath(const std::vector<Point>& path, const std::vector<std::vector<bool>>& blocked,
                         int ax, int ay, int bx, int by) {
    // A fatal assertion leaves just this helper, before front() and back() could touch an empty
    // path; the calling test carries on.
    ASSERT_GE(path.size(), 2u);
    EXPECT_EQ(path.front().X, ax);
    EXPECT_EQ(path.front().Y, ay);
    EXPECT_EQ(path.back().X, bx);
    EXPECT_EQ(path.back().Y, by);
    std::set<std::pair<int, int>> seen;
    for (size_t i = 0; i < path.size(); ++i) {
        EXPECT_TRUE(seen.emplace(path[i].X, path[i].Y).second) << "cell twice in " << Describe(path);
        if (i > 0) {
            EXPECT_EQ(std::abs(path[i].X - path[i - 1].X) + std::abs(path[i].Y - path[i - 1].Y), 1);
        }
        if (i > 0 && i + 1 < path.size()) {
            EXPECT_FALSE(blocked[path[i].X][path[i].Y]);
        }
    }
    EXPECT_LE(Turns(path), 2) << Describe(path);
}

TEST(LinkSearch, RuleSearchAgreesWithBreadthFirstSearchOnRandomBoards) {
    // The fixed seed repeats the same boards on each run, so the board number in the trace is
    // enough to find a failing one again.
    engine::Random rng(2024);
    AStarCom search;
    std::vector<Point> points;
    int linked = 0, refused = 0, routed = 0;
    for (int board = 0; board < 3000; ++board) {
        const int w = rng.Range(1, 10), h = rng.Range(1, 14);
        const int density = rng.Range(10, 95);  // percent of cells holding a tile
        std::vector<std::unique_ptr<Cell>> cells;
        std::vector<IAstarBox*> boxs;
        for (int y = 1; y <= h; ++y)
            for (int x = 1; x <= w; ++x)
                if (rng.Range(0, 100) < density) {
                    cells.push_back(std::make_unique<Cell>(x, y));
                    boxs.push_back(cells.back().get());
                }
        if (boxs.size() < 2) continue;
        for (int pair = 0; pair < 12; ++pair) {
            const size_t i = static_cast<size_t>(rng.Range(0, static_cast<int>(boxs.size())));
            // Draws from one value fewer and then steps over i, which gives two different tiles
            // without a retry. With 5 tiles and i = 2, the draws 0, 1, 2, 3 become 0, 1, 3, 4.
            // This relies on the upper bound of Range being excluded.
            size_t j = static_cast<size_t>(rng.Range(0, static_cast<int>(boxs.size()) - 1));
            if (j >= i) ++j;
            const Cell& a = *cells[i];
            const Cell& b = *cells[j];
            // Indexed [x][y] with the ring included, as ReferenceLinks expects. The ring stays
            // false and can be crossed, and the pair's own cells are left unmarked.
            std::vector<std::vector<bool>> blocked(static_cast<size_t>(w + 2),
                                                   std::vector<bool>(h + 2, false));
            for (const auto& c : cells)
                if (c.get() != &a && c.get() != &b) blocked[c->x][c->y] = true;

            SCOPED_TRACE("board " + std::to_string(board) + " " + std::to_string(w) + "x" +
                         std::to_string(h));
            const bool expected = ReferenceLinks(blocked, w, h, a.x, a.y, b.x, b.y, 2);
            const bool found = search.FindPath(boxs, &a, &b, w, h, points, false);
            ASSERT_EQ(found, expected) << "(" << a.x << "," << a.y << ")-(" << b.x << "," << b.y << ")";
            if (found) {
                ++linked;
                ExpectSoundRulePath(points, blocked, a.x, a.y, b.x, b.y);
            } else {
                ++refused;
            }

            const bool reachable = ReferenceLinks(blocked, w, h, a.x, a.y, b.x, b.y, -1);
            ASSERT_EQ(search.FindPath(boxs, &a, &b, w, h, points, true), reachable);
            if (reachable) {
                ++routed;
                ASSERT_GE(points.size(), 2u);
                EXPECT_EQ(points.front().X, b.x);
                EXPECT_EQ(points.back().X, a.x);
                for (size_t k = 1; k < points.size(); ++k) {
                    EXPECT_EQ(
                        std::abs(points[k].X - points[k - 1].X) + std::abs(points[k].Y - points[k - 1].Y), 1);
                    if (k + 1 < points.size()) {
                        EXPECT_FALSE(blocked[points[k].X][points[k].Y]);
                    }
                }
            }

            // The prepared form used by the playable-board test answers alike.
            search.PrepareBoard(boxs, w, h);
            std::vector<Point> prepared;
            ASSERT_EQ(search.RuleSearch(&a, &b, prepared), expected);
            if (expected) {
                // points holds the unrestricted route by now, so the rule path is searched again
                // before the two are compared.
                search.FindPath(boxs, &a, &b, w, h, points, false);
                EXPECT_EQ(Cells(prepared), Cells(points));
            }
        }
    }
    // The boards must exercise both answers in earnest.
    EXPECT_GT(linked, 5000);
    EXPECT_GT(refused, 5000);
    // A pair linked within two turns is also reachable without a limit, so routed cannot be below
    // linked. Being strictly greater proves that some pairs needed more than two turns.
    EXPECT_GT(routed, linked);
}

TEST(LinkSearch, StraightWalksAppendEachCellOnce) {
    PointGrid grid;
    grid.Prepare(5, 5);
    // Holds pointers into grid, not copies, so the points are copied out below before their cells
    // are compared.
    std::vector<Point*> paths;
    ASSERT_TRUE(CardSearch::LinkY(grid, &grid.At(2, 4), &grid.At(2, 1), paths));
    // The second walk starts on the corner (2, 1) where the first one ended, and the joined list
    // must still hold that corner once.
    ASSERT_TRUE(CardSearch::LinkX(grid, &grid.At(2, 1), &grid.At(4, 1), paths));
    std::vector<Point> copy;
    for (Point* p : paths) copy.push_back(*p);
    EXPECT_EQ(Cells(copy), (Path{{2, 4}, {2, 3}, {2, 2}, {2, 1}, {3, 1}, {4, 1}}));
    // The end of a walk is not tested; every cell before it is.
    grid.At(4, 1).isObstacle = true;
    paths.clear();
    EXPECT_TRUE(CardSearch::LinkX(grid, &grid.At(2, 1), &grid.At(4, 1), paths));
    // Walked the other way, the obstacle is the starting cell, which does count.
    EXPECT_FALSE(CardSearch::LinkX(grid, &grid.At(4, 1), &grid.At(2, 1), paths));
    // A walk that is not along one line is refused instead of running off.
    EXPECT_FALSE(CardSearch::LinkX(grid, &grid.At(0, 0), &grid.At(3, 3), paths));
}

}  // namespace
}  // namespace pebblix::test
