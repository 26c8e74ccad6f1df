#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "link/ILLLookView.h"
#include "link/board/LLKBoard.h"
#include "link/board/Point.h"

namespace pebblix {

class LLLBox;

enum class LLKStatus : uint8_t { None = 0, Start = 1, Pause = 2, End = 3 };

// The task counters the rules advance, as the task system's TaskType values.
enum class LLKTask : int { USE_TIP = 36, USE_BOM = 44, USE_REFASH = 52, USE_PASS = 58, CLEAR_BOM = 86 };
const char* LLKTaskName(LLKTask t);

// Used: paid and done. Refused: nothing held, coins short. Skipped: nothing to do, nothing paid.
enum class LLKPropResult : uint8_t { Used, Refused, Skipped };

struct LLKPropLabel {
    std::string title;
    int have = 0;  // the button's controller "have"
};

// A tile showing a live bomb.
struct BomMark {
    LLLBox* tile = nullptr;
    int Djs_ = -1;  // whole seconds last written on it; -1 = none yet
};

// The rules of a link level once its board is on screen: the clock, the score and its stars,
// matches, bombs, hammers, the four props and the hint, the no-move reshuffle and the level's end.
// They tell the window what to show (ILLLookView) and the outcome where the level ends. Shuffling,
// saving and drawing the board are the level's (LLLookLogic), which ties the board to the view.
class LLKRules : public LLKBoard {
  public:
    static constexpr int TIP_LV = 4;        // up to this level the clock and hints run before the first touch
    static constexpr int kIdleTime = 4000;  // ms of idleness before the hint
    static constexpr int kLevelUpDelay = 1500;  // win: ms to the level-up animation
    static constexpr int kResultDelay = 4800;   // win: ms to the result

    virtual ~LLKRules() = default;

    // Shuffles until some pair links (unless `isJumpRandom` or a tutorial board), saves and redraws.
    // `refash`: a reshuffle in play, which places no new bombs or hammers.
    virtual void RandomPos(bool isJumpRandom = false, bool refash = false) = 0;
    virtual void SaveBox(bool isOver = false) = 0;
    virtual void SaveTime() = 0;
    virtual void MoveXY(bool b) = 0;

    int StarNum() const { return Star_; }
    // Also recomputes the star level.
    void SetStarNum(int v) {
        Star_ = v;
        StarLv(v);
    }
    // Stars earned by a score (0 to 3), kept in StarLv_.
    int StarLv(int value);
    // The same without storing it: for displays.
    int StarsFor(int value) const;
    void AddStarNum(int n);

    // One tick of `tick` ms (whole 16 ms steps, possibly 0): the clock, the bombs, the idle hint, the
    // no-move check, the level's end.
    void Update(int tick);
    // Any tile touch (or the pause window closing): the level is on. An ended level stays ended.
    void TouchBox();
    // The pause window opened.
    void Stop();

    // The path search for two tiles of the board. With `isCanRemoveBox` (equal pictures only) the pair
    // leaves the board, the path's cell count is scored, the board is saved and the view hears
    // OnLinked. False, with nothing changed, when they do not link or are not two tiles of this board.
    bool CanLLL(LLLBox* boxA, LLLBox* boxB, std::vector<Point>& points, bool isAstar, bool isCanRemoveBox);
    // The player picked two tiles: an equal pair that links by the rule is removed and scored, then the
    // board slides, or, when a removed tile carried a hammer, the hammers fire and nothing slides. A
    // refused equal pair stays; the view hears OnLinkRefused (with the route it would need on levels 1
    // and 2). Tiles of different pictures are no pair: false, and nothing is said.
    bool SelectPair(LLLBox* a, LLLBox* b);
    // A pair picked on a tutorial board: boards 1 and 2 link by the rule, board 3 by any route (which
    // ends the tutorial). The window finishes the board and restarts through the controller.
    bool GuideLink(LLLBox* a, LLLBox* b);
    // The tutorial's skip button: the next restart deals an ordinary board.
    void SkipGuide();
    // The slide after a match; the no-move check follows 0.7 s (moved) or 0.5 s later.
    void OnAction();
    // Clears every tile of one picture, drawn through a random tile: the bomb prop (`isCuizi` false) or
    // a hammer fired from cell `from`. Cleared hammers fire in turn. Scores nothing.
    void Bom(bool isCuizi, Point from);
    // The change-picture effect: the board takes another open image set. False when there is none.
    bool ChangeImg();
    // The answers of the continue offer: false continues, true gives up (to the lost result).
    void BomContinue(bool isOver);
    void AddTime(bool isOver);
    // A continue after a bomb: every bomb display goes; the tiles keep their time for the next redraw.
    void SetDestroyBom();
    // No linkable pair left: a free reshuffle. True when it reshuffled.
    bool CanAutoRandomPos();
    // Takes the hint away (every match, reshuffle, bomb and hammer does).
    void ResetLineTip();

    // The prop buttons. Each spends a held prop or else coins (MyData); the hint is free below level 3.
    LLKPropResult OnRefash();
    LLKPropResult OnBom();
    LLKPropResult OnTips() { return OnTip(false); }
    LLKPropResult OnTip(bool isAutoTip = false);
    LLKPropResult OnChangeImg();
    static int PropPrice(LLKProp prop);
    // The button label: "x" and the held count with "have" 1, or the price with "have" 0.
    static LLKPropLabel PropLabel(LLKProp prop);

    // Less than a fifth of the time left: the clock's warning look.
    bool IsLowTime() const;
    bool IsTiping() const { return isTiping_; }
    // The tiles showing a live bomb, with the seconds last written on each.
    const std::vector<BomMark>& BomDatas() const { return bomDatas_; }
    // The path of the last pair linked or refused (the route, on levels 1 and 2), or of the hint.
    const std::vector<Point>& LastPath() const { return path_; }

    LLKStatus Status_ = LLKStatus::None;
    int AllTime_ = 0;  // ms
    std::array<int, 3> StarScore_{};
    int CurTime_ = 0;  // ms left
    ILLLookView* Wnd_ = nullptr;
    int Star_ = 0;
    int StarLv_ = 0;
    bool isGuide = false;
    int Step_ = 0;
    int BronCount_ = 0;

    // Where the level ends (continue offer, result); none leaves an ended level ended (logged).
    ILLLookOutcome* Outcome_ = nullptr;
    // Wired by the controller: task steps (the task system's TaskType values, LLKTask), analytics
    // events, and the highest level reached for the leaderboard when a level is won.
    std::function<void(int taskType)> onTaskStep;
    std::function<void(std::string_view name, std::string_view desc)> onAnalytics;
    std::function<void(int maxLv)> onLeaderboard;

  protected:
    // A new level: no hint, no bomb marks, no pending check or win, answers of the last level stale.
    void ResetPlay();
    // A board was drawn: no hint, full idle time, bomb marks for the live bombs drawn.
    void Drawn();
    // The tiles are being replaced: marks and hint pointing at them go.
    void ForgetMarks();
    bool ViewOwnsTiles() const { return Wnd_ && viewHoldsTiles_; }

    bool viewHoldsTiles_ = false;  // the window releases the tiles it shows
    int savedTime_ = 0;            // CurTime_ when the clock was last stored

  private:
    struct Shot {
        Point from;
        int hop = 0;
        bool hammer = false;
    };

    void TakeOff(LLLBox* t);
    void ReleaseGone(const std::vector<LLLBox*>& tiles);
    void Fire(std::vector<Shot> shots);
    void RebuildBomDatas();
    bool TickBar(int tick);
    void Lose(bool boming);
    void Win();
    void AdvanceWin(int tick);
    std::function<void(bool)> Answer(bool boming);
    void ScheduleMoveCheck(int ms);
    void TaskStep(LLKTask t);
    void Used(LLKProp prop, bool shown);
    void Refused(LLKProp prop, bool tell);
    void ApplyImgSet(int set);

    int idle_ = kIdleTime;  // ms until the idle hint
    bool isTiping_ = false;
    LLLBox* tipA_ = nullptr;
    LLLBox* tipB_ = nullptr;
    std::vector<BomMark> bomDatas_;
    int moveCheck_ = -1;  // ms until the no-move check; -1 = none due
    int winPhase_ = 0;    // 0 playing, 1 won, 2 level-up shown, 3 result shown
    int winMs_ = 0;
    bool lastBoming_ = false;
    unsigned session_ = 0;  // one per Init: answers for an earlier level are stale
    std::vector<Point> path_;
};

}  // namespace pebblix
