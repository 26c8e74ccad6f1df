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
    toolkit::GObject* LookAdsBtn() const { return _LookAdsBtn; }

  protected:
    void OnCreate() override;

  private:
    toolkit::GObject* _LookAdsBtn = nullptr;
    toolkit::GObject* _DescLab = nullptr;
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
    int Index() const { return _Index; }
    bool Picked() const { return picked_; }
    toolkit::GObject* Box(int i) const { return i >= 0 && i < 3 ? _btns[i] : nullptr; }
    toolkit::GObject* LookAdsBtn() const { return _LookAdsBtn; }
    toolkit::GObject* CloseBtn() const { return close_btn; }

  protected:
    void OnCreate() override;

  private:
    void Opened();

    toolkit::Transition* _BeginMoveCtrl = nullptr;
    toolkit::Transition* _Rotate = nullptr;
    std::array<toolkit::GObject*, 3> _btns{};
    toolkit::GObject* _Point = nullptr;
    toolkit::GObject* _DescLab = nullptr;
    toolkit::GObject* _DescLab1 = nullptr;
    toolkit::GObject* _DescLab2 = nullptr;
    toolkit::GObject* _LookAdsBtn = nullptr;
    int _Index = 0;
    bool _IsDouble = false;
    bool picked_ = false;
    bool paying_ = false;
    std::array<int, 3> giftNum{};
};

}  // namespace pebblix::Moonpail
