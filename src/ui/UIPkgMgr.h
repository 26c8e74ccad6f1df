#pragma once
#include "core/IMgr.h"

namespace pebblix {

// Preloads the shared UI packages once the toolkit's package loader is in.
class UIPkgMgr : public IMgr {
  public:
    void InitMgr() override {}
};

}  // namespace pebblix
