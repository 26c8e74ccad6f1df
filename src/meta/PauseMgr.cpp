/*
 * Opens the block game's pause window for a message with its tag; other messages get the same
 * answer and open nothing.
 */
#include "meta/PauseMgr.h"

#include "blocks/ElsWnds.h"
#include "core/Msg.h"

namespace pebblix::Moonpail {

void PauseMgr::InitMgr() {
    Bind(MsgID::OpenPauseWnd, [this](IMsg* m) { return OpenPause(m); });
}

IMsgRst* PauseMgr::OpenPause(IMsg* msg) {
    const auto* m = dynamic_cast<const MsgInt*>(msg);
    if (m && m->Value_ == kBlocksTag) ElsPauseWnd::Instance()->Show();
    return MsgRstInt::One();
}

}  // namespace pebblix::Moonpail
