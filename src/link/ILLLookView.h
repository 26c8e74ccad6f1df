#pragma once
#include <vector>

namespace pebblix {

class LLLBox;
class LLLookLogic;

// What the board logic asks of the game window. The logic runs without one (tests, tools,
// benchmarks); the window implements this.
//
// Tiles come from the pool. Once a board has been drawn, the window owns the release of the tiles
// it shows: a redraw without `refash` gives the tiles of its old buttons back to the pool, a redraw
// with `refash` draws the same tiles again and keeps them. Without a window the logic releases the
// tiles of a board it replaces.
class ILLLookView {
  public:
    virtual ~ILLLookView() = default;

    // Remove every tile button and draw `box` afresh on a board of maxWidth × maxHeight cells.
    virtual void RestartDraw(const std::vector<LLLBox*>& box, LLLookLogic& logic, int maxWidth, int maxHeight,
                             bool refash) = 0;
    // After a slide: with `b` move each tile's button to its new cell, then look for a remaining move.
    virtual void MoveXY(const std::vector<LLLBox*>& box, bool b) = 0;
    // A board is ready: title, star bar.
    virtual void BeginGame() = 0;
    // The per-frame refresh of clock and bombs; true when a bomb went off.
    virtual bool UpdateBar(int curTime, int allTime) = 0;
};

}  // namespace pebblix
