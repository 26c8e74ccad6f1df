/*
 * Clears the active controller in GameCtrl on destruction, but only if it is this one.
 */
#include "link/CtrlMgr.h"

#include "link/GameCtrl.h"

namespace pebblix {

CtrlMgr::~CtrlMgr() {
    GameCtrl::Forget(this);
}

}  // namespace pebblix
