/*
 * Plays a particle burst that returns itself to its pool. SetValue creates the particle node on
 * first use, places and plays it, then schedules `callback` for kLife later. That delayed call is
 * tagged with this object, so reuse, Reset and destruction can each cancel it.
 */
#include "blocks/CrashBox.h"

#include "platform/SDKUtils.h"
#include "toolkit/GTween.h"
#include "ui/EffectLayer.h"

namespace pebblix {

CrashBox::~CrashBox() {
    toolkit::GTween::Kill(static_cast<const void*>(this));
}

const char* CrashBox::Pick(const char* full, const char* light) {
    const ISDKUtils* sdk = SDKUtils::inst();
    return sdk && sdk->VersionNum_ > 23 ? full : light;
}

const char* CrashBox::GetComName() const {
    return Pick("Effect/Huang", "Effect/Min_Huang");
}

CrashBox* CrashBox::SetValue(engine::Vec2 xy) {
    if (!com) {
        com = std::make_unique<ParticleNode>(GetComName());
        callback = [this] { ResetEff(); };
    }
    // The input's y points down, the node's points up.
    com->SetLocalPosition({xy.x, -xy.y});
    PlayEff();
    // Drops the previous use's timer, which would otherwise end this burst early.
    toolkit::GTween::Kill(static_cast<const void*>(this));
    toolkit::GTween::DelayedCall(kLife).SetTarget(static_cast<const void*>(this)).OnComplete(callback);
    return this;
}

void CrashBox::PlayEff() {
    if (com) com->Play();
}

void CrashBox::ResetEff() {
    PoolsMgr::Reset(this);
}

void CrashBox::Reset() {
    toolkit::GTween::Kill(static_cast<const void*>(this));
    if (com) com->Stop();
}

}  // namespace pebblix
