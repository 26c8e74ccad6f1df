#pragma once
#include <array>
#include <vector>

namespace pebblix {

class LLLBox;

enum class LLLKAction : int { NONE = 0, RANDOMBOM = 1, DOWN = 2, UP = 3, LEFT = 4, RIGHT = 5 };

// Slides the board after a match, in a direction that depends on the level. Tiles move inside the
// board only, each within its own column (vertical slides) or row (horizontal slides).
class LLLookAction {
  public:
    static constexpr int kRows = 16;

    // Performs this level's slide. True when a slide ran on a non-empty board, even if nothing could
    // move. Every call advances the shared counter `n`, whatever the level.
    bool Change(int Lv_, std::vector<LLLBox*>& Box_, int MaxWidth_, int MaxHeight_);
    // The slides of a level's cycle in order (UP, DOWN, LEFT, RIGHT only); empty when it never slides.
    static std::vector<LLLKAction> Directions(int lv);

    // One slide each; the list is left sorted in the slide's order.
    bool OnDown(std::vector<LLLBox*>& Box_, int MaxWidth_, int MaxHeight_);
    bool OnUp(std::vector<LLLBox*>& Box_, int MaxWidth_, int MaxHeight_);
    bool OnLeft(std::vector<LLLBox*>& Box_, int MaxWidth_, int MaxHeight_);
    bool OnRight(std::vector<LLLBox*>& Box_, int MaxWidth_, int MaxHeight_);

    static bool FindBox(const std::vector<LLLBox*>& Box_, int x, int y);

    // Orderings: negative when A comes first.
    static int LeftSelect(const LLLBox& A, const LLLBox& B);   // left column first, top to bottom
    static int RightSelect(const LLLBox& A, const LLLBox& B);  // right column first, bottom to top
    static int DownSelect(const LLLBox& A, const LLLBox& B);   // bottom row first, right to left
    static int UpSelect(const LLLBox& A, const LLLBox& B);     // top row first, left to right

    // The direction cycle of level L is row (L - 1) mod 16.
    static const std::array<std::vector<LLLKAction>, kRows> Actions_;

    int n = 0;  // shift decisions so far, across levels

  private:
    bool Slide(std::vector<LLLBox*>& box, int width, int height, int (*order)(const LLLBox&, const LLLBox&),
               int dx, int dy);
    std::vector<unsigned char> taken_;  // occupancy of the board's cells during a slide
};

}  // namespace pebblix
