#pragma once
#include "ui/UIBase.h"

namespace pebblix {

// A one-time note shown the first time the board brings this tile kind.
class CuiziTipWnd final : public UIBase<CuiziTipWnd> {
  public:
    CuiziTipWnd() : UIBase("CuiziTipWnd") {}

  protected:
    void OnCreate() override;
};

}  // namespace pebblix
