#pragma once
#include "core/IMgr.h"
#include "core/MessagerBase.h"

namespace pebblix {

// The window root: stacking, window ticks, banner placement and idle reports arrive with the window layer.
class UIRoot : public MessagerBase, public IMgr, public ITime {
  public:
    void InitMgr() override {}
    void OnUpdate(int /*tick*/) override {}
};

}  // namespace pebblix
