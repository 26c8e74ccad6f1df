#pragma once
#include <functional>
#include <memory>
#include <string>

#include "blocks/Els1010.h"
#include "ui/UIBase.h"
#include "ui/UIBaseManaged.h"
#include "ui/UIUtils.h"

namespace pebblix {

class Firework;

// The block game's small windows after a stuck board, all of package "1010AddOne". Each ends with one
// of the mode's messages, which is how the end-of-board chain moves on.

// "No more moves!": plays its "show" and closes itself; then Over1010.
class NoMoveWnd final : public UIBaseManaged {
  public:
    std::string PkgName() const override { return "1010AddOne"; }
    std::string WndName() const override { return "NoMoveWnd"; }
    bool CanCloseForBlank() const override { return false; }
    bool OnOpen() override;
    bool OnClose() override;
};

// Keep the score on a fresh board for 50 coins or a video (Restart1010 with 1), else game over.
class ProtectionWnd final : public UIBaseManaged {
  public:
    std::string PkgName() const override { return "1010AddOne"; }
    std::string WndName() const override { return "ProtectionWnd"; }
    uint8_t CanShowAdsBanner() const override { return BigBanner | BottomBanner; }
    bool OnOpen() override;
    bool OnClose() override;
    void SetValue(int score);
    void OnUseCoin();
    void OnWatchAds();
    bool isWatch = false;
};

// Three single squares for 200 coins or a video within 10 s; an interstitial at the end of the count
// may still give them. Closing otherwise refuses (ElsBest with 1).
class ElsContinueWnd final : public UIBaseManaged {
  public:
    static constexpr int kCountdownMs = 10000;
    std::string PkgName() const override { return "1010AddOne"; }
    std::string WndName() const override { return "1010ContinueWnd"; }
    bool CanCloseForBlank() const override { return false; }
    bool OnOpen() override;
    bool OnClose() override;
    void OnUpdate(int tick) override;
    void OnContinue();
    void OnAds();
    int SumTime() const { return SumTime_; }
    int MsTime() const { return MsTime_; }
    bool isOver = false;
    bool SuccessContinue = false;

  private:
    int SumTime_ = kCountdownMs;
    int MsTime_ = 0;
};

// The new-best banner: a trophy and fireworks for 4 s, then its follow-up (if any).
class ElsBestWnd final : public UIBaseManaged {
  public:
    static constexpr float kShowSeconds = 4;
    std::string PkgName() const override { return "1010AddOne"; }
    std::string WndName() const override { return "ElsBestWnd"; }
    bool CanCloseForBlank() const override { return false; }
    void Show(std::function<void()> act);
    bool OnOpen() override;
    bool OnClose() override;

  private:
    std::function<void()> Act_;
};

// Score, best, the rank line and the free coins; every way out restarts the game.
class ElsGameOverWnd final : public UIBase<ElsGameOverWnd> {
  public:
    static constexpr int kGiftCoins = 100;
    ElsGameOverWnd() : UIBase("ElsGameOverWnd") {}
    ~ElsGameOverWnd() override;
    std::string PkgName() const override { return "1010AddOne"; }
    void Show(int ScoreInt, int BestScoreInt, bool isUpdate);
    void OnStart();
    // Home: a fresh game is kept for next time and the main window comes back.
    void Home();
    bool Celebrating() const { return louyan_ != nullptr; }
    // The window's words (OnCreate sets them), and them drawn in spare frames before it opens.
    static void Labels(toolkit::GComponent& wnd);
    static void WarmAhead();

  protected:
    void OnCreate() override;

  private:
    void StopFireworks();
    void OnGift();
    Firework* louyan_ = nullptr;
    UIUtils::TouchLock lock_;
    bool leaving_ = false;
};

// The block game's pause: continue, volumes, home, restart.
class ElsPauseWnd final : public UIBase<ElsPauseWnd> {
  public:
    ElsPauseWnd() : UIBase("ElsPauseWnd") {}
    std::string PkgName() const override { return "1010AddOne"; }
    uint8_t CanShowAdsBanner() const override { return BigBanner | BottomBanner; }
    void close(toolkit::EventContext* ev) override;

  protected:
    void OnCreate() override;

  private:
    bool played_ = false;
};

// The block game's entry window, opened from the main window.
class NewGameWnd final : public UIBase<NewGameWnd> {
  public:
    NewGameWnd() : UIBase("NewGameWnd") {}
    std::string PkgName() const override { return "1010AddOne"; }
    void Show() override;

  protected:
    void OnCreate() override;
};

// The end-of-board chain through the windows above.
class ElsOutcome final : public IElsOutcome {
  public:
    void OpenNoMove() override;
    void OpenProtection(int score) override;
    void OpenContinue() override;
    void OpenBest(std::function<void()> then) override;
    void OpenGameOver(int score, int best, bool isBest) override;

    NoMoveWnd NoMove;
    ProtectionWnd Protection;
    ElsContinueWnd Continue;
    ElsBestWnd Best;
};

}  // namespace pebblix
