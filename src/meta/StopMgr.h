#pragma once
#include "core/IMgr.h"
#include "core/MessagerBase.h"

namespace pebblix {

// The idle stop window; its handler arrives with the small windows.
class StopMgr : public MessagerBase, public IMgr {
  public:
    void InitMgr() override {}
};

}  // namespace pebblix
