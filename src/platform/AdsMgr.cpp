/*
 * Chooses between an ad SDK slot and an optional mediation slot for each kind of advert. The
 * direct slot exists from construction, while AddRelay may add the second later, so every use of
 * the relay tests for null. Show prefers the direct advert, and Update drives both slots so that
 * either can become ready.
 */
#include "platform/AdsMgr.h"

namespace pebblix {

BannerMgr::BannerMgr(AdsEnv& env, std::vector<std::string> ids, sdk::DemoAdSdk::BannerPos pos,
                     sdk::DemoAdSdk::BannerSize size, bool show)
    : DirectAds_(std::make_unique<BannerAds>(env, std::move(ids), pos, size)) {
    DirectAds_->NeedOpen_ = show;
}

void BannerMgr::AddRelay(AdsEnv& env, std::vector<std::string> ids, bool show) {
    // A repeated call keeps the existing slot and its state.
    if (RelayAds_) return;
    RelayAds_ = std::make_unique<RelayBannerAds>(env, std::move(ids));
    RelayAds_->NeedOpen_ = show;
}

void BannerMgr::BeginLoad() {
    DirectAds_->BeginLoad(false);
    if (RelayAds_) RelayAds_->BeginLoad(false);
}

void BannerMgr::HideAds() {
    DirectAds_->Hide();
    // Clearing the wish matters as much as hiding: with the relay's NeedOpen_ still set, the next
    // Update could show its banner again.
    DirectAds_->NeedOpen_ = false;
    if (RelayAds_) {
        RelayAds_->Hide();
        RelayAds_->NeedOpen_ = false;
    }
}

void BannerMgr::Update(double dt) {
    DirectAds_->Update(dt);
    if (!RelayAds_) return;
    RelayAds_->Update(dt);
    // The mediation banner stands in only while the ad SDK has none.
    if (!RelayAds_->NeedOpen_) return;
    // Decided anew on each tick, so the relay banner gives way as soon as the direct one is loaded
    // and returns when that is lost.
    if (DirectAds_->Status_ == ADS_STATUS::DONE)
        RelayAds_->Hide();
    else
        RelayAds_->Show();
}

// The ids are copied into IntersIDs_ first, as it is declared before DirectAds_, and only then
// moved into the slot.
InterstitialMgr::InterstitialMgr(AdsEnv& env, std::vector<std::string> ids)
    : IntersIDs_(ids), DirectAds_(std::make_unique<InterstitialAds>(env, std::move(ids))) {}

void InterstitialMgr::AddRelay(AdsEnv& env) {
    if (!RelayAds_) RelayAds_ = std::make_unique<RelayInterstitialAds>(env, std::vector<std::string>{});
}

bool InterstitialMgr::HasLoaded() const {
    return DirectAds_->Status_ == ADS_STATUS::DONE || (RelayAds_ && RelayAds_->Status_ == ADS_STATUS::DONE);
}

bool InterstitialMgr::Show() {
    if (DirectAds_->Status_ == ADS_STATUS::DONE) {
        DirectAds_->Show();
        return true;
    }
    if (RelayAds_ && RelayAds_->Status_ == ADS_STATUS::DONE) {
        RelayAds_->Show();
        return true;
    }
    return false;
}

int InterstitialMgr::Update(double dt) {
    const int direct = DirectAds_->Update(dt);
    const int relay = RelayAds_ ? RelayAds_->Update(dt) : -1;
    // Both slots have been updated by now; -1 means nothing to report. Direct -1 with relay 2
    // gives 2, and if both report, the direct result wins.
    return direct != -1 ? direct : relay;
}

VideoMgr::VideoMgr(AdsEnv& env, std::vector<std::string> ids)
    : DirectAds_(std::make_unique<VideoAds>(env, std::move(ids))) {}

void VideoMgr::AddRelay(AdsEnv& env) {
    if (!Relay_) Relay_ = std::make_unique<RelayVideoAds>(env, std::vector<std::string>{});
}

// Checks the slots in the same order as Show, so the stamp belongs to the video that Show would
// play. A stamp of zero or less counts as not ready.
int VideoMgr::ReadyTime() const {
    if (DirectAds_->CanLookVideoTime_ > 0) return DirectAds_->CanLookVideoTime_;
    if (Relay_ && Relay_->CanLookVideoTime_ > 0) return Relay_->CanLookVideoTime_;
    return -1;
}

bool VideoMgr::Show() {
    if (DirectAds_->CanLookVideoTime_ > 0) {
        DirectAds_->Show();
        return true;
    }
    if (Relay_ && Relay_->CanLookVideoTime_ > 0) {
        Relay_->Show();
        return true;
    }
    return false;
}

int VideoMgr::Update(double dt) {
    const int direct = DirectAds_->Update(dt);
    const int relay = Relay_ ? Relay_->Update(dt) : -1;
    return direct != -1 ? direct : relay;
}

InterstitialVideoMgr::InterstitialVideoMgr(AdsEnv& env, std::vector<std::string> ids)
    : DirectAds_(std::make_unique<InterstitialVideoAds>(env, std::move(ids))) {}

bool InterstitialVideoMgr::Show() {
    if (!DirectAds_->CanLookVideo_) return false;
    DirectAds_->Show();
    return true;
}

}  // namespace pebblix
