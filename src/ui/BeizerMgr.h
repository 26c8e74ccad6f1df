#pragma once
#include <vector>

#include "core/IMgr.h"
#include "core/MessagerBase.h"

namespace pebblix {

class Beizer;

// Coin flights on curves: a `PlayBeizer` sends 21 coins from its start to its end point, each after a
// random delay below half a second; every arrival sounds, and the message's callback rides on the coin
// made last. The coins move on the manager tick.
class BeizerMgr : public MessagerBase, public IMgr, public ITime {
  public:
    ~BeizerMgr() override;

    void InitMgr() override;
    void OnUpdate(int tick) override;
    // Handler of PlayBeizer (payload MsgCbVec2).
    IMsgRst* OnPlay(IMsg* msg);

    int MaxNum_ = 20;            // coins 0 … MaxNum_ are sent
    std::vector<Beizer*> Data_;  // coins in flight
};

}  // namespace pebblix
