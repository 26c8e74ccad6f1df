/*
 * Routes achievement reports to the service in use, which is a logging one until an account or
 * another service is installed. Both report calls pass through CanReport, which wants a configured
 * id and a signed-in player.
 */
#include "platform/UserSDKMgr.h"

#include "engine/log.h"

namespace pebblix {

UserSDKMgr::UserSDKMgr() : services_(std::make_unique<LoggingGameServices>()) {}
UserSDKMgr::~UserSDKMgr() = default;

void UserSDKMgr::SetUserSDK(std::unique_ptr<UserSDK> sdk) {
    if (!sdk) return;
    // The adapter keeps a reference to the account, and moving the pointer leaves the account
    // where it is. The old adapter goes before the account it refers to.
    services_ = std::make_unique<UserSDKServices>(*sdk);
    userSdk_ = std::move(sdk);
}

void UserSDKMgr::SetServices(std::unique_ptr<IGameServices> s) {
    if (s) services_ = std::move(s);
}

std::string UserSDKMgr::AchievementId(int type) const {
    auto it = achievementIds.find(type);
    return it == achievementIds.end() ? std::string() : it->second;
}

bool UserSDKMgr::CanReport(const std::string& id) const {
    if (id.empty()) {
        engine::Log::Warn("game services: no achievement id configured; not reported");
        return false;
    }
    return services_->SignedIn();
}

void UserSDKMgr::SetAchievement(const std::string& id, int percent) {
    if (CanReport(id)) services_->SetAchievement(id, percent);
}

void UserSDKMgr::SetAchievementStep(const std::string& id, int steps) {
    if (CanReport(id)) services_->SetAchievementStep(id, steps);
}

void UserSDKMgr::ShowingAchievements() {
    if (services_->SignedIn()) services_->ShowingAchievements();
}

}  // namespace pebblix
