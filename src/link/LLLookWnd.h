#pragma once
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/types.h"
#include "link/LLLookCtrl.h"
#include "link/view/LLKBoardView.h"
#include "link/view/LLKPathDrawer.h"
#include "link/view/LLLookViewGuide.h"
#include "toolkit/GObject.h"
#include "toolkit/Raise.h"
#include "ui/UIBase.h"
#include "ui/UIUtils.h"

namespace pebblix {

namespace toolkit {
class GButton;
class GProgressBar;
class Controller;
class Transition;
}  // namespace toolkit

// The screen of a link level ("GameWnd" of "Game"): the player's taps, the clock, the star bar, the
// props, the level title and the level-up sequence. Its rooms draw the rest: the tiles
// (LLKBoardView), the paths and the stars along them (LLKPathDrawer) and the first run's tutorial
// (LLLookViewGuide). It only shows: the rules are the board logic's. It is hidden between levels,
// never closed, because the controller keeps it.
class LLLookWnd final : public UIBase<LLLookWnd>, public ILLLookWindow {
  public:
    static constexpr int DiffPx_ = LLKBoardView::DiffPx_;
    static constexpr int DiffBPx_ = LLKBoardView::DiffBPx_;
    static constexpr float kShiftDelay = LLKBoardView::kShiftDelay;
    static constexpr float kShiftTime = LLKBoardView::kShiftTime;
    static constexpr float kStarDelay = LLKPathDrawer::kStarDelay;
    // The tile size of a board model ("<width>-<height>"); 60 for an unknown one.
    static int SizeFor(std::string_view model) { return LLKBoardView::SizeFor(model); }

    LLLookWnd() : UIBase("GameWnd") {}
    ~LLLookWnd() override;

    bool IsBatching() const override { return false; }
    void Show() override;
    void Hide() override;

    // ---- ILLLookView ----
    void RestartDraw(const std::vector<LLLBox*>& box, LLLookLogic& logic, int maxWidth, int maxHeight,
                     bool refash) override;
    void MoveXY(const std::vector<LLLBox*>& box, bool b) override;
    void BeginGame() override;
    void UpdateBar(int curTime, int allTime) override;
    // Back pauses a level in play.
    bool OnBack() override;
    void YinDaoUpdate(int tick) override;
    void PlayStar() override;
    void OnLinked(LLLBox* a, LLLBox* b, const std::vector<Point>& path) override;
    void OnLinkRefused(LLLBox* a, LLLBox* b, const std::vector<Point>& route) override;
    void Bom(const std::vector<LLLBox*>& removeBox) override;
    void OnCuizi(const std::vector<LLLBox*>& removeBox, Point from, int hop) override;
    void ShowTip(LLLBox* a, LLLBox* b, const std::vector<Point>& path) override;
    void ResetLineTip() override;
    void OnIdle(bool autoTip) override;
    void OnNoMoves() override;
    // A one-line note over the board for a few seconds ("" takes it away).
    void ShowNotice(std::string_view text);
    toolkit::GObject* NoticeLab() const { return noticeLab_; }
    toolkit::GObject* SlideBadge() const { return slide_; }
    void ClearSelect() override;
    void UpdateBom(const LLLBox& tile, int djs, int maxTime, int bomTime) override;
    void SetDestroyBomSinge(const LLLBox& tile) override;
    void SetDestroyBom() override;
    void OnPropUsed(LLKProp prop, bool shown) override;
    void OnPropRefused(LLKProp prop) override;
    void CanTouch(bool isCan) override;
    void ShowLevelUp(int time) override;

    // ---- the window's own operations ----
    void DrawBegin(const std::vector<LLLBox*>& box, LLLookLogic& logic, int w, int h);
    // A tap on a tile button.
    void SelectBox(toolkit::GButton* click);
    // A tap on the board between tiles, at `screen` (pixels): the nearest unselected tile.
    void MinDisFind(engine::Vec2 screen);
    // Draws `points` as a path; returns the stars placed (0 with `OnlyLine_`).
    int Link(const std::vector<Point>& points, int& henNum, int& shuNum, bool OnlyLine_ = false,
             int isGuide = 0, bool isYes = true, float sp = 0.5f);
    void EffectLine(int StarsNum_, int henNum, int shuNum);
    void AddStarBar(int _num);
    // Parks the first h horizontal and s vertical pieces (-1: all).
    void ResetLineNow(int henNum = -1, int shuNum = -1);
    void SetDjsTime(int CurTime_, bool IsCoinTopLayer = false);
    // The timer's centre in UI root coordinates.
    engine::Vec2 DjsPos() const;
    toolkit::GButton* FindBox(int x, int y) const;
    toolkit::GButton* FindBox(const LLLBox* box) const;
    LLLBox* GetBox(const toolkit::GObject* button) const;
    void OnPause();
    // Ends the tutorial board: lines, marks and the linked pair go, then the next board.
    void YinDaoDispose(bool next) { guide_.YinDaoDispose(next); }
    // Takes the button off the board and gives its tile back; with `isEffect` it shrinks away.
    bool ResetBox(toolkit::GButton* button, bool isEffect = true, bool isRefash = false);
    // The linked pair's bursts and removal; true when one carried a hammer.
    bool ResetAB(toolkit::GButton* a, toolkit::GButton* b);
    void Shake();

    // The centre of cell (x, y) in "boxs" coordinates, with the ring's quarter-tile pull.
    engine::Vec2 PointPos(int x, int y) const { return board_.PointPos(x, y); }
    // Top-left corner of the tile at (x, y) in "boxs" coordinates.
    engine::Vec2 CellPos(int x, int y) const { return board_.CellPos(x, y); }

    // The rooms.
    LLKBoardView& BoardView() { return board_; }
    const LLKBoardView& BoardView() const { return board_; }
    LLKPathDrawer& Paths() { return paths_; }

    // Test and tool access.
    const std::vector<toolkit::GButton*>& BoxComs() const { return board_.BoxComs(); }
    toolkit::GButton* A() const { return board_.A_; }
    toolkit::GButton* B() const { return board_.B_; }
    int SingleSize() const { return board_.SingleSize(); }
    // Line pieces on show (not parked), horizontal and vertical.
    std::vector<toolkit::GObject*> ShownLines() const { return paths_.ShownLines(); }
    int LineModel(const toolkit::GObject* piece) const { return paths_.LineModel(piece); }
    size_t FlyingStars() const { return paths_.FlyingStars(); }
    size_t GuideMarks() const { return paths_.GuideMarks(); }
    toolkit::GComponent* Boxs() const { return board_.Boxs(); }
    toolkit::GComponent* Lines() const { return Lines_; }
    toolkit::GComponent* Stars() const { return Stars_; }
    toolkit::GProgressBar* StarBar() const { return StarBar_; }
    LLLookLogic* Logic() const { return Logic_; }
    engine::Vec2 StarPos() const { return StarPos_; }

    // The pause window, when it exists (set by its owner). The help window opens by name ("TipsWnd").
    static inline std::function<void()> OpenPause;
    // The one-time notes on a new board: the clock (level 3, once a run, pointing at `timer`), the
    // first bomb and the first hammer a device sees (set by the level windows).
    static inline std::function<void(toolkit::GObject* timer)> OpenTimeTip;
    static inline std::function<void()> OpenBomTip;
    static inline std::function<void()> OpenCuiziTip;

  protected:
    void OnCreate() override;

  private:
    void Entrance();
    void InitStarPos();
    void SetPropLabels();
    void SetPropLabel(LLKProp prop);
    void SetTitleText();
    void OpenTips(const std::vector<LLLBox*>& box, const LLLookLogic& logic);
    void ShowSlide(int lv, bool firstDraw);

    LLLookLogic* Logic_ = nullptr;
    toolkit::GComponent* Root_ = nullptr;
    toolkit::GComponent* Stars_ = nullptr;
    toolkit::GComponent* Lines_ = nullptr;
    toolkit::GObject* Rootbg_ = nullptr;
    toolkit::Controller* Model_ = nullptr;
    toolkit::Controller* yindao_ = nullptr;

    LLKBoardView board_;
    LLKPathDrawer paths_{board_};
    LLLookViewGuide guide_{*this};

    toolkit::GProgressBar* StarBar_ = nullptr;
    toolkit::GObject* Start_[3] = {};
    toolkit::Controller* StartCtl_[3] = {};
    toolkit::GObject* StarIcon_ = nullptr;
    engine::Vec2 StarPos_;
    std::vector<toolkit::GObjectPtr> LevelStar_;  // parked "level_star1" images

    toolkit::GObject* Title_ = nullptr;
    toolkit::GComponent* Djs_ = nullptr;
    toolkit::RaisedObject djsRaised_;  // the clock above the continue window's backdrop
    bool timeTipShown_ = false;
    bool refashDraw_ = false;
    bool alarmed_ =
        false;  // the alarm of this low-time spell has sounded  // the draw under way redraws the same tiles
                // (a reshuffle)        // once a run: the window lives for the whole run
    toolkit::GObject* DjsBg_ = nullptr;
    toolkit::GObject* Light_ = nullptr;
    toolkit::GObject* tipLab_ = nullptr;
    toolkit::GObject* noticeLab_ = nullptr;
    toolkit::GObject* slide_ = nullptr;
    int Mins_ = -1, Seconds_ = -1;
    toolkit::Transition* LevelUp_ = nullptr;
    toolkit::Transition* DJSEff_ = nullptr;
    toolkit::Transition* TipbtnShow_ = nullptr;

    toolkit::GButton* PassBtn_ = nullptr;
    toolkit::GButton* RefashBtn_ = nullptr;
    toolkit::GButton* BomBtn_ = nullptr;
    toolkit::GButton* TipBtn_ = nullptr;
    toolkit::GButton* Pause_ = nullptr;
    toolkit::GButton* SKIPBtn_ = nullptr;

    int shakeKey_ = 0;  // the shake tween's key
    UIUtils::TouchLock touchLock_;
};

}  // namespace pebblix
