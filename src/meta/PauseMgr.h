#pragma once
#include "core/IMgr.h"
#include "core/MessagerBase.h"

namespace pebblix::Moonpail {

// Routes the pause message by the game's tag: the block game (tag 1) gets its pause window here; the
// link game pauses through its own windows.
class PauseMgr : public MessagerBase, public IMgr {
  public:
    static constexpr int kBlocksTag = 1;
    void InitMgr() override;
    IMsgRst* OpenPause(IMsg* msg);
};

}  // namespace pebblix::Moonpail
