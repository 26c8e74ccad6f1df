#pragma once
#include <vector>

#include "core/IMgr.h"
#include "core/MessagerBase.h"
#include "core/Msg.h"
#include "core/PoolsMgr.h"
#include "engine/current.h"

namespace pebblix {

// The message bus. A send runs every bound handler synchronously, in registration order, and returns
// the last handler's result; payloads go back to their pools right after the dispatch, results at
// the next manager tick.
class MessageCenter : public IMgr, public ITime, public engine::Current<MessageCenter> {
  public:
    MessageCenter();
    ~MessageCenter() override;
    MessageCenter(const MessageCenter&) = delete;
    MessageCenter& operator=(const MessageCenter&) = delete;

    static MessageCenter* Inst() { return Get(); }

    void InitMgr() override {}
    // Appends `mgr` to the messagers asked on every send (no duplicate check).
    void BindMessger(IMessager* mgr);
    static void BindMessger_(IMessager* mgr);
    // Takes a dying messager out, so that it is never asked again.
    void UnbindMessger(IMessager* mgr);

    // With needCbValue false every handler's answer is replaced by an integer 0.
    static IMsgRst* SendMessage(IMsg* msg, bool needCbValue);
    IMsgRst* FindMessager(IMsg* msg, bool needCbValue);
    // Gives the results of the last tick back to their pools.
    void OnUpdate(int tick) override;

    std::vector<IMessager*> Msgr_;
    FifoQueue<IMsgRst*> RecycleData_;

  private:
    int dispatchDepth_ = 0;
    bool hasHoles_ = false;  // messagers removed during a dispatch leave null slots until it ends
};

}  // namespace pebblix
