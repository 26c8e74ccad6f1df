#pragma once
#include <array>

#include "ui/UIBase.h"

namespace pebblix::Moonpail {

// The shop messages' free coins: a video pays 75 coins and 5 more for every video watched in this run.
class FreeCoinsWnd final : public UIBase<FreeCoinsWnd> {
  public:
    FreeCoinsWnd() : UIBase("FreeCoinsWnd") {}
    std::string PkgName() const override { return "OtherSystem"; }
    void RefashCoin(int value) override { UpdateCoin(value); }
    void ChangeLge() override { Refresh(); }
    void Refresh();
    void OnLookAds();
    toolkit::GObject* LookAdsBtn() const { return LookAdsBtn_; }

  protected:
    void OnCreate() override;

  private:
    toolkit::GObject* LookAdsBtn_ = nullptr;
    toolkit::GObject* DescLab_ = nullptr;
    bool claiming_ = false;
};

// Three boxes: the player picks one, it opens on an amount drawn apart from the pick, and a video
// doubles it. Blank-area taps do not close it.
class FreeGiftWnd final : public UIBase<FreeGiftWnd> {
  public:
    static constexpr std::array<int, 4> kAmounts{30, 40, 45, 50};

    FreeGiftWnd() : UIBase("FreeGiftWnd") {}
    std::string PkgName() const override { return "OtherSystem"; }
    void ClosePanel() override {}
    void RefashCoin(int value) override { UpdateCoin(value); }
    void ChangeLge() override;
    void close(toolkit::EventContext* ev) override;

    void Pick(int box);
    void OnLookAds();

    const std::array<int, 3>& GiftNum() const { return giftNum; }
    int Index() const { return Index_; }
    bool Picked() const { return picked_; }
    toolkit::GObject* Box(int i) const { return i >= 0 && i < 3 ? _btns[i] : nullptr; }
    toolkit::GObject* LookAdsBtn() const { return LookAdsBtn_; }
    toolkit::GObject* CloseBtn() const { return close_btn; }

  protected:
    void OnCreate() override;

  private:
    void Opened();

    toolkit::Transition* BeginMoveCtrl_ = nullptr;
    toolkit::Transition* Rotate_ = nullptr;
    std::array<toolkit::GObject*, 3> _btns{};
    toolkit::GObject* Point_ = nullptr;
    toolkit::GObject* DescLab_ = nullptr;
    toolkit::GObject* DescLab1_ = nullptr;
    toolkit::GObject* DescLab2_ = nullptr;
    toolkit::GObject* LookAdsBtn_ = nullptr;
    int Index_ = 0;
    bool IsDouble_ = false;
    bool picked_ = false;
    bool paying_ = false;
    std::array<int, 3> giftNum{};
};

}  // namespace pebblix::Moonpail
