#pragma once
#include "core/IMgr.h"
#include "core/MessagerBase.h"

namespace pebblix {

// The common base of a game mode run by a manager: its state and the pause and play messages.
class GameCoreBase : public MessagerBase, public IMgr, public ITime {
  public:
    enum class GameCoreStatus { NONE = 0, PLAYER = 1, STOP = 2, OVER = 3 };

    void InitMgr() override;
    // The mode's number: 0 here, 1 the block game.
    virtual int Tag() const { return 0; }
    virtual IMsgRst* Close(IMsg* msg);
    void OnUpdate(int tick) override;
    virtual IMsgRst* Over(IMsg* msg);
    virtual IMsgRst* Play(IMsg* msg);
    virtual IMsgRst* Pause(IMsg* msg);
    virtual IMsgRst* Restart(IMsg* msg);
    virtual IMsgRst* Start(IMsg* msg);

    GameCoreStatus Status() const { return Status_; }

  protected:
    GameCoreStatus Status_ = GameCoreStatus::NONE;
};

}  // namespace pebblix
