#pragma once
#include "core/IMgr.h"
#include "core/MessagerBase.h"

namespace pebblix {

// The block game's manager; filled with the block game.
class Els1010 : public MessagerBase, public IMgr, public ITime {
  public:
    void InitMgr() override {}
    void OnUpdate(int /*tick*/) override {}
};

}  // namespace pebblix
