#pragma once
#include "core/IMgr.h"
#include "core/MessagerBase.h"

namespace pebblix::Moonpail {

// Routes the pause message by game tag; filled with the small windows.
class PauseMgr : public MessagerBase, public IMgr {
  public:
    void InitMgr() override {}
};

}  // namespace pebblix::Moonpail
