#pragma once
#include <functional>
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

    // The free-coins and free-gift windows; until they are installed the messages only say so.
    // `freeCoinsExists` answers whether the free-coins window is open.
    static inline std::function<void()> openFreeCoins;
    static inline std::function<void()> openFreeGift;
    static inline std::function<bool()> freeCoinsExists;

    // What a free-coins claim pays: more for every rewarded video watched in this run.
    static int FreeGetCoins();

    static void OpenFreeCoinsWnd();
    static void OpenFreeGiftWnd();

  private:
    std::unique_ptr<BillingData> billing_;
};

}  // namespace pebblix::Moonpail
