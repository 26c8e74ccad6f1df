#include "link/GameCtrl.h"

namespace pebblix {

GameCtrl& GameCtrl::bInst() {
    static GameCtrl standIn;
    return standIn;
}

}  // namespace pebblix
