#pragma once
#include <memory>

#include "ui/UIBase.h"

namespace pebblix {

namespace toolkit {
class GProgressBar;
}

// The piggy bank: fills as link tiles are cleared; once full, three rewarded videos unlock the payout.
class DepositWnd final : public UIBase<DepositWnd> {
  public:
    static constexpr int kVideos = 3;
    static constexpr int kSprites = 30;
    static constexpr float kSpriteGap = 0.015f;  // seconds between two coin sprites
    static constexpr float kSpriteSpeed = 0.02f;

    DepositWnd() : UIBase("DepositWnd") {}

    void Refresh();
    // Watch a video while the bank is locked; claim once it is full and three videos were watched.
    void OnLookAds();
    bool CanClaim() const;

    toolkit::GProgressBar* Bar() const { return bar; }
    toolkit::GObject* BoxLab() const { return boxlab; }
    toolkit::GObject* LookAdsBtn() const { return LookAdsBtn_; }

  protected:
    void OnCreate() override;

  private:
    void Claim();

    toolkit::GProgressBar* bar = nullptr;
    toolkit::GObject* boxlab = nullptr;
    toolkit::GObject* LookAdsBtn_ = nullptr;
};

}  // namespace pebblix
