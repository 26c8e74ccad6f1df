#pragma once
#include <vector>

namespace pebblix {

class LLLBox;

// The three tutorial boards of the first run: a straight link, a link with two turns, and a pair
// boxed in so that it would need three turns.
class LLKGuideMgr {
  public:
    // The board for `Step_` (0, 1 or 2) as pooled tiles, then the step advances. Empty when
    // `isGuide` is false (the step stays) or once the three boards are done.
    std::vector<LLLBox*>& GetGuilde(bool isGuide, int& Step_);

    std::vector<LLLBox*> Data_;  // refilled for every board; the tiles go to the board
};

}  // namespace pebblix
