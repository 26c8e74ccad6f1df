/*
 * Holds the shop's product ids by position and passes purchases to the native bridge. The
 * constructor pads the list, then hands the joined ids to the bridge, which must already exist for
 * billing to start. Pay checks the position and the bridge before it forwards the purchase.
 */
#include "platform/BillingData.h"

#include "engine/log.h"
#include "platform/SDKUtils.h"

namespace pebblix {

namespace {
std::vector<std::string> Padded(std::vector<std::string> skus) {
    if (skus.size() < BillingData::kMinSkus) {
        engine::Log::Error("BillingData: " + std::to_string(skus.size()) + " product ids, the shop needs " +
                           std::to_string(BillingData::kMinSkus));
        // Five ids gain two empty ones here; longer lists stay as they are.
        skus.resize(BillingData::kMinSkus);
    }
    return skus;
}
}  // namespace

// SKUS is const, so the padding has to happen in the initialiser.
BillingData::BillingData(std::vector<std::string> skus) : SKUS(Padded(std::move(skus))) {
    std::string joined;
    for (size_t i = 0; i < SKUS.size(); ++i) {
        if (i) joined += '|';
        joined += SKUS[i];
    }
    if (auto* bridge = SDKUtils::inst())
        bridge->InitBilling(joined);
    else
        engine::Log::Error("BillingData: no native bridge; purchases are off");
}

BillingData::~BillingData() = default;

int BillingData::IndexOf(std::string_view sku) const {
    for (size_t i = 0; i < SKUS.size(); ++i)
        if (SKUS[i] == sku) return static_cast<int>(i);
    return -1;
}

bool BillingData::Pay(int index, std::function<void(bool)> cb) {
    // The range tests come first so that the subscript is valid; `cb` is not run on this path.
    if (index < 0 || static_cast<size_t>(index) >= SKUS.size() || SKUS[static_cast<size_t>(index)].empty()) {
        engine::Log::Error("BillingData: no product at position " + std::to_string(index));
        return false;
    }
    auto* bridge = SDKUtils::inst();
    if (!bridge) {
        engine::Log::Error("BillingData: no native bridge; purchase not started");
        return false;
    }
    bridge->Pay(SKUS[static_cast<size_t>(index)], std::move(cb));
    return true;
}

}  // namespace pebblix
