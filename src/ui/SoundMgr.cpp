/*
 * Turns three sound messages into SoundManager calls. InitMgr binds the handlers; the two that
 * need a value check the message's type and answer 0 with a logged error when it does not fit.
 */
#include "ui/SoundMgr.h"

#include <string>

#include "data/MyData.h"
#include "data/SoundManager.h"
#include "engine/log.h"

namespace pebblix {

void SoundMgr::InitMgr() {
    // Bound before the player data loads, which applies the stored volume at once.
    MyData::BindSoundVolume([](float v) { SoundManager::SetEffectVolume(v); });
    Bind(MsgID::PlayClipSound, [this](IMsg* m) { return OnPlaySound(m); });
    Bind(MsgID::SwitchSoundStatus, [this](IMsg* m) { return OnSwitchSoundStatus(m); });
    Bind(MsgID::GetSoundStatus, [this](IMsg* m) { return OnSoundStatus(m); });
}

IMsgRst* SoundMgr::OnPlaySound(IMsg* msg) {
    // The cast gives null for a null message as well as for one of another type, so both end in
    // the error.
    auto* name = dynamic_cast<MsgString*>(msg);
    if (!name) {
        engine::Log::Error("SoundMgr: PlayClipSound without a sound name");
        return MsgRstInt::Zero();
    }
    SoundManager::PlayClip(name->Value_, 1);
    return MsgRstInt::One();
}

IMsgRst* SoundMgr::OnSwitchSoundStatus(IMsg* msg) {
    auto* status = dynamic_cast<MsgInt*>(msg);
    if (!status) {
        engine::Log::Error("SoundMgr: SwitchSoundStatus without a status");
        return MsgRstInt::Zero();
    }
    // Only the exact on value switches sound on: a status of 1 turns it off.
    SoundManager::SetSoundStatus(status->Value_ == SoundManager::SoundStatusOn);
    return MsgRstInt::One();
}

// The message is not read, so it may be null.
IMsgRst* SoundMgr::OnSoundStatus(IMsg* /*msg*/) {
    return MsgRstInt::Get(SoundManager::SoundStatus() ? SoundManager::SoundStatusOn
                                                      : SoundManager::SoundStatusOff);
}

}  // namespace pebblix
