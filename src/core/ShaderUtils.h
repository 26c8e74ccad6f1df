#pragma once
#include "core/IMgr.h"

namespace pebblix::Moonpail {

// Holds no state on this engine: the grey look is a renderer feature.
class ShaderUtils : public IMgr {
  public:
    void InitMgr() override {}
};

}  // namespace pebblix::Moonpail
