#pragma once
#include <functional>
#include <memory>

#include "blocks/GameCoreBase.h"

namespace pebblix {

class ElsAddOneCtrl;
class ElsAddOneWnd;
class ElsParams;
namespace ELS {
class Guide;
}

// The windows at the end of a board. The block game opens them through this, so they can live with
// the block game's other windows and tests can watch the chain.
class IElsOutcome {
  public:
    virtual ~IElsOutcome() = default;
    // "No block can move": when it closes, Over1010 follows.
    virtual void OpenNoMove() = 0;
    // Keep the score on a fresh board for coins or a video (Restart1010 with 1), else game over.
    virtual void OpenProtection(int score) = 0;
    // Three single squares for coins or a video (Get3Block), else ElsBest with 1.
    virtual void OpenContinue() = 0;
    // The new-best banner; `then` (may be empty) runs when it closes.
    virtual void OpenBest(std::function<void()> then) = 0;
    virtual void OpenGameOver(int score, int best, bool isBest) = 0;
};

// The block game's manager: scores, the piece slots, the game window, the end-of-board chain and
// the messages of the mode. Started by Start1010AddOne, left by Close1010.
class Els1010 final : public GameCoreBase {
  public:
    static inline Els1010* inst = nullptr;
    static constexpr float kScoreShowDelay = 1.0f;  // the counters wait for the clear effect
    static constexpr int kPrebuildPerTick = 10;     // cells made ahead while the entry window is up

    Els1010();
    ~Els1010() override;

    void InitMgr() override;
    int Tag() const override { return 1; }
    IMsgRst* Close(IMsg* msg) override;
    void OnUpdate(int tick) override;
    IMsgRst* Over(IMsg* msg) override;
    IMsgRst* Restart(IMsg* msg) override;
    IMsgRst* Start(IMsg* msg) override;

    // The end-of-board windows; the built-in set unless one is given before the mode starts.
    void SetOutcome(std::unique_ptr<IElsOutcome> o);

    ElsParams* Params() const { return Params_.get(); }
    ElsAddOneCtrl* Ctrl() const { return Ctrl_.get(); }
    ElsAddOneWnd* Wnd() const { return Wnd_.get(); }
    bool IsStart() const { return IsStart_; }
    bool IsContinued() const { return IsContinued_; }
    ELS::Guide* Guide() const { return Guide_.get(); }
    IElsOutcome* Outcome() const { return Outcome_.get(); }

  private:
    IMsgRst* Refash1010Group(IMsg* msg);
    IMsgRst* OnElsAddScore(IMsg* msg);
    IMsgRst* OnRefashButtom(IMsg* msg);
    IMsgRst* OnSwitchButtom(IMsg* msg);
    IMsgRst* OnSwitchBtm(IMsg* msg);
    IMsgRst* GetDPos(IMsg* msg);
    IMsgRst* OnPushD(IMsg* msg);
    IMsgRst* Get3Block(IMsg* msg);
    IMsgRst* OpenNoMove(IMsg* msg);
    IMsgRst* Over1010(IMsg* msg);
    IMsgRst* OnBest(IMsg* msg);
    IMsgRst* OnPlareStar(IMsg* msg);
    IMsgRst* OnGuide(IMsg* msg, int board);
    IMsgRst* OnUnGuide1(IMsg* msg);
    IMsgRst* ElsStorage(IMsg* msg);
    IMsgRst* ElsExitGuide(IMsg* msg);
    bool WndLive() const;

    std::unique_ptr<ElsParams> Params_;
    std::unique_ptr<ElsAddOneCtrl> Ctrl_;
    std::unique_ptr<ElsAddOneWnd> Wnd_;
    std::unique_ptr<IElsOutcome> Outcome_;
    std::unique_ptr<ELS::Guide> Guide_;
    bool IsStart_ = false;
    bool textsWarmed_ = false;  // the screen's texts were asked for while its entry window was up
    bool IsContinued_ = false;
};

}  // namespace pebblix
