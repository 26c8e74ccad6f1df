#pragma once
#include <functional>
#include <memory>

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

// The continue offer after a time-out or a bomb: pay bornCount × 150 coins, or wait out the 10 s
// countdown, after which an interstitial advert (when one is ready) can still save the level.
class ContinueWnd final : public UIBase<ContinueWnd> {
  public:
    static constexpr int kCountdown = 10000;  // ms
    static constexpr int kStep = 16;          // ms per countdown step
    static constexpr int kAttentionAt = 6;    // seconds left when the attention motion starts
    static constexpr const char* kTickSound = "失败倒计时";
    static constexpr int kTimeStars = 5;         // stars that carry the added time to the clock
    static constexpr float kStarGap = 0.25f;     // s between two stars
    static constexpr float kStarMinFly = 0.3f;   // s
    static constexpr float kStarMaxFly = 3.05f;  // s

    ContinueWnd() : UIBase("ContinueWnd") {}
    ~ContinueWnd() override;

    // `b(false)` continues the level, `b(true)` gives it up; it runs once, when the window closes.
    void Show(bool isBom, int time, std::function<void(bool)> b, int bornCount);
    using UIBaseWindow::Show;
    void close(toolkit::EventContext* ev) override;

    // The continue button.
    void OnBuy();
    static int Price(int bornCount);

    int SumTime() const { return sumTime; }
    int Price() const { return Price(BornCount_); }
    bool Answered() const { return TouchBtn_; }
    // Seconds announced by the countdown sound so far.
    int Ticks() const { return ticks_; }
    bool AttentionStarted() const { return attention_; }

  protected:
    void OnCreate() override;

  private:
    void Tick(int ms);
    void Continue();
    // After a time-out continue: the stars fly to the game's clock, then the window closes.
    void FlyTimeStars(const std::shared_ptr<void>& lock);
    void Finish();

    toolkit::GObject* continueBtn = nullptr;
    toolkit::GProgressBar* djs = nullptr;
    toolkit::Transition* ShowSuccess_ = nullptr;
    bool isOverUI = true;
    std::shared_ptr<Vex::Time::TimeEvent> TimeEvent_;
    std::function<void(bool)> cb;
    int sumTime = kCountdown;
    int TimeV_ = kCountdown / 1000;
    int BornCount_ = 1;
    bool TouchBtn_ = false;
    bool IsBom_ = false;
    int AddTime_ = 0;
    int ticks_ = 0;
    double lastMs_ = 0;  // game time of the last countdown step, ms
    bool attention_ = false;
    bool finished_ = false;
};

}  // namespace pebblix
