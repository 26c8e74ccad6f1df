#pragma once
#include <functional>
#include <string>

#include "sdk/DemoNetwork.h"

namespace pebblix::sdk {

// The demo stand-in for the phone's ad mediation SDK: one app key, a bottom banner, an interstitial
// loaded on request and a rewarded video that the SDK keeps loaded by itself, each reporting through
// the SDK's events (one handler each). The game draws its ads from screen().
class DemoMediation {
  public:
    DemoMediation(DemoNetworkConfig cfg, engine::Random* random);
    void SetConfig(DemoNetworkConfig cfg);
    const DemoNetworkConfig& config() const { return cfg_; }

    // An app key that is not 9 hexadecimal characters is refused with a log line: nothing
    // initializes and no ad loads, as with a wrong key on a phone.
    static bool ValidAppKey(const std::string& key);
    void Init(const std::string& appKey);
    bool initialized() const { return initialized_; }
    std::function<void()> onInitCompleted;
    // The app went to the background (true) or came back: a paused SDK does not advance.
    void OnApplicationPause(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }

    // Rewarded video, loaded by the SDK itself once initialized, again after each show or miss.
    bool IsRewardedVideoAvailable() const { return videoReady_; }
    void ShowRewardedVideo();
    std::function<void(bool)> onRewardedVideoAvailabilityChanged;
    std::function<void()> onRewardedVideoAdOpened, onRewardedVideoAdRewarded, onRewardedVideoAdClosed;
    std::function<void(const std::string&)> onRewardedVideoAdShowFailed;

    void LoadInterstitial();
    bool IsInterstitialReady() const { return interReady_; }
    void ShowInterstitial();
    std::function<void()> onInterstitialAdReady, onInterstitialAdOpened, onInterstitialAdClosed;
    std::function<void(const std::string&)> onInterstitialAdLoadFailed, onInterstitialAdShowFailed;

    void LoadBanner();
    void DisplayBanner() { bannerShown_ = true; }
    void HideBanner() { bannerShown_ = false; }
    void DestroyBanner();
    std::function<void()> onBannerAdLoaded;
    std::function<void(const std::string&)> onBannerAdLoadFailed;

    void Tick(double dt);
    void CloseShowing() { player_.Close(); }
    bool showing() const { return player_.showing(); }
    DemoScreen screen() const;
    int shown() const { return shown_; }

  private:
    struct Load {
        bool active = false;
        double timer = 0;
    };
    // Counts a load down; true once, when it answers.
    bool Answer(Load& l, double dt);
    void VideoLoadLater(double after);

    DemoNetworkConfig cfg_;
    engine::Random* random_;
    DemoPlayer player_;
    bool initStarted_ = false, initialized_ = false, paused_ = false;
    double initTimer_ = 0;
    Load video_, inter_, banner_;
    bool videoReady_ = false, interReady_ = false, bannerLoaded_ = false, bannerShown_ = false;
    int shown_ = 0;
};

}  // namespace pebblix::sdk
