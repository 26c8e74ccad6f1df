#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/PoolsMgr.h"
#include "link/board/LLLBox.h"
#include "link/board/LLLookAction.h"
#include "link/board/PoolExt.h"

namespace pebblix::test {
namespace {

using Cells = std::vector<std::pair<int, int>>;

class Tiles {
  public:
    explicit Tiles(const Cells& cells) {
        for (auto [x, y] : cells) box.push_back(PoolExt::GetLLLBox(9, static_cast<int>(box.size()), x, y));
    }
    ~Tiles() {
        for (LLLBox* b : box) PoolsMgr::Reset(b);
    }
    // Cells by tile identity (the picture numbers them), whatever the list order.
    Cells ByTile() const {
        Cells out(box.size());
        for (const LLLBox* b : box) out[static_cast<size_t>(b->ImgIndex_)] = {b->X, b->Y};
        return out;
    }
    std::vector<LLLBox*> box;
};

TEST(LinkSlide, LevelTwoPacksAColumnDownInOrder) {
    Tiles t({{2, 1}, {2, 3}, {2, 4}, {4, 8}});
    LLLookAction action;
    EXPECT_TRUE(action.Change(2, t.box, 5, 8));
    EXPECT_EQ(t.ByTile(), (Cells{{2, 6}, {2, 7}, {2, 8}, {4, 8}}));
    // The list is left in the slide's order: bottom row first, right to left.
    std::vector<int> keys;
    for (const LLLBox* b : t.box) keys.push_back(b->X + b->Y * 1000);
    EXPECT_TRUE(std::is_sorted(keys.rbegin(), keys.rend()));
}

TEST(LinkSlide, EachDirectionPilesTilesAgainstItsEdge) {
    struct Case {
        const char* what;
        int level;
        Cells before, after;
    };
    // Board 4 × 3. Levels: 5 up, 12 left, 14 right.
    const std::vector<Case> cases = {
        {"up", 5, {{1, 3}, {1, 2}, {3, 3}}, {{1, 2}, {1, 1}, {3, 1}}},
        {"left", 12, {{4, 1}, {2, 1}, {3, 2}, {4, 3}}, {{2, 1}, {1, 1}, {1, 2}, {1, 3}}},
        {"right", 14, {{1, 1}, {3, 1}, {2, 2}, {1, 3}}, {{3, 1}, {4, 1}, {4, 2}, {4, 3}}},
        {"already against the edge, nothing moves but the slide still counts",
         5,
         {{1, 1}, {2, 1}},
         {{1, 1}, {2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tiles t(c.before);
        LLLookAction action;
        EXPECT_TRUE(action.Change(c.level, t.box, 4, 3));
        EXPECT_EQ(t.ByTile(), c.after);
    }
}

TEST(LinkSlide, LevelsWithoutASlideNeverMoveATile) {
    for (int level : {1, 3, 4, 7, 9, 10, 11, 13, 15, 17, 19}) {
        SCOPED_TRACE(level);
        Tiles t({{1, 1}, {3, 2}});
        LLLookAction action;
        EXPECT_FALSE(action.Change(level, t.box, 5, 5));
        EXPECT_EQ(t.ByTile(), (Cells{{1, 1}, {3, 2}}));
        EXPECT_EQ(action.n, 1);  // the counter runs on every level
    }
}

TEST(LinkSlide, TheSharedCounterPicksTheDirectionOfAMultiDirectionLevel) {
    // Level 8 alternates up and down; which one comes first depends on the counter left by earlier
    // levels.
    for (int start : {0, 1}) {
        SCOPED_TRACE(start);
        LLLookAction action;
        action.n = start;
        Tiles t({{1, 2}});
        std::vector<int> rows;
        for (int match = 0; match < 3; ++match) {
            EXPECT_TRUE(action.Change(8, t.box, 3, 3));
            rows.push_back(t.box[0]->Y);
        }
        EXPECT_EQ(rows, start == 0 ? (std::vector<int>{1, 3, 1}) : (std::vector<int>{3, 1, 3}));
    }
    // Level 6 runs down, left, up, right; level 17 wraps to the first row of the table.
    LLLookAction action;
    Tiles t({{2, 2}});
    Cells seen;
    for (int match = 0; match < 4; ++match) {
        action.Change(6, t.box, 3, 3);
        seen.emplace_back(t.box[0]->X, t.box[0]->Y);
    }
    EXPECT_EQ(seen, (Cells{{2, 3}, {1, 3}, {1, 1}, {3, 1}}));
    EXPECT_FALSE(action.Change(17, t.box, 3, 3));
}

TEST(LinkSlide, AnEmptyBoardSlidesNothing) {
    std::vector<LLLBox*> none;
    LLLookAction action;
    EXPECT_FALSE(action.Change(2, none, 5, 5));
    EXPECT_EQ(action.n, 1);
}

TEST(LinkSlide, SlidesFillCellsTheOutlineLeftEmptyAndKeepTilesApart) {
    // A full column slid down over holes: no two tiles ever share a cell, none leaves the board.
    Tiles t({{1, 1}, {1, 2}, {2, 1}, {3, 3}, {3, 1}, {2, 4}});
    LLLookAction action;
    for (int level : {2, 12, 5, 14, 6, 6, 6, 6}) {
        action.Change(level, t.box, 3, 4);
        std::set<std::pair<int, int>> cells;
        for (const LLLBox* b : t.box) {
            EXPECT_TRUE(cells.emplace(b->X, b->Y).second);
            EXPECT_TRUE(b->X >= 1 && b->X <= 3 && b->Y >= 1 && b->Y <= 4);
        }
    }
    EXPECT_TRUE(LLLookAction::FindBox(t.box, t.box[0]->X, t.box[0]->Y));
    EXPECT_FALSE(LLLookAction::FindBox(t.box, 0, 0));
}

}  // namespace
}  // namespace pebblix::test
