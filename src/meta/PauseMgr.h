#pragma once
#include "core/IMgr.h"
#include "core/MessagerBase.h"

namespace pebblix::Moonpail {

// Routes the pause message by game tag: the block game's pause window for its tag; the link game opens
// its own.
class PauseMgr : public MessagerBase, public IMgr {
  public:
    static constexpr int kBlocksTag = 1;

    void InitMgr() override;
    IMsgRst* OpenPause(IMsg* msg);
};

}  // namespace pebblix::Moonpail
