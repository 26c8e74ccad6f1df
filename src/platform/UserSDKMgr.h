#pragma once
#include "engine/current.h"

namespace pebblix {

// Owner of the game-services sign-in for the run; the sign-in itself arrives with the game-services
// layer.
class UserSDKMgr : public engine::Current<UserSDKMgr> {
  public:
    static UserSDKMgr* inst() { return Get(); }
};

}  // namespace pebblix
