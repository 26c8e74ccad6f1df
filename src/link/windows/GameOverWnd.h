#pragma once
#include <functional>
#include <memory>

#include "engine/types.h"
#include "ui/UIBase.h"

namespace pebblix {

namespace Vex::Time {
class TimeEvent;
}
namespace toolkit {
class GObject;
class GProgressBar;
class Transition;
}  // namespace toolkit
class Firework;

// The result of a link level, won or lost: stars one by one, the coin reward (doubled for a rewarded
// video), the piggy bank's share, the stars toward the next picture set, and next / retry.
class GameOverWnd final : public UIBase<GameOverWnd> {
  public:
    static constexpr int kUpdateMs = 500;
    static constexpr int kBtnShowMs = 3500;
    static constexpr int kNoRewardVideo = 100;   // the video's pay when nothing was earned
    static constexpr int kInterstitialLv = 6;    // from this highest level on, an interstitial first
    static constexpr int kBoxCoins = 20;         // coin sprites flying into the piggy bank
    static constexpr float kBoxFlyDelay = 2.0f;  // s after the result opens
    static constexpr float kBoxCoinGap = 0.02f;
    static constexpr float kBoxCoinSpeed = 0.02f;
    static constexpr float kBoxLandDelay = 1.05f;  // s after the first sprite

    // Where flying coins aim: the coin icon's centre (root coordinates) of the last result window.
    static inline engine::Vec2 CoinPos_{};

    GameOverWnd() : UIBase("GameOverWnd") {}
    ~GameOverWnd() override;

    void Show(bool _isWin, int boxMax, int time, int starLv, std::function<void(bool)> b, int bornCount);
    using UIBaseWindow::Show;
    void close(toolkit::EventContext* ev) override;
    void LookAds();

    static int Reward(int starLv);
    // The window's words for a win or a loss (Show sets them).
    static void Labels(toolkit::GComponent& w, bool win);
    // Has the window's texts shaped and drawn in spare frames before it opens.
    static void WarmAhead(bool win);
    int CoinNum() const { return CoinNum_; }
    // What the video pays: twice the reward, or kNoRewardVideo when there is none.
    int VideoCoins() const { return CoinNum_ > 0 ? CoinNum_ * 2 : kNoRewardVideo; }
    bool IsWin() const { return isWin; }
    int ContinuePrice() const;

  protected:
    void OnCreate() override;

  private:
    void Update500();
    void SetBoxTitle(int v, int num);
    void FlyBoxCoins();
    void ShowStar(int index, float delay);
    void PayAndLeave(int coins, const char* event);
    void LastStep();
    static void Next(bool won, std::function<void(bool)> cont);

    toolkit::GProgressBar* StarCoin_ = nullptr;
    toolkit::GProgressBar* Bar_ = nullptr;
    toolkit::GObject* NextBtn_ = nullptr;
    toolkit::GObject* LookAdsBtn_ = nullptr;
    toolkit::GObject* ContinueBtn_ = nullptr;
    toolkit::GObject* BoxBtn_ = nullptr;
    toolkit::GObject* TaskBtn_ = nullptr;
    toolkit::Transition* Btnshow_ = nullptr;
    int StarLv_ = 0;
    Firework* _louyan = nullptr;
    std::shared_ptr<Vex::Time::TimeEvent> _taskRed;
    int TimeNum_ = kBtnShowMs;
    int CoinNum_ = 0;
    std::function<void(bool)> Continue_;
    std::function<void(bool)> answer_;
    int bornCount_ = 1;
    bool isWin = false;
    bool leaving_ = false;
};

}  // namespace pebblix
