#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include "engine/current.h"

namespace pebblix {

// The store's product list. Positions are fixed by the shop: 0-3 the coin packs, 4 remove ads, 5 and 6
// the bundles.
class BillingData : public engine::Current<BillingData> {
  public:
    static constexpr size_t kMinSkus = 7;

    // Stores itself in `inst` and starts the store with the ids joined by "|". A list shorter than
    // the shop needs is padded with empty ids, which cannot be bought.
    explicit BillingData(std::vector<std::string> skus);
    ~BillingData();
    BillingData(const BillingData&) = delete;
    BillingData& operator=(const BillingData&) = delete;

    static BillingData* inst() { return Get(); }

    // Starts the purchase of `SKUS[index]`; `cb(true)` runs when the store reports it. A cancelled
    // or failed purchase never calls back. False (and a log line) for an unknown position.
    bool Pay(int index, std::function<void(bool)> cb);
    // First position of `sku`, or -1.
    int IndexOf(std::string_view sku) const;

    const std::vector<std::string> SKUS;

    // The ids start-up configures (from the config); used when the shop manager builds the list.
    static inline std::vector<std::string> configured;

  private:
};

}  // namespace pebblix
