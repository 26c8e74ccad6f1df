/*
 * Simulates a mediation SDK with one rewarded video, one interstitial and one banner, reporting
 * through handlers on the object itself. Init starts a delay, and Tick finishes it, counts down
 * the three loads and then advances the shared player_. The video reloads itself after a miss or a
 * close, while the interstitial and banner wait for a new load call. Loads requested before
 * initialization completes are refused through their failure handlers.
 */
#include "sdk/DemoMediation.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/log.h"

namespace pebblix::sdk {

DemoMediation::DemoMediation(DemoNetworkConfig cfg, engine::Random* random)
    : cfg_(Sane(cfg, "relay")), random_(random) {}

void DemoMediation::SetConfig(DemoNetworkConfig cfg) {
    cfg_ = Sane(cfg, "relay");
}

bool DemoMediation::ValidAppKey(const std::string& key) {
    // The unsigned char parameter matters: isxdigit is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    return key.size() == 9 &&
           std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// A refused key leaves initStarted_ false, so a later call with a valid key still works. After
// that, further calls are ignored.
void DemoMediation::Init(const std::string& appKey) {
    if (initStarted_) return;
    if (!ValidAppKey(appKey)) {
        engine::Log::Error("mediation: app key \"" + appKey +
                           "\" is not 9 hexadecimal characters; not started");
        return;
    }
    initStarted_ = true;
    initTimer_ = cfg_.initSeconds;
}

void DemoMediation::VideoLoadLater(double after) {
    video_.active = true;
    // The load time comes on top of the wait: after a miss the next answer is due in retrySeconds
    // plus one load time.
    video_.timer = after + LoadTime(cfg_);
}

void DemoMediation::ShowRewardedVideo() {
    if (!videoReady_ || player_.showing() || cfg_.failShow) {
        if (onRewardedVideoAdShowFailed)
            onRewardedVideoAdShowFailed(!videoReady_ ? "no video loaded" : "the video could not be shown");
        return;
    }
    // Cleared before the handlers run, so they see no video available and a nested show is
    // refused.
    videoReady_ = false;
    ++shown_;
    DemoPlayer::Events ev;
    ev.rewarded = [this] {
        if (onRewardedVideoAdRewarded) onRewardedVideoAdRewarded();
    };
    ev.closed = [this] {
        if (onRewardedVideoAdClosed) onRewardedVideoAdClosed();
        // Armed after the closed handler, so the next video's countdown starts once the show is
        // over.
        VideoLoadLater(0);
    };
    player_.Start(true, cfg_.videoSeconds, cfg_.videoCloseAfterSeconds, std::move(ev));
    if (onRewardedVideoAvailabilityChanged) onRewardedVideoAvailabilityChanged(false);
    if (onRewardedVideoAdOpened) onRewardedVideoAdOpened();
}

void DemoMediation::LoadInterstitial() {
    if (!initialized_) {
        if (onInterstitialAdLoadFailed) onInterstitialAdLoadFailed("the SDK is not initialized");
        return;
    }
    // A repeated request while one is loading or ready is ignored without an event.
    if (inter_.active || interReady_) return;
    inter_.active = true;
    inter_.timer = LoadTime(cfg_);
}

void DemoMediation::ShowInterstitial() {
    if (!interReady_ || player_.showing() || cfg_.failShow) {
        if (onInterstitialAdShowFailed)
            onInterstitialAdShowFailed(!interReady_ ? "no interstitial loaded"
                                                    : "the interstitial could not be shown");
        return;
    }
    interReady_ = false;
    ++shown_;
    DemoPlayer::Events ev;
    ev.closed = [this] {
        if (onInterstitialAdClosed) onInterstitialAdClosed();
    };
    // No rewarded callback is set and closing starts no new load, so the caller must request the
    // next interstitial.
    player_.Start(false, cfg_.interstitialSeconds, 0, std::move(ev));
    if (!cfg_.silentOpen && onInterstitialAdOpened) onInterstitialAdOpened();
}

void DemoMediation::LoadBanner() {
    if (!initialized_) {
        if (onBannerAdLoadFailed) onBannerAdLoadFailed("the SDK is not initialized");
        return;
    }
    if (banner_.active || bannerLoaded_) return;
    banner_.active = true;
    banner_.timer = LoadTime(cfg_);
}

// Cancels a pending load without an event and forgets the display request, so a banner loaded
// later stays hidden until DisplayBanner is called again.
void DemoMediation::DestroyBanner() {
    banner_.active = false;
    bannerLoaded_ = bannerShown_ = false;
}

bool DemoMediation::Answer(Load& l, double dt) {
    if (!l.active) return false;
    l.timer -= dt;
    if (l.timer > 0) return false;
    // Cleared before returning, so the caller or a handler can arm the same load again, as a video
    // miss does.
    l.active = false;
    return true;
}

void DemoMediation::Tick(double dt) {
    // Pausing freezes everything timed here: initialization, loads and the ad on screen.
    if (paused_) return;
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    if (initStarted_ && !initialized_ && !cfg_.initFail) {
        initTimer_ -= dt;
        if (initTimer_ < 0) {
            initialized_ = true;
            // Armed before the handler and before the video check below, so this tick's dt already
            // counts towards the first video load.
            VideoLoadLater(0);
            if (onInitCompleted) onInitCompleted();
        }
    }
    if (Answer(video_, dt)) {
        if (Fills(cfg_, random_)) {
            // Each ready flag is set before its handler, so the handler can show the ad at once.
            videoReady_ = true;
            if (onRewardedVideoAvailabilityChanged) onRewardedVideoAvailabilityChanged(true);
        } else {
            VideoLoadLater(cfg_.retrySeconds);
        }
    }
    if (Answer(inter_, dt)) {
        if (Fills(cfg_, random_)) {
            interReady_ = true;
            if (onInterstitialAdReady) onInterstitialAdReady();
        } else if (onInterstitialAdLoadFailed) {
            onInterstitialAdLoadFailed("no fill");
        }
    }
    if (Answer(banner_, dt)) {
        if (Fills(cfg_, random_)) {
            bannerLoaded_ = true;
            if (onBannerAdLoaded) onBannerAdLoaded();
        } else if (onBannerAdLoadFailed) {
            onBannerAdLoadFailed("no fill");
        }
    }
    player_.Tick(dt);
}

DemoScreen DemoMediation::screen() const {
    DemoScreen s;
    player_.Fill(s);
    // Needs both the load and DisplayBanner, in either order; a full-screen show does not clear
    // either flag.
    s.bottom = bannerLoaded_ && bannerShown_;
    return s;
}

}  // namespace pebblix::sdk
