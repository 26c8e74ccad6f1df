/*
 * Runs ad slots that load ahead, show on request and report results by polling. Update drives the
 * reload clock and calls BeginLoad on an empty slot; provider callbacks then move Status_ to DONE
 * or back to NONE. After a full-screen Show, callbacks record an outcome through Succeed or Fail,
 * and the next Update returns it. The callbacks capture the slot, so destructors detach them from
 * ad objects and from the shared mediation object.
 */
#include "platform/IAds.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"

namespace pebblix {

namespace {
constexpr int kCountdownStart = 2000;  // armed when an interstitial is shown
constexpr int kCountdownStep = 16;     // one frame
constexpr int kCountdownLow = 17, kCountdownHigh = 1015;

// The countdown of a shown interstitial: true once, when its provider said nothing for long enough.
bool CountdownExpired(int& openTouchTime) {
    // From 2000, successive calls see 2000, 1984 and so on; the 63rd sees 1008, the first value in
    // the window, about a second at 60 frames per second. The caller must then set the counter to
    // -1, since values down to 32 would match again.
    const int c = openTouchTime;
    if (c >= 0) openTouchTime -= kCountdownStep;
    return c >= kCountdownLow && c <= kCountdownHigh;
}
}  // namespace

int ReadyStamp(double playTime) {
    // NaN, infinities and times under 1 give 1, and the cap keeps the cast inside int's range;
    // 75.9 becomes 75.
    if (!std::isfinite(playTime) || playTime < 1) return 1;
    return static_cast<int>(std::min(playTime, 2.0e9));
}

int IAds::Update(double dt) {
    int result = -1;
    if (outcome_ == ADS_STATUS::SHOW) {
        outcome_ = ADS_STATUS::NONE;
        result = 1;
    } else if (outcome_ == ADS_STATUS::CLOSE) {
        outcome_ = ADS_STATUS::NONE;
        result = 0;
    }
    // LastTime_ starts at 0, so the first call just lowers it and a later one loads. The clock
    // runs on below zero while an ad is loaded, so a slot emptied after that refills on the next
    // Update.
    if (LastTime_ < 0 && Status_ == ADS_STATUS::NONE) {
        LastTime_ = RefashTime();
        BeginLoad(true);
    }
    // A NaN subtracted here would stay in LastTime_ and keep the test against 0 false, ending
    // automatic loads.
    if (std::isfinite(dt) && dt > 0) LastTime_ -= dt;
    return result;
}

sdk::DemoAdSdk::AdRequest IAds::CreateAdRequest() {
    sdk::DemoAdSdk::AdRequest r;
    r.keywords = {"game"};
    return r;
}

// ---- ad SDK slots ----

DirectAds::~DirectAds() {
    Drop(ad_);
    Drop(shown_);
}

void DirectAds::Drop(std::shared_ptr<sdk::DemoAdSdk::Ad>& ad) {
    // Resetting the pointer alone is not enough: another owner could keep the ad alive, and its
    // handlers would still call this slot.
    if (!ad) return;
    ad->OnAdLoaded = nullptr;
    ad->OnAdFailedToLoad = nullptr;
    ad->OnAdOpening = nullptr;
    ad->OnUserEarnedReward = nullptr;
    ad->OnAdClosed = nullptr;
    ad->OnAdFailedToShow = nullptr;
    ad.reset();
}

void DirectAds::BeginLoad(bool /*onlyLoad*/) {
    if (Status_ != ADS_STATUS::NONE || IDs_.empty() || !env_.sdk) return;
    IdIndex_ = 0;
    Status_ = ADS_STATUS::LOAD;
    LoadId();
}

void DirectAds::LoadId() {
    Drop(ad_);
    ad_ = env_.sdk->Load(format_, IDs_[static_cast<size_t>(IdIndex_)], CreateAdRequest());
    Subscribe(*ad_);
}

void DirectAds::Subscribe(sdk::DemoAdSdk::Ad& ad) {
    // Comparing this pointer with ad_ ignores load events from an ad already replaced or moved to
    // shown_. Capturing a shared_ptr instead would make the ad own itself.
    sdk::DemoAdSdk::Ad* self = &ad;
    ad.OnAdLoaded = [this, self] {
        if (ad_.get() == self) OnLoaded();
    };
    ad.OnAdFailedToLoad = [this, self](const std::string& error) {
        if (ad_.get() != self) return;
        engine::Log::Info("ads: " + self->unitId() + " did not load: " + error);
        // With three ids, two failures move on to indexes 1 and 2; the third raises IdIndex_ to 3
        // and ends the attempt.
        if (static_cast<size_t>(++IdIndex_) < IDs_.size()) {
            LoadId();
        } else {
            OnLoadFailed();
        }
    };
}

// ---- banners ----

void BannerAds::BeginLoad(bool onlyLoad) {
    // Recorded before the early returns, so a request made during a running load is honoured by
    // OnLoaded.
    if (!onlyLoad) NeedOpen_ = true;
    if (IDs_.empty() || !env_.sdk || Status_ == ADS_STATUS::LOAD) return;
    if (Status_ == ADS_STATUS::NONE) {
        IdIndex_ = 0;
        Status_ = ADS_STATUS::LOAD;
        LoadId();
        return;
    }
    Show();
}

void BannerAds::Subscribe(sdk::DemoAdSdk::Ad& ad) {
    ad.pos = Pos_;
    ad.size = AdSize_;
    DirectAds::Subscribe(ad);
}

void BannerAds::OnLoaded() {
    Status_ = ADS_STATUS::DONE;
    if (NeedOpen_)
        Show();
    else
        Hide();
}

void BannerAds::Destroy() {
    // Must precede Drop, which clears ad_. NeedOpen_ is left alone, so a wanted banner still shows
    // after a later load.
    if (ad_) ad_->Destroy();
    Drop(ad_);
    Status_ = ADS_STATUS::NONE;
}

void BannerAds::Show() {
    if (Status_ != ADS_STATUS::DONE || !ad_) return;
    ad_->pos = Pos_;
    ad_->Show();
}

void BannerAds::Hide() {
    if (ad_) ad_->Hide();
}

// ---- interstitial ----

void InterstitialAds::Subscribe(sdk::DemoAdSdk::Ad& ad) {
    DirectAds::Subscribe(ad);
    // Stopping the countdown here keeps Update from adding a success of its own after the provider
    // has answered.
    auto done = [this] {
        OpenTouchTime_ = -1;
        Succeed();
    };
    ad.OnAdOpening = done;
    ad.OnAdClosed = done;
    // Not a failure the player should pay for: the game goes on as after a shown interstitial.
    ad.OnAdFailedToShow = [done](const std::string& error) {
        engine::Log::Warn("ads: interstitial not shown: " + error);
        done();
    };
}

void InterstitialAds::Show() {
    if (Status_ != ADS_STATUS::DONE || !ad_) return;
    Drop(shown_);
    shown_ = std::move(ad_);
    Status_ = ADS_STATUS::NONE;  // used up: the slot loads the next one
    // Armed before the Show call, so a callback that fires inside it can still disarm the
    // countdown.
    OpenTouchTime_ = kCountdownStart;
    shown_->Show();
}

int InterstitialAds::Update(double dt) {
    const int r = IAds::Update(dt);
    // The countdown stands first in the condition so that it ticks whatever `r` is; a reported
    // outcome takes precedence over the timeout.
    if (CountdownExpired(OpenTouchTime_) && r == -1) {
        OpenTouchTime_ = -1;
        return 1;
    }
    return r;
}

// ---- rewarded video and rewarded interstitial ----

void RewardedAds::Subscribe(sdk::DemoAdSdk::Ad& ad) {
    DirectAds::Subscribe(ad);
    ad.OnAdOpening = [this] { Withdraw(); };
    ad.OnUserEarnedReward = [this] {
        earned_ = true;
        Succeed();
    };
    ad.OnAdClosed = [this] {
        // Fail's own guard is not enough: Update may already have reported the success and cleared
        // it, and closing would then count as a failure.
        if (!earned_) Fail();
    };
    ad.OnAdFailedToShow = [this](const std::string& error) {
        engine::Log::Warn(std::string("ads: ") + what_ + " not shown: " + error);
        Withdraw();
        Fail();
    };
}

void RewardedAds::Show() {
    if (Status_ != ADS_STATUS::DONE || !ad_ || !Offered()) return;
    Drop(shown_);
    shown_ = std::move(ad_);
    Status_ = ADS_STATUS::NONE;
    Withdraw();
    earned_ = false;
    shown_->Show();
}

void VideoAds::OnLoaded() {
    Status_ = ADS_STATUS::DONE;
    CanLookVideoTime_ = ReadyStamp(env_.playTime);
}

void InterstitialVideoAds::OnLoaded() {
    Status_ = ADS_STATUS::DONE;
    CanLookVideo_ = true;
}

void InterstitialVideoAds::OnLoadFailed() {
    Status_ = ADS_STATUS::NONE;
    CanLookVideo_ = false;
}

// ---- mediation banner ----

RelayBannerAds::~RelayBannerAds() {
    // The handlers sit on the shared mediation object and would outlive this slot. A slot that
    // never subscribed leaves them alone, since they may belong to another.
    if (IsInitEvent_ && env_.relay) {
        env_.relay->onBannerAdLoaded = nullptr;
        env_.relay->onBannerAdLoadFailed = nullptr;
    }
}

void RelayBannerAds::BeginLoad(bool onlyLoad) {
    if (!onlyLoad) NeedOpen_ = true;
    // The ids are not passed to the mediation SDK; an empty list just switches this slot off.
    if (IDs_.empty() || !env_.relay || Status_ == ADS_STATUS::LOAD) return;
    if (!IsInitEvent_) {
        IsInitEvent_ = true;
        env_.relay->onBannerAdLoaded = [this] {
            Status_ = ADS_STATUS::DONE;
            if (NeedOpen_)
                Show();
            else
                Hide();
        };
        env_.relay->onBannerAdLoadFailed = [this](const std::string& error) {
            engine::Log::Info("ads: mediation banner did not load: " + error);
            Destroy();
        };
    }
    if (Status_ == ADS_STATUS::NONE) {
        Status_ = ADS_STATUS::LOAD;
        env_.relay->LoadBanner();
        return;
    }
    Show();
}

void RelayBannerAds::Destroy() {
    if (env_.relay) env_.relay->DestroyBanner();
    Status_ = ADS_STATUS::NONE;
}

void RelayBannerAds::Show() {
    if (Status_ == ADS_STATUS::DONE && env_.relay) env_.relay->DisplayBanner();
}

void RelayBannerAds::Hide() {
    if (env_.relay) env_.relay->HideBanner();
}

// ---- mediation interstitial ----

RelayInterstitialAds::~RelayInterstitialAds() {
    if (!isInitEvent || !env_.relay) return;
    auto& r = *env_.relay;
    r.onInterstitialAdReady = nullptr;
    r.onInterstitialAdLoadFailed = nullptr;
    r.onInterstitialAdOpened = r.onInterstitialAdClosed = nullptr;
    r.onInterstitialAdShowFailed = nullptr;
}

void RelayInterstitialAds::Opened() {
    OpenTouchTime_ = -1;
    Succeed();
}

void RelayInterstitialAds::BeginLoad(bool /*onlyLoad*/) {
    if (Status_ != ADS_STATUS::NONE || !env_.relay) return;
    if (!isInitEvent) {
        isInitEvent = true;
        auto& r = *env_.relay;
        r.onInterstitialAdReady = [this] { Status_ = ADS_STATUS::DONE; };
        r.onInterstitialAdLoadFailed = [this](const std::string& error) {
            engine::Log::Info("ads: mediation interstitial did not load: " + error);
            Status_ = ADS_STATUS::NONE;
        };
        r.onInterstitialAdOpened = [this] { Opened(); };
        r.onInterstitialAdClosed = [this] { Opened(); };
        r.onInterstitialAdShowFailed = [this](const std::string& error) {
            engine::Log::Warn("ads: mediation interstitial not shown: " + error);
            Opened();
        };
    }
    Status_ = ADS_STATUS::LOAD;
    env_.relay->LoadInterstitial();
}

void RelayInterstitialAds::Show() {
    if (Status_ != ADS_STATUS::DONE || !env_.relay) return;
    // There is no ad object to hand over here; leaving DONE is what blocks a second Show of the
    // same ad.
    Status_ = ADS_STATUS::NONE;
    OpenTouchTime_ = kCountdownStart;
    env_.relay->ShowInterstitial();
}

int RelayInterstitialAds::Update(double dt) {
    const int r = IAds::Update(dt);
    if (CountdownExpired(OpenTouchTime_) && r == -1) {
        OpenTouchTime_ = -1;
        return 1;
    }
    return r;
}

// ---- mediation rewarded video ----

RelayVideoAds::~RelayVideoAds() {
    if (!IsInitEvent_ || !env_.relay) return;
    auto& r = *env_.relay;
    r.onRewardedVideoAvailabilityChanged = nullptr;
    r.onRewardedVideoAdOpened = r.onRewardedVideoAdRewarded = r.onRewardedVideoAdClosed = nullptr;
    r.onRewardedVideoAdShowFailed = nullptr;
}

void RelayVideoAds::Available(bool yes) {
    if (yes) {
        Status_ = ADS_STATUS::DONE;
        CanLookVideoTime_ = ReadyStamp(env_.playTime);
    } else {
        Status_ = ADS_STATUS::NONE;
        CanLookVideoTime_ = -1;
    }
}

void RelayVideoAds::BeginLoad(bool /*onlyLoad*/) {
    if (Status_ != ADS_STATUS::NONE || !env_.relay) return;
    if (!IsInitEvent_) {
        IsInitEvent_ = true;
        auto& r = *env_.relay;
        r.onRewardedVideoAvailabilityChanged = [this](bool yes) { Available(yes); };
        // An opened video is used up; back at NONE, the slot asks for availability again when the
        // clock allows.
        r.onRewardedVideoAdOpened = [this] { Available(false); };
        r.onRewardedVideoAdRewarded = [this] {
            earned_ = true;
            Succeed();
        };
        r.onRewardedVideoAdClosed = [this] {
            if (!earned_) Fail();
        };
        r.onRewardedVideoAdShowFailed = [this](const std::string& error) {
            engine::Log::Warn("ads: mediation video not shown: " + error);
            Available(false);
            Fail();
        };
    }
    // The SDK loads its video by itself; the slot only follows its availability.
    Available(env_.relay->IsRewardedVideoAvailable());
    // LOAD marks the wait for an availability event; at NONE, Update would ask again whenever the
    // clock ran out.
    if (Status_ == ADS_STATUS::NONE) Status_ = ADS_STATUS::LOAD;
}

void RelayVideoAds::Show() {
    if (CanLookVideoTime_ <= 0 || !env_.relay) return;
    // Cleared before the show, so a reward from the previous video cannot hide a failure of this
    // one.
    earned_ = false;
    env_.relay->ShowRewardedVideo();
}

}  // namespace pebblix
