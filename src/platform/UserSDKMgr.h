#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/current.h"
#include "platform/GameServices.h"

namespace pebblix {

// Owner of the game-services sign-in for the run and the door the game reports achievements through.
// The sign-in itself arrives with the game-services layer; until then the reports go to the logging
// stand-in.
class UserSDKMgr : public engine::Current<UserSDKMgr> {
  public:
    UserSDKMgr();
    ~UserSDKMgr();

    static UserSDKMgr* inst() { return Get(); }

    IGameServices& services() { return *services_; }
    void SetServices(std::unique_ptr<IGameServices> s);

    // The game-services id of the achievement of task type `type` (configuration); empty for none.
    std::map<int, std::string> achievementIds;
    std::string AchievementId(int type) const;

    // Each does nothing (and says so in the log) when nobody is signed in or the id is empty.
    void SetAchievement(const std::string& id, int percent);
    void SetAchievementStep(const std::string& id, int steps);
    void ShowingAchievements();

  private:
    bool CanReport(const std::string& id) const;
    std::unique_ptr<IGameServices> services_;
};

}  // namespace pebblix
