#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/current.h"
#include "platform/GameServices.h"
#include "platform/UserSDK.h"

namespace pebblix {

// Owner of the game-services sign-in for the run (`UserSDK_`) and the door the game reports
// achievements through. Without an account installed it keeps the default UserSDK, which signs nobody
// in and calls nothing back.
class UserSDKMgr : public engine::Current<UserSDKMgr> {
  public:
    UserSDKMgr();
    ~UserSDKMgr();

    static UserSDKMgr* inst() { return Get(); }

    IGameServices& services() { return *services_; }
    void SetServices(std::unique_ptr<IGameServices> s);
    // The account in use; also becomes where the achievement reports go.
    UserSDK& userSdk() { return *userSdk_; }
    void SetUserSDK(std::unique_ptr<UserSDK> sdk);
    // The current run's account, or null.
    static UserSDK* Sdk() { return Get() ? Get()->userSdk_.get() : nullptr; }

    // The game-services id of the achievement of task type `type` (configuration); empty for none.
    std::map<int, std::string> achievementIds;
    std::string AchievementId(int type) const;

    // Each does nothing (and says so in the log) when nobody is signed in or the id is empty.
    void SetAchievement(const std::string& id, int percent);
    void SetAchievementStep(const std::string& id, int steps);
    void ShowingAchievements();

  private:
    bool CanReport(const std::string& id) const;
    std::unique_ptr<UserSDK> userSdk_ = std::make_unique<UserSDK>();
    std::unique_ptr<IGameServices> services_;
};

}  // namespace pebblix
