#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "ui/UIBase.h"

namespace pebblix {

namespace Vex::Time {
class TimeEvent;
}

// The shop: a free rewarded video, and the store offers (coin packs, bundles, remove ads), which are
// wired and priced but kept hidden.
class ShopWnd final : public UIBase<ShopWnd> {
  public:
    static constexpr int kFreeCoins = 100;
    static constexpr int kTimerMs = 500;

    // One purchase button: its position in the product list and the coins it grants (0 = bundle).
    struct Offer {
        const char* panel;
        const char* button;
        int sku;
        int coins;
    };
    // Bundles first, then the coin packs, in the order the buttons are wired.
    static constexpr std::array<Offer, 6> kOffers{{
        {"pack1_panel", "btn", 5, 0},
        {"pack2_panel", "btn", 6, 0},
        {"coin1_panel", "BuyBtn", 0, 200},
        {"coin2_panel", "BuyBtn", 1, 410},
        {"coin3_panel", "BuyBtn", 2, 1200},
        {"coin4_panel", "BuyBtn", 3, 2800},
    }};
    static constexpr int kRemoveAdsSku = 4;

    struct BundleProps {
        int coins, bombs, reshuffles, hints, tiles;
    };
    static BundleProps Bundle(int sku);

    ShopWnd() : UIBase("ShopWnd") {}
    ~ShopWnd() override;

    void close(toolkit::EventContext* ev) override;

    // The button actions, also reachable while the store panels are hidden.
    void OnFree();
    void OnBuy(size_t offer);
    void OnRemoveAds();
    // Enables the free button exactly when a rewarded video is ready.
    void Refresh();

    toolkit::GObject* FreeBtn() const { return FreeBtn_; }
    toolkit::GObject* BuyBtn(size_t offer) const {
        return offer < buyBtns_.size() ? buyBtns_[offer] : nullptr;
    }
    toolkit::GObject* RemoveAdsBtn() const { return RemoveAdsBtn_; }
    int BeginCoins() const { return BeginCoins_; }

  protected:
    void OnCreate() override;

  private:
    static void Reward(size_t offer, LifeToken alive);
    static void RemoveAdsBought(LifeToken alive);

    toolkit::GComponent* Root_ = nullptr;
    toolkit::GObject* FreeBtn_ = nullptr;
    toolkit::GObject* pack_panel = nullptr;
    toolkit::GObject* pack_pane2 = nullptr;
    toolkit::GObject* RemoveAdsBtn_ = nullptr;
    std::array<toolkit::GObject*, 6> buyBtns_{};
    std::shared_ptr<Vex::Time::TimeEvent> Update_;
    int BeginCoins_ = 0;
    bool closing_ = false;
};

// The desktop test store's confirmation: the product and its price, Buy or Cancel (the close button
// or the backdrop). The answer runs once.
class TestStoreWnd final : public UIBase<TestStoreWnd> {
  public:
    TestStoreWnd() : UIBase("DialogWnd") {}
    std::string PkgName() const override { return "UtilsPkg"; }
    uint8_t CanShowAdsBanner() const override { return 255; }

    static void Ask(const std::string& sku, const std::string& price, std::function<void(bool)> answer);
    void Answer(bool buy);
    void close(toolkit::EventContext* ev) override;

    toolkit::GObject* BuyBtn() const { return buyBtn_; }
    toolkit::GObject* CancelBtn() const { return cancelBtn_; }

  protected:
    void OnCreate() override;

  private:
    std::function<void(bool)> answer_;
    toolkit::GObject* buyBtn_ = nullptr;
    toolkit::GObject* cancelBtn_ = nullptr;
    std::shared_ptr<toolkit::GObject> cancelOwned_;
};

}  // namespace pebblix
