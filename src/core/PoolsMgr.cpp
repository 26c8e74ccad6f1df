/*
 * Hands out pooled objects by type and takes them back for reuse. A Get passes through Ensure,
 * which builds the manager on demand, and PoolOf, which does the same for the type's pool, and
 * ends with a queued object or a new one from the pool's factory. On release the object's own type
 * picks the pool, which queues it, drops it or leaves it alone. A pool lists what it made in
 * owned_, queued or handed out, so Shutdown can free it all.
 */
#include "core/PoolsMgr.h"

#include "engine/run_scope.h"

#include <array>
#include <string>

#include "core/Msg.h"
#include "engine/log.h"
#include "engine/run_scope.h"

namespace pebblix {

PoolsMgr* PoolsMgr::inst = nullptr;
bool PoolsMgr::shuttingDown_ = false;

void PoolBase::Reset(IPool* pools) {
    pools->Reset();
    if (pools->Reseted()) return;  // already queued: never twice
    // An object this pool did not make stays with whoever made it; queuing it could hand out
    // memory that its owner frees.
    if (!Owns(pools)) return;
    // With the default maxCount of 999, a release that finds 999 objects waiting deletes this one
    // instead of queuing it.
    if (static_cast<int>(queue.size()) >= maxCount) {
        Drop(pools);
        return;
    }
    pools->SetReseted(true);
    queue.push(pools);
}

PoolsGeneral::PoolsGeneral(PoolType _type) : PoolBase(_type) {}

PoolsGeneral::~PoolsGeneral() {
    for (IPool* obj : owned_) {
        obj->owner_ = nullptr;
        delete obj;
    }
}

IPool* PoolsGeneral::Create() {
    if (!t) {
        engine::Log::Error("PoolsMgr: no class is known for pool type " +
                           std::to_string(static_cast<int>(type)));
        return nullptr;
    }
    IPool* obj = t();
    obj->owner_ = this;
    // Taken before the push, so it is the object's own index: 0 for the first. Drop relies on it.
    obj->slot_ = owned_.size();
    owned_.push_back(obj);
    ++CreateCount;
    obj->SetReseted(false);
    return obj;
}

IPool* PoolsGeneral::Get() {
    if (queue.empty()) return Create();
    IPool* obj = queue.pop();
    obj->SetReseted(false);
    return obj;
}

// Removes without searching or shifting: the last entry moves into the freed slot. With owned_ as
// A, B, C, dropping A leaves C, B and sets C's slot_ to 0. The object must belong to this pool,
// since its slot_ is used as an index unchecked.
void PoolsGeneral::Drop(IPool* obj) {
    IPool* last = owned_.back();
    owned_[obj->slot_] = last;
    last->slot_ = obj->slot_;
    owned_.pop_back();
    obj->owner_ = nullptr;
    obj->Dispose();
    delete obj;
}

PoolsMgr::PoolsMgr() : dic(static_cast<size_t>(PoolType::Max)) {}

PoolsMgr* PoolsMgr::Ensure() {
    if (shuttingDown_) return nullptr;
    if (!inst) {
        inst = new PoolsMgr();
        // Shutdown returns at once when there is no instance, so an earlier manual call does no
        // harm here.
        engine::RunScope::AtEnd(&PoolsMgr::Shutdown);
    }
    return inst;
}

// Returns a reference so that callers can also store a factory. The type must already be in range,
// because it indexes the array directly.
PoolFactory& PoolsMgr::RegisteredFactory(PoolType type) {
    // Kept apart from the pools so that what the pools have learnt survives a Shutdown.
    static std::array<PoolFactory, static_cast<size_t>(PoolType::Max)> table = [] {
        std::array<PoolFactory, static_cast<size_t>(PoolType::Max)> t{};
        // The null pointer only carries the type T to the lambda; it is never dereferenced.
        auto put = [&t]<class T>(T*) { t[static_cast<size_t>(T::kPoolType)] = &Make<T>; };
        put(static_cast<MsgRstInt*>(nullptr));
        put(static_cast<MsgRstLong*>(nullptr));
        put(static_cast<MsgRstStr*>(nullptr));
        put(static_cast<MsgRstBool*>(nullptr));
        put(static_cast<MsgRstListTaskData*>(nullptr));
        put(static_cast<MsgNil*>(nullptr));
        put(static_cast<MsgInt*>(nullptr));
        put(static_cast<MsgInt2*>(nullptr));
        put(static_cast<MsgInt2Cb*>(nullptr));
        put(static_cast<MsgInt3*>(nullptr));
        put(static_cast<MsgInt4*>(nullptr));
        put(static_cast<MsgLong*>(nullptr));
        put(static_cast<MsgString*>(nullptr));
        put(static_cast<MsgString2*>(nullptr));
        put(static_cast<MsgIntVec2*>(nullptr));
        put(static_cast<MsgVec*>(nullptr));
        put(static_cast<MsgInt2Vec2*>(nullptr));
        put(static_cast<MsgTaskData*>(nullptr));
        put(static_cast<MsgCallBackBool*>(nullptr));
        put(static_cast<MsgCbVec2*>(nullptr));
        put(static_cast<MsgVec2B*>(nullptr));
        put(static_cast<Msg1010GroupUI*>(nullptr));
        put(static_cast<MsgTaskType*>(nullptr));
        put(static_cast<MsgStringLong*>(nullptr));
        return t;
    }();
    return table[static_cast<size_t>(type)];
}

void PoolsMgr::ReportTypeClash(PoolType type) {
    engine::Log::Error("PoolsMgr: pool type " + std::to_string(static_cast<int>(type)) +
                       " is claimed by two classes");
}

PoolsGeneral* PoolsMgr::PoolOf(PoolType type) {
    auto& slot = dic[static_cast<size_t>(type)];
    if (!slot) {
        slot = std::make_unique<PoolsGeneral>(type);
        // The pool keeps its own copy of the factory, so a later change to the table must also be
        // passed to SetFactory.
        slot->SetFactory(RegisteredFactory(type));
    }
    return slot.get();
}

IPool* PoolsMgr::Get(PoolType type) {
    PoolsMgr* mgr = Ensure();
    if (!mgr) return nullptr;
    return mgr->GetValue(type);
}

IPool* PoolsMgr::GetValue(PoolType type) {
    if (!InRange(type)) {
        engine::Log::Error("PoolsMgr: no pool type " + std::to_string(static_cast<int>(type)));
        return nullptr;
    }
    return PoolOf(type)->Get();
}

void PoolsMgr::Reset(IPool* pools) {
    if (!pools) return;
    if (PoolsMgr* mgr = Ensure()) mgr->ResetValue(pools);
}

void PoolsMgr::ResetValue(IPool* obj) {
    const PoolType type = obj->GetPoolType();
    if (!InRange(type)) {
        engine::Log::Error("PoolsMgr: released an object of no pool type " +
                           std::to_string(static_cast<int>(type)));
        return;
    }
    auto& slot = dic[static_cast<size_t>(type)];
    if (!slot) {
        // No pool of this type has made anything yet, so the object is not ours to keep.
        PoolOf(type);
        return;
    }
    slot->Reset(obj);
}

PoolBase* PoolsMgr::FindPool(PoolType type) {
    if (!inst || !InRange(type)) return nullptr;
    return inst->dic[static_cast<size_t>(type)].get();
}

void PoolsMgr::Shutdown() {
    if (!inst || shuttingDown_) return;
    // While this is set Ensure returns null, so a destructor that releases or requests a pooled
    // object cannot start a new manager.
    shuttingDown_ = true;
    PoolsMgr* dying = inst;
    inst = nullptr;
    delete dying;
    // Lowered again so that the next Get can build a fresh manager.
    shuttingDown_ = false;
}

}  // namespace pebblix
