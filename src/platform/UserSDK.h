#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/LifeGuard.h"
#include "platform/GameServices.h"
#include "sdk/LocalGameServices.h"

namespace pebblix {

// Where a leaderboard page starts and the period it covers; the game-services values.
enum class PHB_START : int32_t { TopScores = 1, PlayerCentered = 2 };
enum class PHB_TIME_SPAN : int32_t { Daily = 1, Weekly = 2, AllTime = 3 };

using PhbPage = sdk::ScorePage;
using PhbEntry = sdk::ScoreEntry;
// A page, or null when none arrived.
using PhbPageCb = std::function<void(const PhbPage*)>;
using PhbUsersCb = std::function<void(const std::vector<sdk::PlayerProfile>&)>;

// Everything the game asks of the game-services account. This default is a game without one: it
// reports success and never calls back.
class UserSDK {
  public:
    virtual ~UserSDK() = default;
    virtual bool Login_Zhudong(std::function<void(bool)> /*action*/) { return true; }
    virtual bool Login_JinMo(std::function<void(bool)> /*action*/) { return true; }
    virtual bool SignOut() { return true; }
    virtual bool Status() { return true; }
    virtual bool PopupGravity() { return true; }
    virtual void SetAchievement(const std::string& /*title*/, float /*progress*/) {}
    virtual void SetAchievementStep(const std::string& /*title*/, int /*step*/) {}
    virtual void ReportScore(int64_t /*num*/, const std::string& /*title*/) {}
    virtual void LoadScores(const std::string& /*id*/, PHB_START /*type*/, PHB_TIME_SPAN /*timeType*/,
                            PhbPageCb /*callback*/) {}
    virtual void LoadUsers(const std::vector<std::string>& /*userids*/, PhbUsersCb /*callback*/) {}
    virtual void LoadMore(const std::string& /*token*/, int /*rowCount*/, PhbPageCb /*callback*/) {}
    virtual void ShowingAchievements() {}
    virtual void ShowingLeaderboard() {}
    virtual std::string GetName() { return {}; }
    virtual std::string GetID() { return {}; }
    // Whether this is a real account (the default answers everything and does nothing).
    virtual bool HasServices() const { return false; }
};

// The game-services account of the device (the desktop's local services).
class ArcadeSDK final : public UserSDK {
  public:
    static constexpr double kSilentSignInAfter = 2.0;  // seconds after start
    static constexpr int kPageRows = 30;

    // `later` runs a call after some seconds (the app's delayed call).
    ArcadeSDK(std::unique_ptr<sdk::LocalGameServices> services, sdk::LocalGameServices::Later later);
    ~ArcadeSDK() override;

    bool Login_Zhudong(std::function<void(bool)> action) override;
    bool Login_JinMo(std::function<void(bool)> action) override;
    bool SignOut() override;
    bool Status() override;
    void SetAchievement(const std::string& title, float progress) override;
    void SetAchievementStep(const std::string& title, int step) override;
    void ReportScore(int64_t num, const std::string& title) override;
    void LoadScores(const std::string& id, PHB_START type, PHB_TIME_SPAN timeType,
                    PhbPageCb callback) override;
    void LoadUsers(const std::vector<std::string>& userids, PhbUsersCb callback) override;
    void LoadMore(const std::string& token, int rowCount, PhbPageCb callback) override;
    void ShowingAchievements() override;
    void ShowingLeaderboard() override;
    std::string GetName() override;
    std::string GetID() override;
    bool HasServices() const override { return true; }

    bool mWaitingForAuth = false;
    sdk::LocalGameServices& services() { return *services_; }

  private:
    bool Login(bool interactive, std::function<void(bool)> action);

    std::unique_ptr<sdk::LocalGameServices> services_;
    LifeGuard life_;
};

// The achievement reports of the tasks, through a UserSDK.
class UserSDKServices final : public IGameServices {
  public:
    explicit UserSDKServices(UserSDK& sdk) : sdk_(sdk) {}
    bool SignedIn() const override { return sdk_.Status(); }
    void SetAchievement(const std::string& id, int percent) override {
        sdk_.SetAchievement(id, static_cast<float>(percent));
    }
    void SetAchievementStep(const std::string& id, int steps) override { sdk_.SetAchievementStep(id, steps); }
    void ShowingAchievements() override { sdk_.ShowingAchievements(); }

  private:
    UserSDK& sdk_;
};

}  // namespace pebblix
