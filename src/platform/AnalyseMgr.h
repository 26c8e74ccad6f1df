#pragma once
#include "core/IMgr.h"
#include "core/MessagerBase.h"

namespace pebblix {

// Analytics events; its handlers arrive with the analytics layer.
class AnalyseMgr : public MessagerBase, public IMgr {
  public:
    void InitMgr() override {}
};

}  // namespace pebblix
