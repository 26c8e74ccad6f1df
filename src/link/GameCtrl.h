#pragma once
#include "link/CtrlMgr.h"

namespace pebblix {

// Which game-mode controller is active. While none is, a plain controller that does nothing stands
// in, so callers never check for none.
class GameCtrl : public CtrlMgr {
  public:
    static CtrlMgr* inst() { return inst_ ? inst_ : &bInst(); }
    static void SelectGame(CtrlMgr* ctrl) { inst_ = ctrl; }
    // Deselects `ctrl` if it is the active one.
    static void Forget(const CtrlMgr* ctrl) {
        if (inst_ == ctrl) inst_ = nullptr;
    }

  private:
    static GameCtrl& bInst();
    static inline CtrlMgr* inst_ = nullptr;
};

}  // namespace pebblix
