#pragma once
#include <memory>

#include "engine/types.h"
#include "meta/OnlineTime.h"
#include "ui/UIBase.h"

namespace pebblix {

class MessagerBase;

// The hub after the splash: plays the link game at the highest level reached, opens the level list,
// the shop (shop and coin buttons), the piggy bank (from level 8), the theme window and the tasks (with a
// red dot while one is claimable). Buttons of the hub whose windows are not built yet are not in its
// layout. It lives until the app ends and is hidden, not closed, while other screens are on top.
class MainWnd final : public UIBase<MainWnd> {
  public:
    static constexpr double kHintAfter = 26;   // seconds idle before the theme button wobbles
    static constexpr double kPulseAfter = 10;  // seconds idle before the play button pulses

    // Start-up: the main window follows the splash, gets its frame tick, is where coins fly while it
    // is on screen and answers "OpenMain".
    static void Install();

    MainWnd() : UIBase("MainWnd") {}
    // Has the main window's texts shaped and drawn in spare frames (the splash's) before it opens.
    static void WarmAhead();
    // The level, play and new-game labels (the new game shows from its level on).
    static void Labels(toolkit::GObject* maxLabel, toolkit::GObject* play, toolkit::GObject* newGame);
    ~MainWnd() override;
    void Show() override;
    void Update(int t1, float t2) override;
    void ChangeLge() override;
    // Back on the hub asks whether to leave (the window root hands the key to the top window, so a
    // second press goes to the exit window, which closes).
    bool OnBack() override {
        OpenExit();
        return true;
    }
    // The play button: the link game at the highest level reached (the tutorial on a first run).
    void Play();
    const OnlineTime& onlineTime() const { return online_; }
    toolkit::GObject* TaskBtn() const { return taskBtn_; }
    // The exit window ("exitBtn", the back key); closes it when it is already open.
    static void OpenExit();

    // The lucky wheel: "rotateBtn" (straight in the store) holds the day of the month it last paid.
    static constexpr const char* kRotateKey = "rotateBtn";
    static void OverRotate();
    static void SetRotate();
    static int Today();
    // The free-coins button after a claim.
    static void RefreshFreeCoins();

    toolkit::GObject* FreeCoinBtn() const { return FreeCoin_; }
    toolkit::GObject* RotateBtn() const { return RotateBtn_; }
    toolkit::GObject* PhbBtn() const { return phbBtn_; }

    static inline engine::Vec2 CoinPos_{};

  protected:
    void OnCreate() override;

  private:
    static double Now();
    void RefreshTexts();
    void RefreshRed();
    void SetRotate_();
    void RefreshGates();
    // Each button that opens a window decodes that window's pages when a finger goes down on it.
    void PrefetchWindows();

    // The buttons gated by the highest level reached, shown at each Show.
    void RefreshGated();

    toolkit::GObject* imgBtn_ = nullptr;
    toolkit::GObject* shopBtn_ = nullptr;
    toolkit::GObject* depositBtn_ = nullptr;
    toolkit::GObject* playBtn_ = nullptr;
    toolkit::GObject* lvBtn_ = nullptr;
    toolkit::GObject* newGameBtn_ = nullptr;  // the block game, from level AppParam::OpenNewGame
    toolkit::GObject* maxLabel_ = nullptr;
    toolkit::GObject* taskBtn_ = nullptr;
    toolkit::GObject* FreeCoin_ = nullptr;
    toolkit::GObject* RotateBtn_ = nullptr;
    toolkit::GObject* phbBtn_ = nullptr;  // the leaderboards, while there is a game-services account
    toolkit::Transition* FreeCoinPlay_ = nullptr;
    toolkit::Transition* show_ = nullptr;
    toolkit::Transition* playbtn_ = nullptr;
    double time_ = 0;  // play time at the last show or hint
    OnlineTime online_;
    std::unique_ptr<MessagerBase> bus_;
};

}  // namespace pebblix
