#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "core/PoolsMgr.h"
#include "link/board/LLLBox.h"
#include "link/board/Point.h"

namespace pebblix {

class LLLookLogic;

// The four paid props of a link level.
enum class LLKProp : uint8_t { Refash = 0, Bom = 1, Tip = 2, ChangeImg = 3 };

// What the board logic asks of the game window. The logic runs without one (tests, tools,
// benchmarks); the window implements this. The logic keeps every rule and its timing; the window
// only shows what it is told. All but the first four calls have defaults, so a view takes only what
// it shows.
//
// Tiles come from the pool. Once a board has been drawn, the window owns the release of the tiles
// it shows: a redraw without `refash` gives the tiles of its old buttons back to the pool, a redraw
// with `refash` draws the same tiles again and keeps them. A tile that leaves the board (OnLinked,
// Bom, OnCuizi) is handed to the window in that call: it gives the tile back with PoolsMgr::Reset
// once its removal effect is over (the defaults do so at once). Without a window the logic releases
// the tiles itself.
class ILLLookView {
  public:
    virtual ~ILLLookView() = default;

    // Remove every tile button and draw `box` afresh on a board of maxWidth × maxHeight cells. Also
    // clears the selection, the hint display and the bomb displays; the bombs to show are the tiles
    // with BomTime_ > 0 (the logic reports their time through UpdateBom).
    virtual void RestartDraw(const std::vector<LLLBox*>& box, LLLookLogic& logic, int maxWidth, int maxHeight,
                             bool refash) = 0;
    // After a slide: with `b` move each tile's button to its tile's new cell (0.18 s after 0.5 s).
    // The logic looks for a remaining move itself, 0.7 s (b) or 0.5 s later.
    virtual void MoveXY(const std::vector<LLLBox*>& box, bool b) = 0;
    // A board is ready: title, star bar.
    virtual void BeginGame() = 0;
    // Every tick the rules run: show the clock (curTime ms left of allTime; logic.IsLowTime() tells
    // the warning look). The logic counts the bombs itself.
    virtual void UpdateBar(int curTime, int allTime) = 0;

    // Every tick, tutorial or not, before anything else: the tutorial pointer.
    virtual void YinDaoUpdate(int /*tick*/) {}
    // Every tick in every state: the star bar's stars (from its displayed value, LLLookLogic::StarsFor).
    virtual void PlayStar() {}

    // A pair linked along `path` (cells from a to b, both included; its size is the points scored).
    // Draw the line, fly the stars, remove both buttons. On a tutorial board (logic.isGuide) the
    // window draws the tutorial route instead and keeps the buttons until it finishes the board.
    virtual void OnLinked(LLLBox* a, LLLBox* b, const std::vector<Point>& /*path*/) { Release({a, b}); }
    // A pair of one picture that may not link: error sound and shake. `route` is the route it would
    // need (shown on levels 1 and 2 only), else empty. Nothing was removed.
    virtual void OnLinkRefused(LLLBox* /*a*/, LLLBox* /*b*/, const std::vector<Point>& /*route*/) {}
    // The bomb prop cleared every tile of one picture.
    virtual void Bom(const std::vector<LLLBox*>& removeBox) { Release(removeBox); }
    // A hammer fired from cell `from` and cleared every tile of one picture. The calls of one chain
    // come at once, in firing order; `hop` is 0 for a hammer of the matched pair or of the bomb
    // prop's tiles, one more for each hammer cleared by a hammer, so a window plays hop k after k
    // hammer flights.
    virtual void OnCuizi(const std::vector<LLLBox*>& removeBox, Point /*from*/, int /*hop*/) {
        Release(removeBox);
    }

    // Show the hint: `path` between a and b as hint lines, both tiles pulsing.
    virtual void ShowTip(LLLBox* /*a*/, LLLBox* /*b*/, const std::vector<Point>& /*path*/) {}
    // Take the hint display away and empty the tip label.
    virtual void ResetLineTip() {}
    // The player has been idle for 4 s: play the hint button's attention transition; with `autoTip`
    // (levels up to 4) put the text `TipLink` into the tip label, an automatic hint follows.
    virtual void OnIdle(bool /*autoTip*/) {}
    // Deselect the selected tiles (before a reshuffle).
    virtual void ClearSelect() {}
    // No pair can be linked: the board is about to reshuffle itself.
    virtual void OnNoMoves() {}

    // A live bomb this tick: its bar shows bomTime of maxTime; `djs` is the whole seconds to write on
    // it (9 down to 0), -1 while more than 9 are left.
    virtual void UpdateBom(const LLLBox& /*tile*/, int /*djs*/, int /*maxTime*/, int /*bomTime*/) {}
    // A bomb tile left the board: drop its display.
    virtual void SetDestroyBomSinge(const LLLBox& /*tile*/) {}
    // A continue after a bomb: every bomb display goes ("bomStatus" 0). Bombs with time left come
    // back at the next redraw.
    virtual void SetDestroyBom() {}

    // A prop was paid for: refresh the coins and the prop's label (LLLookLogic::PropLabel) and, when
    // `shown`, play its sound. `shown` is false for a hint on a board without any move.
    virtual void OnPropUsed(LLKProp /*prop*/, bool /*shown*/) {}
    // Neither a held prop nor enough coins: open the shop. Not for the automatic hint.
    virtual void OnPropRefused(LLKProp /*prop*/) {}

    // Whether the whole UI takes touches (off during the win sequence).
    virtual void CanTouch(bool /*isCan*/) {}
    // The win, 1.5 s in: firework, sound "跳出LEVEL", the level-up animation of the `time` ms left.
    // The logic has already added the seconds to the score.
    virtual void ShowLevelUp(int /*time*/) {}

  protected:
    static void Release(const std::vector<LLLBox*>& tiles) {
        for (LLLBox* t : tiles) PoolsMgr::Reset(t);
    }
};

// The windows a level ends in: the continue offer and the result window. The controller answers
// these itself until those windows exist.
class ILLLookOutcome {
  public:
    virtual ~ILLLookOutcome() = default;
    // The time ran out (isBom false) or a bomb went off. Offer a continue for bornCount × 150 coins;
    // `time` is the level time in ms. `answer(false)` continues, `answer(true)` gives up.
    virtual void ShowContinue(bool isBom, int time, std::function<void(bool)> answer, int bornCount) = 0;
    // The result. Won: boxMax tiles, time whole seconds left, starLv stars (already recorded as the
    // level's best). Lost: false, 0, 0, 0, and `answer(false)` is its paid continue.
    virtual void ShowResult(bool isWin, int boxMax, int time, int starLv, std::function<void(bool)> answer,
                            int bornCount) = 0;
    // The board is cleared and the result follows in a few seconds: time to get its window ready.
    virtual void PrepareResult(bool /*isWin*/) {}
};

}  // namespace pebblix
