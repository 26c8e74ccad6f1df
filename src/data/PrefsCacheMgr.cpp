#include "data/PrefsCacheMgr.h"

#include "engine/app.h"
#include "engine/log.h"
#include "engine/store.h"

namespace pebblix {

namespace {

// Without a cache (before start-up placed it, or while the scene is being torn down) values go
// straight to the store, so nothing is lost; said once, since it points at a set-up fault.
engine::KeyValueStore* DirectStore() {
    static bool warned = false;
    if (!engine::App::HasCurrent()) {
        engine::Log::Error("PrefsCacheMgr: no app, preference not available");
        return nullptr;
    }
    if (!warned) {
        warned = true;
        engine::Log::Warn("PrefsCacheMgr: no cache on \"main\"; using the store directly");
    }
    return &engine::App::Current().store();
}

}  // namespace

// A second cache added while one is in use stays out of the way: the first keeps the data.
PrefsCacheMgr::PrefsCacheMgr(engine::KeyValueStore* store) : Current(false), store_(store) {
    if (store_) seenReloads_ = store_->reloads();
}

PrefsCacheMgr::~PrefsCacheMgr() {
    closing_ = true;
    Flush();
}

void PrefsCacheMgr::Awake() {
    if (!store_ && engine::App::HasCurrent()) {
        store_ = &engine::App::Current().store();
        seenReloads_ = store_->reloads();
    }
    if (!store_) engine::Log::Error("PrefsCacheMgr: no store; changes are kept in memory only");
    if (!IsCurrent())
        engine::Log::Warn("PrefsCacheMgr: a second cache was added; the first one stays in use");
}

void PrefsCacheMgr::Update() {
    // Real time, not game time: a paused game (time scale 0) must still save.
    if (engine::App::HasCurrent()) Tick(engine::App::Current().time().unscaledDeltaTime());
}

void PrefsCacheMgr::OnApplicationPause(bool paused) {
    if (paused) Flush();
}

void PrefsCacheMgr::OnApplicationFocus(bool focused) {
    if (!focused) Flush();
}

void PrefsCacheMgr::Tick(double seconds) {
    time -= static_cast<float>(seconds);
    if (time < 0) {
        time = MaxUpdate;
        Flush();
    }
}

void PrefsCacheMgr::Flush() {
    if (!store_) return;
    for (DataKeyInt* e : PoolKeyInt_) {
        store_->SetInt(e->key, e->value);
        e->changed = false;
    }
    for (DataKeyString* e : PoolKeyString_) {
        store_->SetString(e->key, e->value);
        e->changed = false;
    }
    PoolKeyInt_.clear();
    PoolKeyString_.clear();
    // Also commits the keys other code wrote straight to the store, and retries a refused commit.
    if (store_->pendingCount() > 0) store_->Save();
    if (store_->reloads() != seenReloads_) {
        seenReloads_ = store_->reloads();
        // Every cached value was read while the file was out of reach; the store now has the real ones.
        CacheInt_.clear();
        CacheString_.clear();
        engine::Log::Info("PrefsCacheMgr: saved data arrived; loading it");
        if (OnStoreReloaded && !closing_) OnStoreReloaded();
    }
}

void PrefsCacheMgr::MarkNow() {
    // Negative: the next tick flushes whatever its length.
    time = -1;
}

int PrefsCacheMgr::GetIntImpl(std::string_view key, int defultInt) {
    auto it = CacheInt_.find(key);
    if (it == CacheInt_.end()) {
        const int v = store_ ? store_->GetInt(key, defultInt) : defultInt;
        it = CacheInt_.emplace(std::string(key), DataKeyInt{std::string(key), v, false}).first;
    }
    return it->second.value;
}

void PrefsCacheMgr::SetIntImpl(std::string_view key, int value, bool now) {
    auto it = CacheInt_.find(key);
    if (it == CacheInt_.end())
        it = CacheInt_.emplace(std::string(key), DataKeyInt{std::string(key), 0, false}).first;
    DataKeyInt& e = it->second;
    e.value = value;
    if (!e.changed) {
        e.changed = true;
        PoolKeyInt_.push_back(&e);
    }
    if (now) MarkNow();
}

const std::string& PrefsCacheMgr::GetStringImpl(std::string_view key) {
    auto it = CacheString_.find(key);
    if (it == CacheString_.end()) {
        std::string v = store_ ? store_->GetString(key) : std::string();
        it = CacheString_.emplace(std::string(key), DataKeyString{std::string(key), std::move(v), false})
                 .first;
    }
    return it->second.value;
}

void PrefsCacheMgr::SetStringImpl(std::string_view key, std::string_view value, bool now) {
    auto it = CacheString_.find(key);
    if (it == CacheString_.end())
        it = CacheString_.emplace(std::string(key), DataKeyString{std::string(key), {}, false}).first;
    DataKeyString& e = it->second;
    e.value = value;
    if (!e.changed) {
        e.changed = true;
        PoolKeyString_.push_back(&e);
    }
    if (now) MarkNow();
}

int PrefsCacheMgr::GetInt(std::string_view key, int defultInt) {
    if (inst()) return inst()->GetIntImpl(key, defultInt);
    auto* s = DirectStore();
    return s ? s->GetInt(key, defultInt) : defultInt;
}

void PrefsCacheMgr::SetInt(std::string_view key, int value, bool RightNowChange_) {
    if (inst()) return inst()->SetIntImpl(key, value, RightNowChange_);
    if (auto* s = DirectStore()) {
        s->SetInt(key, value);
        s->Save();
    }
}

std::string PrefsCacheMgr::GetString(std::string_view key) {
    if (inst()) return inst()->GetStringImpl(key);
    auto* s = DirectStore();
    return s ? s->GetString(key) : std::string();
}

void PrefsCacheMgr::SetString(std::string_view key, std::string_view value, bool RightNowChange_) {
    if (inst()) return inst()->SetStringImpl(key, value, RightNowChange_);
    if (auto* s = DirectStore()) {
        s->SetString(key, value);
        s->Save();
    }
}

void PrefsCacheMgr::SaveNow() {
    if (inst()) return inst()->Flush();
    if (auto* s = DirectStore()) s->Save();
}

engine::KeyValueStore* PrefsCacheMgr::Store() {
    if (inst() && inst()->store_) return inst()->store_;
    return engine::App::HasCurrent() ? &engine::App::Current().store() : nullptr;
}

}  // namespace pebblix
