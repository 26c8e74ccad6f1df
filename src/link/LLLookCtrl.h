#pragma once
#include <memory>

#include "link/CtrlMgr.h"
#include "link/ILLLookView.h"
#include "link/LLLookLogic.h"
#include "platform/Phb.h"

namespace pebblix {

struct LevelData;
struct ShapeData;

// The link game's window as its controller needs it: shown and hidden, and the board view the logic
// draws on (ILLLookView).
class ILLLookWindow : public IModeWindow, public ILLLookView {};

// The link game's mode controller: owns the board logic, starts, restarts and advances levels, runs
// the first run's tutorial and ticks the board. One lives for the whole app.
class LLLookCtrl final : public CtrlMgr {
  public:
    static constexpr const char* kGuideKey = "IsGuide";

    // Decides the tutorial ("IsGuide"), reads the highest level and registers the board tick with the
    // timer manager when there is one (tests call Update themselves).
    explicit LLLookCtrl(ILLLookWindow* window = nullptr);
    ~LLLookCtrl() override;

    // The window the next Show draws on; it must outlive the controller or be replaced first.
    void SetWindow(ILLLookWindow* window) { window_ = window; }
    // The continue and result windows. Null: the built-in ends, which log the end and then restart a
    // lost level or go on to the next level after a won one.
    void SetOutcome(ILLLookOutcome* outcome);

    IModeWindow* UICtrl() override { return window_; }
    void Show() override { Show(false); }
    // The current level (ImgMgr::CurLv): the stored board unless `restart`.
    void Show(bool restart);
    void ReStart() override { Show(true); }
    void NextLv() override;
    void Close() override;
    int GetAllPassNum() override;
    // A touch, or the pause window closing.
    void TouchBox() { Logic_.TouchBox(); }
    void Update(int tick, float f);
    // The current level's records into LvData_ and ShapeData_ (null when missing).
    void PreLvData();
    // Developer option: level `lv` at once on a fresh board, without the tutorial and without raising
    // the highest level reached. False (logged) for a level below 1 or one without records.
    bool StartLevel(int lv);

    bool isGuide = false;  // this run began with the tutorial
    LLLookLogic Logic_;
    // The best level against the level leaderboard, for as long as the link game lives.
    std::unique_ptr<Phb> Phb_;
    const ShapeData* ShapeData_ = nullptr;
    const LevelData* LvData_ = nullptr;

  private:
    // Until the continue and result windows exist.
    class BuiltInEnds final : public ILLLookOutcome {
      public:
        explicit BuiltInEnds(LLLookCtrl& ctrl) : ctrl_(ctrl) {}
        void ShowContinue(bool isBom, int time, std::function<void(bool)> answer, int bornCount) override;
        void ShowResult(bool isWin, int boxMax, int time, int starLv, std::function<void(bool)> answer,
                        int bornCount) override;

      private:
        LLLookCtrl& ctrl_;
    };
    enum class Pending { None, Restart, Next };

    ILLLookWindow* window_ = nullptr;
    BuiltInEnds builtInEnds_{*this};
    Pending pending_ = Pending::None;
    std::shared_ptr<LLLookCtrl*> self_;  // the timer callback's way back, gone with the controller
};

}  // namespace pebblix
