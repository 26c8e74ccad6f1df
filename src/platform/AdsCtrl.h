#pragma once
#include <cstdint>

#include "core/IMgr.h"
#include "core/MessagerBase.h"

namespace pebblix {

// Advert control on the bus: banner placement and the full-screen ads, handed to the ad component.
class AdsCtrl : public MessagerBase, public IMgr {
  public:
    static constexpr int kNoPreference = 255;  // banner mask meaning "leave the banners as they are"
    static constexpr int kTop = 1, kBig = 2, kBottom = 4;

    // Rewarded videos and rewarded interstitials watched to the end through the messages this run.
    static inline int OnlineShowVideoNum_ = 0;
    // The banner mask last applied.
    static inline int Current_ = 0;

    AdsCtrl();
    void InitMgr() override;

    // Applies a banner mask from the window root.
    static void ApplyMask(int mask);
};

}  // namespace pebblix
