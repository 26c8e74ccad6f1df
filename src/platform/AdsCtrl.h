#pragma once
#include "core/IMgr.h"
#include "core/MessagerBase.h"

namespace pebblix {

// Advert control; its handlers arrive with the ad layer.
class AdsCtrl : public MessagerBase, public IMgr {
  public:
    void InitMgr() override {}
};

}  // namespace pebblix
