#pragma once
#include "core/IMgr.h"
#include "core/MessagerBase.h"

namespace pebblix {

// Sound messages; filled with the sound player.
class SoundMgr : public MessagerBase, public IMgr {
  public:
    void InitMgr() override {}
};

}  // namespace pebblix
