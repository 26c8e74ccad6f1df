/*
 * Steps through the tutorial by sending one message per Update call, pairing each lesson with a
 * closing message, and ends itself at step 8 after nine calls.
 */
#include "blocks/ElsGuide.h"

#include "core/Msg.h"
#include "data/PrefsCacheMgr.h"
#include "engine/store.h"

namespace pebblix::ELS {

bool Guide::Due() {
    auto* store = PrefsCacheMgr::Store();
    return !Skip && (!store || store->GetInt(Key_, 0) == 0);
}

Guide::Guide() {
    auto* store = PrefsCacheMgr::Store();
    // Due must be asked before the mark is stored, or the tutorial would find its own mark and not
    // run.
    OnGuide_ = Due();
    if (store && OnGuide_) store->SetInt(Key_, 1);
}

void Guide::Update() {
    if (!OnGuide_) return;
    // Advanced before sending, so a handler calling Back() makes the next Update repeat this step.
    const int step = Step_++;
    switch (step) {
        case 0:
            Msg::Send(MsgID::ElsGuide1);
            break;
        case 2:
            Msg::Send(MsgID::ElsGuide2);
            break;
        case 4:
            Msg::Send(MsgID::ElsGuide3);
            break;
        case 1:
        case 3:
        case 5:
            Msg::Send(MsgID::ElsUnGuide1, 2);
            break;
        case 6:
            Msg::Send(MsgID::ElsGuideStorage);
            break;
        case 7:
            Msg::Send(MsgID::ElsUnGuide1, 1);
            break;
        case 8:
            OnGuide_ = false;
            Msg::Send(MsgID::ElsExitGuide);
            break;
        default:
            OnGuide_ = false;
            break;
    }
}

}  // namespace pebblix::ELS
