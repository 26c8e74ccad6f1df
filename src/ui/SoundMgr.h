#pragma once
#include "core/IMgr.h"
#include "core/MessagerBase.h"

namespace pebblix {

// Lets the block game, the effects and the economy windows play sounds by message, and holds the
// sound switch. Installs the sound player's effect volume from the player data.
class SoundMgr : public MessagerBase, public IMgr {
  public:
    void InitMgr() override;

    // MsgString with the sound name; answers 1.
    IMsgRst* OnPlaySound(IMsg* msg);
    // MsgInt, 100 = on and anything else off; answers 1.
    IMsgRst* OnSwitchSoundStatus(IMsg* msg);
    // Answers 100 (on) or 0.
    IMsgRst* OnSoundStatus(IMsg* msg);
};

}  // namespace pebblix
