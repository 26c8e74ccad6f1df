#include "core/MessagerBase.h"

#include <utility>

#include "core/MessageCenter.h"

namespace pebblix {

// A virtual call from a constructor would not reach a subclass anyway, so the base's own
// registration runs directly.
MessagerBase::MessagerBase(bool registerNow) {
    if (registerNow) MessagerBase::InitBind();
}

MessagerBase::~MessagerBase() {
    if (MessageCenter::Inst()) MessageCenter::Inst()->UnbindMessger(this);
}

void MessagerBase::InitBind() {
    MessageCenter::BindMessger_(this);
}

bool MessagerBase::TryValue(uint16_t id, MsgHandler*& fun) {
    auto it = Data_.find(id);
    if (it == Data_.end()) return false;
    fun = &it->second;
    return true;
}

void MessagerBase::Bind(MsgID id, MsgHandler h) {
    Bind(static_cast<uint16_t>(id), std::move(h));
}

void MessagerBase::Bind(uint16_t id, MsgHandler h) {
    if (!h) return;  // an empty handler would only block a real one
    Data_.try_emplace(id, std::move(h));
}

}  // namespace pebblix
