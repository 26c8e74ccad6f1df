#pragma once
#include <memory>

#include "core/IMgr.h"
#include "core/MessagerBase.h"
#include "engine/current.h"

namespace pebblix {
class BillingData;
}  // namespace pebblix

namespace pebblix::Moonpail {

// The coin messages: reading, spending and adding coins, the store prices, and opening the shop's
// companion windows.
class ShopMgr : public MessagerBase, public IMgr, public engine::Current<ShopMgr> {
  public:
    ShopMgr();
    ~ShopMgr() override;
    void InitMgr() override;

    static ShopMgr* inst() { return Get(); }

    // What a free-coins claim pays: more for every rewarded video watched in this run.
    static int FreeGetCoins();

    // The free-coins window of the shop messages and the free gift.
    static void OpenFreeCoinsWnd();
    static void OpenFreeGiftWnd();

  private:
    std::unique_ptr<BillingData> billing_;
};

}  // namespace pebblix::Moonpail
