#pragma once
#include <functional>
#include <vector>

#include "link/board/LLKGuideMgr.h"
#include "link/rules/LLKRules.h"

namespace pebblix {

class LLLBox;
struct LevelData;
struct ShapeData;

// The link level being played: the board (LLKBoard: deal, shuffle, slide, store, resume) under the
// level's rules (LLKRules: clock, score, props, hint, outcome). This class starts a level on them and
// ties the board to the window: the shuffle that is saved and drawn, the save that carries the
// score and the clock, the redraw after which the window owns the tiles it shows. One instance
// serves every level of a run.
class LLLookLogic final : public LLKRules {
  public:
    LLLookLogic();

    // Prepares level `Lv` on `ShapeInfo_`: resumes the stored board unless `restar` (a tutorial board
    // is never stored and always taken), else deals a new one. `wnd` may be null.
    void Init(const LevelData& LevelInfo_, const ShapeData& ShapeInfo_, ILLLookView* wnd, int Lv, bool restar,
              bool guide);
    void RandomPos(bool isJumpRandom = false, bool refash = false) override;
    void SaveBox(bool isOver = false) override;
    void SaveTime() override;
    void RestartDraw(bool refash);
    void MoveXY(bool b) override;

    LLKGuideMgr GuideMgr_;

    // Wired by the controller: the level progress for tasks (with the highest level reached) and the
    // level start for analytics.
    std::function<void(int maxLv)> onLevelProgress;
    std::function<void(int lv)> onLevelStart;

  private:
    void DropBoard();
};

}  // namespace pebblix
