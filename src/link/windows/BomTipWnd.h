#pragma once
#include "ui/UIBase.h"

namespace pebblix {

// A one-time note shown the first time the board brings this tile kind.
class BomTipWnd final : public UIBase<BomTipWnd> {
  public:
    BomTipWnd() : UIBase("BomTipWnd") {}

  protected:
    void OnCreate() override;
};

}  // namespace pebblix
