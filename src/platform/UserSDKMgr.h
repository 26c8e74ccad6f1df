#pragma once
#include <memory>

namespace pebblix {

// Owner of the game-services sign-in; the sign-in itself arrives with the game-services layer.
class UserSDKMgr {
  public:
    static inline std::unique_ptr<UserSDKMgr> inst;
    static void Create() {
        if (!inst) inst = std::make_unique<UserSDKMgr>();
    }
};

}  // namespace pebblix
