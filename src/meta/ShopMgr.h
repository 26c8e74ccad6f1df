#pragma once
#include "core/IMgr.h"
#include "core/MessagerBase.h"

namespace pebblix::Moonpail {

// Coins, shop and piggy bank messages; filled with the economy.
class ShopMgr : public MessagerBase, public IMgr {
  public:
    void InitMgr() override {}
};

}  // namespace pebblix::Moonpail
