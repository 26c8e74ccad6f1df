#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/IAds.h"

namespace pebblix {

// The slot managers: each pairs an ad SDK slot with, once the mediation SDK is up, its mediation
// slot, which is used only while the ad SDK's ad of that kind is not loaded.
class BannerMgr {
  public:
    BannerMgr(AdsEnv& env, std::vector<std::string> ids, sdk::DemoAdSdk::BannerPos pos,
              sdk::DemoAdSdk::BannerSize size, bool show);
    std::unique_ptr<BannerAds> DirectAds_;
    std::unique_ptr<RelayBannerAds> RelayAds_;

    void AddRelay(AdsEnv& env, std::vector<std::string> ids, bool show);
    void BeginLoad();
    void HideAds();
    void Update(double dt);
};

class InterstitialMgr {
  public:
    InterstitialMgr(AdsEnv& env, std::vector<std::string> ids);
    std::vector<std::string> IntersIDs_;
    std::unique_ptr<InterstitialAds> DirectAds_;
    std::unique_ptr<RelayInterstitialAds> RelayAds_;

    void AddRelay(AdsEnv& env);
    bool HasLoaded() const;
    // Shows the ad SDK's interstitial if loaded, else the mediation's; false when neither is.
    bool Show();
    int Update(double dt);
};

class VideoMgr {
  public:
    VideoMgr(AdsEnv& env, std::vector<std::string> ids);
    std::unique_ptr<VideoAds> DirectAds_;
    std::unique_ptr<RelayVideoAds> Relay_;

    void AddRelay(AdsEnv& env);
    // The ready stamp of the video this manager would show; -1 when none is ready.
    int ReadyTime() const;
    bool Show();
    int Update(double dt);
};

class InterstitialVideoMgr {
  public:
    InterstitialVideoMgr(AdsEnv& env, std::vector<std::string> ids);
    std::unique_ptr<InterstitialVideoAds> DirectAds_;

    bool HasLoaded() const { return DirectAds_->CanLookVideo_; }
    bool Show();
    int Update(double dt) { return DirectAds_->Update(dt); }
};

}  // namespace pebblix
