#include "core/MessageCenter.h"

#include <algorithm>
#include <string>

#include "engine/log.h"

namespace pebblix {

MessageCenter::MessageCenter() = default;

// Results still queued belong to their pools, which free them; they are not touched here because
// the pools may already be gone at teardown.
MessageCenter::~MessageCenter() = default;

void MessageCenter::BindMessger(IMessager* mgr) {
    if (mgr) Msgr_.push_back(mgr);
}

void MessageCenter::BindMessger_(IMessager* mgr) {
    if (!Inst()) {
        engine::Log::Error("MessageCenter: a messager was built before the message center");
        return;
    }
    Inst()->BindMessger(mgr);
}

void MessageCenter::UnbindMessger(IMessager* mgr) {
    if (dispatchDepth_ > 0) {
        // Keep the indices of the running dispatch loops stable.
        for (auto& m : Msgr_)
            if (m == mgr) m = nullptr, hasHoles_ = true;
        return;
    }
    std::erase(Msgr_, mgr);
}

IMsgRst* MessageCenter::SendMessage(IMsg* msg, bool needCbValue) {
    if (!msg) return nullptr;
    if (!Inst()) {
        engine::Log::Error("MessageCenter: message " + std::to_string(static_cast<int>(msg->ID())) +
                           " sent before the message center exists");
        PoolsMgr::Reset(msg->AsPool());
        return nullptr;
    }
    return Inst()->FindMessager(msg, needCbValue);
}

IMsgRst* MessageCenter::FindMessager(IMsg* msg, bool needCbValue) {
    if (!msg) return nullptr;
    IMsgRst* rst = nullptr;
    const auto id = static_cast<uint16_t>(msg->ID());
    ++dispatchDepth_;
    // The size is read on every step: a messager registered by a handler is asked too.
    for (size_t i = 0; i < Msgr_.size(); ++i) {
        IMessager* m = Msgr_[i];
        MsgHandler* fun = nullptr;
        if (!m || !m->TryValue(id, fun) || !fun || !*fun) continue;
        IMsgRst* r = (*fun)(msg);
        if (!needCbValue) {
            // The handler's own result came from a pool too; it goes back with the others.
            if (r) RecycleData_.push(r);
            r = MsgRstInt::Get(0);
        }
        rst = r;
        RecycleData_.push(r);
    }
    if (--dispatchDepth_ == 0 && hasHoles_) {
        std::erase(Msgr_, nullptr);
        hasHoles_ = false;
    }
    PoolsMgr::Reset(msg->AsPool());
    return rst;
}

void MessageCenter::OnUpdate(int /*tick*/) {
    while (!RecycleData_.empty()) {
        IMsgRst* r = RecycleData_.pop();
        if (r) PoolsMgr::Reset(r->AsPool());
    }
}

}  // namespace pebblix
