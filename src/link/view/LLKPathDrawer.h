#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "core/LifeGuard.h"
#include "engine/types.h"
#include "link/board/Point.h"
#include "toolkit/GObject.h"

namespace pebblix {

class LLKBoardView;
class Star;

namespace toolkit {
class GComponent;
}

// The paths of the game window: the line pieces of a link ("heng", "shu" in "lines"), the hint
// lines, the tutorial route with its numbered turn circles and "YES"/"NO" marks, and the stars placed
// along a path that fly into the star bar. Pieces and stars are parked and reused.
class LLKPathDrawer {
  public:
    static constexpr float kStarDelay = 0.7f;

    explicit LLKPathDrawer(const LLKBoardView& board) : board_(board) {}
    ~LLKPathDrawer();
    LLKPathDrawer(const LLKPathDrawer&) = delete;
    LLKPathDrawer& operator=(const LLKPathDrawer&) = delete;

    // `target` keys the delayed calls (the window's component); the stars fly to `*starPos` ("stars"
    // coordinates) as it is when they take off.
    void Bind(toolkit::GComponent* lines, toolkit::GComponent* stars, toolkit::GObject* target,
              const engine::Vec2* starPos);

    // Draws `points` as a path; returns the stars placed (0 with `OnlyLine_`). `isGuide` 1 or 2 draws
    // the tutorial route piece by piece, `sp` seconds a step, with turn circles and YES (`isYes`) or
    // NO marks between them.
    int Link(const std::vector<Point>& points, int& henNum, int& shuNum, bool OnlyLine_ = false,
             int isGuide = 0, bool isYes = true, float sp = 0.5f);
    // After kStarDelay the last `StarsNum_` stars fly into the star bar and the last pieces of the
    // link go; each landing star calls `landed` with the score it brings the bar to, the last one
    // `base` (the score with this link).
    void EffectLine(int StarsNum_, int henNum, int shuNum, int base, std::function<void(int)> landed);
    // Parks the first h horizontal and s vertical pieces (-1: all).
    void ResetLineNow(int henNum = -1, int shuNum = -1);
    // Parks the hint lines (model 0).
    void ResetHintLines();
    void PlaceMark(bool isYes, engine::Vec2 a, engine::Vec2 b);
    void ClearGuideMarks();

    // Line pieces on show (not parked), horizontal and vertical.
    std::vector<toolkit::GObject*> ShownLines() const;
    int LineModel(const toolkit::GObject* piece) const;
    size_t FlyingStars() const { return StarsComs_.size(); }
    size_t GuideMarks() const { return YinYesNo_.size(); }

  private:
    struct Piece {
        toolkit::GObjectPtr obj;
        bool shu = false;
        int model = 1;
        engine::Vec2 from, to;  // "boxs" coordinates of its ends
    };

    Piece* NewPiece(bool shu, int model);
    void LayPiece(Piece& p);
    void ParkPiece(Piece& p);

    const LLKBoardView& board_;
    toolkit::GComponent* Lines_ = nullptr;
    toolkit::GComponent* Stars_ = nullptr;
    toolkit::GObject* target_ = nullptr;
    const engine::Vec2* starPos_ = nullptr;

    std::vector<std::unique_ptr<Piece>> pieces_;  // all made
    std::vector<Piece*> LineHengComs_, LineShuComs_;
    std::vector<Piece*> LastHengLine_, LastShuLine_;
    std::vector<engine::Vec2> SavePoint_;
    std::vector<Star*> StarsComs_;
    std::vector<toolkit::GObjectPtr> YinYesNo_;  // tutorial marks and turn circles on show
    std::vector<toolkit::GObject*> quans_;       // the circles among them, in order
    LifeGuard life_;                             // delayed calls check it
};

}  // namespace pebblix
