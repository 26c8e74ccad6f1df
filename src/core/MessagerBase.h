#pragma once
#include <cstdint>
#include <unordered_map>

#include "core/Msg.h"

namespace pebblix {

// Anything that holds handlers for the bus.
class IMessager {
  public:
    virtual ~IMessager() = default;
    // Points `fun` at the handler of `id`; false when there is none. The handler stays where it is,
    // so a send never copies it.
    virtual bool TryValue(uint16_t id, MsgHandler*& fun) = 0;
};

// Base of the managers that answer messages. It registers with the message center when built
// (unless told not to: the controller exists before the center) and leaves it when destroyed.
class MessagerBase : public IMessager {
  public:
    explicit MessagerBase(bool registerNow = true);
    ~MessagerBase() override;
    MessagerBase(const MessagerBase&) = delete;
    MessagerBase& operator=(const MessagerBase&) = delete;

    bool TryValue(uint16_t id, MsgHandler*& fun) override;
    // The first handler bound to an id stays; later binds of the same id are ignored.
    void Bind(MsgID id, MsgHandler h);
    void Bind(uint16_t id, MsgHandler h);

  protected:
    // Registers this messager with the message center.
    virtual void InitBind();

    std::unordered_map<uint16_t, MsgHandler> Data_;
};

}  // namespace pebblix
