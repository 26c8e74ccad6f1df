/*
 * Picks a slide from the level's cycle and pushes the tiles until the edge or another tile stops
 * them. Change turns the level into a table row and a shared counter into an entry of that row,
 * then one of four wrappers gives Slide its sort order and step. Slide reorders the caller's list
 * and rewrites the tiles' coordinates in place.
 */
#include "link/board/LLLookAction.h"

#include <algorithm>

#include "link/board/LLLBox.h"

namespace pebblix {

using A = LLLKAction;

// No row may be empty, because Change takes the counter modulo the row's length. Level 8 uses row
// 7, so an even count slides up and an odd one down.
const std::array<std::vector<LLLKAction>, LLLookAction::kRows> LLLookAction::Actions_ = {{
    {A::NONE},
    {A::DOWN},
    {A::RANDOMBOM},
    {A::NONE},
    {A::UP},
    {A::DOWN, A::LEFT, A::UP, A::RIGHT},
    {A::NONE},
    {A::UP, A::DOWN},
    {A::RANDOMBOM},
    {A::NONE},
    {A::RANDOMBOM},
    {A::LEFT},
    {A::NONE},
    {A::RIGHT},
    {A::RANDOMBOM},
    {A::UP, A::LEFT, A::DOWN, A::RIGHT},
}};

namespace {

int Compare(int a, int b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}
// The row outweighs the column as long as X stays below 1000: (3, 2) gives 2003 and sorts before
// (1, 3) with 3001.
int RowKey(const LLLBox& b) {
    return b.X + b.Y * 1000;
}
int ColumnKey(const LLLBox& b) {
    return b.Y + b.X * 1000;
}

}  // namespace

int LLLookAction::UpSelect(const LLLBox& A, const LLLBox& B) {
    return Compare(RowKey(A), RowKey(B));
}
int LLLookAction::DownSelect(const LLLBox& A, const LLLBox& B) {
    return Compare(RowKey(B), RowKey(A));
}
int LLLookAction::LeftSelect(const LLLBox& A, const LLLBox& B) {
    return Compare(ColumnKey(A), ColumnKey(B));
}
int LLLookAction::RightSelect(const LLLBox& A, const LLLBox& B) {
    return Compare(ColumnKey(B), ColumnKey(A));
}

bool LLLookAction::FindBox(const std::vector<LLLBox*>& Box_, int x, int y) {
    return std::any_of(Box_.begin(), Box_.end(), [&](const LLLBox* b) { return b->X == x && b->Y == y; });
}

std::vector<LLLKAction> LLLookAction::Directions(int lv) {
    // The second modulo lifts a negative remainder: level 0 gives -1, then 15, while level 17
    // wraps to row 0.
    const int row = ((lv - 1) % kRows + kRows) % kRows;
    std::vector<LLLKAction> out;
    for (LLLKAction a : Actions_[static_cast<size_t>(row)])
        if (a == A::UP || a == A::DOWN || a == A::LEFT || a == A::RIGHT) out.push_back(a);
    return out;
}

bool LLLookAction::Change(int Lv_, std::vector<LLLBox*>& Box_, int MaxWidth_, int MaxHeight_) {
    const int row = ((Lv_ - 1) % kRows + kRows) % kRows;  // level 0 or below cannot index past the table
    const std::vector<LLLKAction>& cycle = Actions_[static_cast<size_t>(row)];
    const LLLKAction action = cycle[static_cast<size_t>(n) % cycle.size()];
    n = (n + 1) % (1 << 30);  // wraps without breaking any cycle: every row length divides 2^30
    switch (action) {
        case A::DOWN:
            return OnDown(Box_, MaxWidth_, MaxHeight_);
        case A::UP:
            return OnUp(Box_, MaxWidth_, MaxHeight_);
        case A::LEFT:
            return OnLeft(Box_, MaxWidth_, MaxHeight_);
        case A::RIGHT:
            return OnRight(Box_, MaxWidth_, MaxHeight_);
        case A::NONE:
        case A::RANDOMBOM:
            break;
    }
    return false;
}

bool LLLookAction::OnDown(std::vector<LLLBox*>& Box_, int MaxWidth_, int MaxHeight_) {
    return Slide(Box_, MaxWidth_, MaxHeight_, &DownSelect, 0, 1);
}
bool LLLookAction::OnUp(std::vector<LLLBox*>& Box_, int MaxWidth_, int MaxHeight_) {
    return Slide(Box_, MaxWidth_, MaxHeight_, &UpSelect, 0, -1);
}
bool LLLookAction::OnLeft(std::vector<LLLBox*>& Box_, int MaxWidth_, int MaxHeight_) {
    return Slide(Box_, MaxWidth_, MaxHeight_, &LeftSelect, -1, 0);
}
bool LLLookAction::OnRight(std::vector<LLLBox*>& Box_, int MaxWidth_, int MaxHeight_) {
    return Slide(Box_, MaxWidth_, MaxHeight_, &RightSelect, 1, 0);
}

bool LLLookAction::Slide(std::vector<LLLBox*>& box, int width, int height,
                         int (*order)(const LLLBox&, const LLLBox&), int dx, int dy) {
    if (box.empty()) return false;
    std::sort(box.begin(), box.end(),
              [order](const LLLBox* a, const LLLBox* b) { return order(*a, *b) < 0; });
    // The same answers as FindBox on the list, without scanning it for every step.
    const auto inside = [&](int x, int y) { return x >= 1 && y >= 1 && x <= width && y <= height; };
    const auto cell = [&](int x, int y) { return static_cast<size_t>(y - 1) * width + (x - 1); };
    // Cells hold counts, not flags, so a cell shared by two tiles stays occupied when one of them
    // leaves.
    taken_.assign(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0), 0);
    for (const LLLBox* b : box)
        if (inside(b->X, b->Y)) ++taken_[cell(b->X, b->Y)];
    // The sort puts the tiles nearest the target edge first, so whatever lies ahead has already
    // settled. Sliding down on a board five high, tiles at rows 2 and 4 of one column end at 4 and
    // 5; the reverse order would stop the upper one at 3.
    for (LLLBox* b : box) {
        int x = b->X, y = b->Y;
        while (inside(x + dx, y + dy) && taken_[cell(x + dx, y + dy)] == 0) {
            x += dx;
            y += dy;
        }
        if (x == b->X && y == b->Y) continue;
        // A tile that started outside the board was never counted, so there is nothing to take
        // away.
        if (inside(b->X, b->Y)) --taken_[cell(b->X, b->Y)];
        ++taken_[cell(x, y)];
        b->X = x;
        b->Y = y;
    }
    return true;
}

}  // namespace pebblix
