#pragma once
#include <array>

#include "core/IMgr.h"

namespace pebblix {

// Preloads the shared UI packages. "UI/Game" is loaded by the start-up; "OtherSystem" and the
// background packages load when first used. A missing package is logged and left out.
class UIPkgMgr : public IMgr {
  public:
    static constexpr std::array<const char*, 2> kPackages = {"UI/UtilsPkg", "UI/1010AddOne"};
    void InitMgr() override;
};

}  // namespace pebblix
