#pragma once
#include <memory>

#include "core/LifeGuard.h"

namespace pebblix {

class LLLookWnd;

namespace toolkit {
class GButton;
class GObject;
}  // namespace toolkit

// The first run's tutorial in the game window: the title over the three tutorial boards, the finger
// that points at the pair to link, the linked pair shown as a route (YES marks on boards 1 and 2, the
// refused three-turn route with NO marks on board 3, which waits for "YinDaoOverBtn"), the skip
// button, and finishing a board, which restarts the level through the controller.
class LLLookViewGuide {
  public:
    explicit LLLookViewGuide(LLLookWnd& wnd) : wnd_(wnd) {}
    LLLookViewGuide(const LLLookViewGuide&) = delete;
    LLLookViewGuide& operator=(const LLLookViewGuide&) = delete;

    void Bind(toolkit::GObject* tipDesc, toolkit::GButton* overBtn);
    // A board was drawn; `step` is the tutorial board (1 to 3) when `guide`.
    void NewBoard(bool guide, int step);
    // The board on show is a tutorial board (1 to 3).
    bool IsGuideBoard() const;
    // "TipDesc": the tutorial's hint, or on board 3 the three-turn one.
    void SetTitleText();

    // Every tick: the finger points at the pair after 1.5 s without a touch.
    void YinDaoUpdate(int tick);
    // An equal pair picked on a tutorial board; when it was this board's pair, IsShowing() holds until
    // the board is finished.
    void GuideSelect(toolkit::GButton* a, toolkit::GButton* b);
    // The logic linked the tutorial pair: keep its buttons until the board is finished.
    void OnLinked(toolkit::GButton* a, toolkit::GButton* b);
    bool IsShowing() const { return guideA_ != nullptr; }
    // Ends the tutorial board: lines, marks and the linked pair go, then (with `next`) the next board.
    void YinDaoDispose(bool next);
    // The skip button: the tutorial ends with this board.
    void OnSkip();
    // A button left the board.
    void Forget(const toolkit::GButton* b);
    toolkit::GButton* OverBtn() const { return YinDaoOverBtn_; }

  private:
    LLLookWnd& wnd_;
    toolkit::GObject* TipDesc_ = nullptr;
    toolkit::GButton* YinDaoOverBtn_ = nullptr;
    float yindaotime = 1.5f;
    int guideStep_ = 0;                   // the tutorial board on show (1 to 3), 0 outside the tutorial
    toolkit::GButton* guideA_ = nullptr;  // the linked tutorial pair, kept until the board ends
    toolkit::GButton* guideB_ = nullptr;
    LifeGuard life_;  // delayed calls check it
};

}  // namespace pebblix
