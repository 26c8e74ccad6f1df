#pragma once
#include <string>
#include <vector>

namespace pebblix {

// What the game reports to the phone's game-services account (achievements). The sign-in layer plugs
// the real services in; until then the logging stand-in takes the reports.
class IGameServices {
  public:
    virtual ~IGameServices() = default;
    // Whether a player is signed in; nothing is reported otherwise.
    virtual bool SignedIn() const = 0;
    // A standard achievement at `percent` (100 unlocks it).
    virtual void SetAchievement(const std::string& id, int percent) = 0;
    // An incremental achievement at `steps`.
    virtual void SetAchievementStep(const std::string& id, int steps) = 0;
    // The services' own achievements screen.
    virtual void ShowingAchievements() = 0;
};

// Writes every report to the log and keeps it, so the game's side can be checked without an account.
class LoggingGameServices final : public IGameServices {
  public:
    struct Report {
        std::string id;
        int value = 0;
        bool steps = false;
    };

    bool SignedIn() const override { return signedIn; }
    void SetAchievement(const std::string& id, int percent) override;
    void SetAchievementStep(const std::string& id, int steps) override;
    void ShowingAchievements() override;

    bool signedIn = true;
    std::vector<Report> reports;
    int screens = 0;
};

}  // namespace pebblix
