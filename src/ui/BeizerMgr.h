#pragma once
#include "core/IMgr.h"
#include "core/MessagerBase.h"

namespace pebblix {

// Coin flights on curves; filled with the effects.
class BeizerMgr : public MessagerBase, public IMgr, public ITime {
  public:
    void InitMgr() override {}
    void OnUpdate(int /*tick*/) override {}
};

}  // namespace pebblix
