#pragma once
#include "ui/UIBase.h"

namespace pebblix {

// How the link game is played, from the "?" of a level: links, the clock, bombs and hammers, the props.
class TipsWnd final : public UIBase<TipsWnd> {
  public:
    TipsWnd() : UIBase("TipsWnd") {}
    uint8_t CanShowAdsBanner() const override { return 255; }
    void ChangeLge() override;

  protected:
    void OnCreate() override;
};

}  // namespace pebblix
