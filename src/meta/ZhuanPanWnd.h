#pragma once
#include <array>
#include <string>

#include "engine/types.h"
#include "ui/UIBase.h"

namespace pebblix {

namespace toolkit {
class Controller;
}

// The lucky wheel: one free spin a day, one more for a video while the window stays open. The disc
// speeds up, runs for a random time, slows down and pays the prize under the pointer.
class ZhuanPanWnd final : public UIBase<ZhuanPanWnd> {
  public:
    static constexpr int kLamps = 23;
    static constexpr int kFrameMs = 16;
    static constexpr float kMaxScale = 5, kSpeedUp = 0.03f, kSlowDown = 0.025f;
    static constexpr int kLoops = 90;
    static constexpr float kSettleDelay = 0.5f;

    // Frame tick and the first window of the start-up order.
    static void Install();

    ZhuanPanWnd() : UIBase("ZhuanPanWnd") {}
    ~ZhuanPanWnd() override;
    void Update(int t1, float t2) override;

    // The prize (1 to 8) under the pointer for a disc turned by `rotation` degrees; any angle, also
    // beyond a full turn or negative, is taken round the circle.
    static int PrizeAt(float rotation);

    void Spin();
    void LookSpin();
    void CloseWheel();
    // The back key closes the wheel as its close button does (which sits in "panel", where the base
    // class does not look); a spin under way finishes and pays first.
    bool OnBack() override {
        if (!Run_) CloseWheel();
        return true;
    }
    bool Running() const { return Run_; }

    toolkit::GObject* SpinBtn() const { return SpinBtn_; }
    toolkit::GObject* LookSpinBtn() const { return LookSpinBtn_; }
    toolkit::GObject* Panel() const { return Panel_; }
    toolkit::Transition* ShowTransition() const { return Show_; }
    int RandomTime() const { return RandomTime_; }
    int Lamp(int i) const;

  protected:
    void OnCreate() override;

  private:
    void Lights();
    void Settle();

    toolkit::GComponent* Root_ = nullptr;
    toolkit::GObject* Panel_ = nullptr;
    toolkit::Transition* Show_ = nullptr;
    toolkit::Controller* Status_ = nullptr;
    toolkit::GObject* SpinBtn_ = nullptr;
    toolkit::GObject* LookSpinBtn_ = nullptr;
    bool Run_ = false;
    int Time_ = 0;
    int RandomTime_ = 5000;
    std::array<toolkit::Controller*, kLamps> Lights_{};
    int temp_Time = -1;  // the last lamp step
    int _list_index = 99999999;
    bool isSound = false;
    bool stopped_ = false;  // the slowing down has begun
    bool videoUsed_ = false;
    bool closing_ = false;
};

// The wheel's prize: collect it, or double it for a video.
class RawardWnd final : public UIBase<RawardWnd> {
  public:
    static constexpr int kPrizes = 8;
    struct Prize {
        int coins, reshuffles, bombs, hints;
    };
    static constexpr std::array<Prize, kPrizes> kTable{{
        {80, 0, 0, 0},
        {0, 1, 0, 0},
        {100, 0, 0, 0},
        {140, 0, 0, 0},
        {0, 0, 1, 0},
        {60, 0, 0, 0},
        {120, 0, 0, 0},
        {0, 0, 0, 1},
    }};

    static void Install();

    RawardWnd() : UIBase("RawardWnd") {}
    using UIBaseWindow::Show;
    uint8_t CanShowAdsBanner() const override { return 255; }

    // Shows prize `i` (1 to 8).
    void Show(int i);
    void Collect();
    void Double();
    // Grants prize `i` times `times`; false for a number that is no prize.
    static bool Grant(int i, int times);
    int Index() const { return index; }

    static inline engine::Vec2 CoinPos_{};

    toolkit::GObject* OkBtn() const { return okBtn_; }
    toolkit::GObject* LookAdsBtn() const { return lookAdsBtn_; }

  protected:
    void OnCreate() override;

  private:
    void Pay();

    std::string RewardStr_;
    int index = 0;
    toolkit::GObject* rewardIcon_ = nullptr;  // "icon" (the base's Icon_ is the theme background)
    toolkit::GObject* light = nullptr;
    toolkit::GObject* okBtn_ = nullptr;
    toolkit::GObject* lookAdsBtn_ = nullptr;
    int Double_ = 1;
    bool paid_ = false;
};

// Three claims of 100 coins a day, each for a video.
class FreeCoinsWnd final : public UIBase<FreeCoinsWnd> {
  public:
    static constexpr int kCoins = 100;
    static constexpr int kClaims = 3;

    static void Install();

    FreeCoinsWnd() : UIBase("FreeCoinsWnd") {}
    void RefashCoin(int value) override { UpdateCoin(value); }
    void Update(int t1, float t2) override;
    void ChangeLge() override { Refresh(); }
    void OnLookAds();
    void Refresh();

    toolkit::GObject* LookAdsBtn() const { return lookAdsBtn; }

  protected:
    void OnCreate() override;

  private:
    toolkit::GObject* lookAdsBtn = nullptr;
    toolkit::GObject* Coin_ = nullptr;
    toolkit::Transition* FreeCoinPlay_ = nullptr;
    bool claiming_ = false;
};

}  // namespace pebblix
