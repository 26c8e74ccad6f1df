/*
 * Turns one PlayBeizer message into a group of pooled coins and moves them on each tick until they
 * arrive. InitMgr has to run first, as it binds the message to OnPlay. Data_ holds borrowed coins:
 * each goes back to PoolsMgr on arrival or in the destructor and is not deleted here.
 */
#include "ui/BeizerMgr.h"

#include "core/Msg.h"
#include "core/PoolsMgr.h"
#include "engine/app.h"
#include "engine/log.h"
#include "ui/Effects.h"

namespace pebblix {

namespace {
constexpr int kMaxDelayMs = 500;
constexpr const char* kArrivalSound = "获得金币";
}  // namespace

BeizerMgr::~BeizerMgr() {
    for (Beizer* b : Data_) PoolsMgr::Reset(b);
    Data_.clear();
}

void BeizerMgr::InitMgr() {
    Bind(MsgID::PlayBeizer, [this](IMsg* m) { return OnPlay(m); });
}

IMsgRst* BeizerMgr::OnPlay(IMsg* msg) {
    auto* m = dynamic_cast<MsgCbVec2*>(msg);
    if (!m) {
        engine::Log::Error("BeizerMgr: PlayBeizer needs a start, an end and a callback");
        return MsgRstInt::Get(0);
    }
    for (int i = 0; i <= MaxNum_; ++i) {
        Beizer* b = PoolsMgr::Get<Beizer>();
        if (!b) break;
        // Without a running app there is no random source, so all coins start at once.
        const int delay =
            engine::App::HasCurrent() ? engine::App::Current().random().Range(0, kMaxDelayMs) : 0;
        b->SetValue(m->Vec2Start_, m->Vec2End_, i == MaxNum_ ? m->Cb_ : nullptr, delay);
        Data_.push_back(b);
    }
    return MsgRstInt::Get(1);
}

void BeizerMgr::OnUpdate(int tick) {
    // Last to first, so that removing a coin never skips one; coins added by an arrival's callback
    // start with the next tick.
    for (int i = static_cast<int>(Data_.size()) - 1; i >= 0; --i) {
        // Fetched by index, because a callback that sends more coins can grow Data_ and move its
        // storage, which would invalidate an iterator.
        Beizer* b = Data_[static_cast<size_t>(i)];
        if (!b->OnUpdate(tick)) continue;
        PoolsMgr::Reset(b);
        Data_.erase(Data_.begin() + i);
        Msg::Send(MsgID::PlayClipSound, std::string_view(kArrivalSound));
    }
}

}  // namespace pebblix
