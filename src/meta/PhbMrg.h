#pragma once
#include "core/IMgr.h"
#include "core/MessagerBase.h"

namespace pebblix {

// Leaderboards and the live rank comparison; filled with the leaderboards.
class PhbMrg : public MessagerBase, public IMgr, public ITime {
  public:
    void InitMgr() override {}
    void OnUpdate(int /*tick*/) override {}
};

}  // namespace pebblix
