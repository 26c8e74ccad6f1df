/*
 * Forwards the game's account requests to the LocalGameServices object it owns. Both sign-in calls
 * meet in Login, which lets one request run at a time, and the constructor schedules a silent one
 * through the delayed call it is given. Reports and the name and id lookups check for a signed-in
 * player first, while leaderboard and player queries go straight through and hand their answers to
 * the caller's callback.
 */
#include "platform/UserSDK.h"

#include <cmath>

#include "engine/log.h"

namespace pebblix {

ArcadeSDK::ArcadeSDK(std::unique_ptr<sdk::LocalGameServices> services, sdk::LocalGameServices::Later later)
    : services_(std::move(services)) {
    // The delayed call can outlive this object; the token lets it notice that instead of using a
    // dangling `this`.
    LifeGuard::Token alive = life_.token();
    if (later)
        later(kSilentSignInAfter, [this, alive] {
            if (!alive.expired()) Login_JinMo(nullptr);
        });
}

ArcadeSDK::~ArcadeSDK() = default;

// Returns true on every path, so the result says nothing about the outcome; only `action` does.
bool ArcadeSDK::Login(bool interactive, std::function<void(bool)> action) {
    if (services_->SignedIn()) {
        if (action) action(true);
        return true;
    }
    // The completion of a second request while one runs is dropped, so one dialog shows.
    if (mWaitingForAuth) return true;
    // Raised before SignIn, so a completion that ran at once would still clear it; raised
    // afterwards, it could stay set and block later sign-ins.
    mWaitingForAuth = true;
    LifeGuard::Token alive = life_.token();
    services_->SignIn(interactive, [this, alive, action = std::move(action)](bool ok) {
        if (alive.expired()) return;
        mWaitingForAuth = false;
        if (!ok) engine::Log::Info("game services: sign-in failed");
        // The silent sign-in after start passes no action, so it never reaches PopupGravity.
        if (action) {
            if (ok) PopupGravity();
            action(ok);
        }
    });
    return true;
}

bool ArcadeSDK::Login_Zhudong(std::function<void(bool)> action) {
    return Login(true, std::move(action));
}

bool ArcadeSDK::Login_JinMo(std::function<void(bool)> action) {
    return Login(false, std::move(action));
}

bool ArcadeSDK::SignOut() {
    if (services_->SignedIn()) services_->SignOut();
    return true;
}

bool ArcadeSDK::Status() {
    return services_->SignedIn();
}

// A report made while signed out is dropped, not kept for later. Rounding goes to the nearest
// whole number, so 49.5 is sent as 50.
void ArcadeSDK::SetAchievement(const std::string& title, float progress) {
    if (services_->SignedIn()) services_->SetAchievement(title, static_cast<int>(std::lround(progress)));
}

void ArcadeSDK::SetAchievementStep(const std::string& title, int step) {
    if (services_->SignedIn()) services_->IncrementAchievement(title, step);
}

void ArcadeSDK::ReportScore(int64_t num, const std::string& title) {
    if (services_->SignedIn()) services_->ReportScore(title, num);
}

namespace {
// The pointer refers to the lambda's own parameter and is valid only during the callback; a
// receiver must copy what it wants to keep.
std::function<void(std::optional<sdk::ScorePage>)> PageAnswer(PhbPageCb cb) {
    return [cb = std::move(cb)](std::optional<sdk::ScorePage> page) {
        if (cb) cb(page ? &*page : nullptr);
    };
}
}  // namespace

void ArcadeSDK::LoadScores(const std::string& id, PHB_START type, PHB_TIME_SPAN /*timeType*/,
                           PhbPageCb callback) {
    // The local board keeps one all-time list; every period reads it.
    services_->LoadScores(id,
                          type == PHB_START::TopScores ? sdk::LocalGameServices::Start::TopScores
                                                       : sdk::LocalGameServices::Start::PlayerCentered,
                          kPageRows, PageAnswer(std::move(callback)));
}

void ArcadeSDK::LoadUsers(const std::vector<std::string>& userids, PhbUsersCb callback) {
    services_->LoadUsers(userids, [cb = std::move(callback)](std::vector<sdk::PlayerProfile> found) {
        if (cb) cb(found);
    });
}

void ArcadeSDK::LoadMore(const std::string& token, int rowCount, PhbPageCb callback) {
    services_->LoadMore(token, rowCount, PageAnswer(std::move(callback)));
}

void ArcadeSDK::ShowingAchievements() {
    services_->ShowAchievements();
}

void ArcadeSDK::ShowingLeaderboard() {
    services_->ShowLeaderboards();
}

std::string ArcadeSDK::GetName() {
    return services_->SignedIn() ? services_->PlayerName() : std::string();
}

std::string ArcadeSDK::GetID() {
    return services_->SignedIn() ? services_->PlayerId() : std::string();
}

}  // namespace pebblix
