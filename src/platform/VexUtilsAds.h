#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/current.h"
#include "engine/scene.h"
#include "sdk/DemoAds.h"

namespace pebblix {

namespace engine {
class App;
}

class Config;
class AdOverlay;

// State of one ad slot.
enum class ADS_STATUS : int32_t { NONE = 0, LOAD = 1, DONE = 2, SHOW = 3, CLOSE = 4 };

// The ad component on "main": owns the ad provider, ticks it each frame, draws its ads and keeps the
// one pending completion of a full-screen ad.
class VexUtilsAds : public engine::Component, public engine::Current<VexUtilsAds> {
  public:
    static VexUtilsAds* inst() { return Get(); }
    // Banners requested; shown while requested and loaded.
    static inline bool BannerShowTop_ = false, BannerShowBtm_ = false, BannerShowBig_ = false;

    // The provider settings from "ads.demo…" of the config.
    static sdk::DemoAdsConfig ReadConfig(const Config& config);
    // Adds the component to "main" (or reconfigures the one there) from the game's config. Nothing is
    // added when "ads.demoEnabled" is false. Call once the game object exists, before start-up runs.
    static VexUtilsAds* Install(engine::App& app, const Config& config);

    explicit VexUtilsAds(sdk::DemoAdsConfig cfg = {});
    ~VexUtilsAds() override;

    void Update() override;

    static bool CanLookVideo();
    static bool CanLookInterVideo();
    static bool RemoveAds();
    // Full-screen ads: `action` hears true when the video was watched to the end (the interstitial was
    // seen), false when it was closed early, not loaded, or another ad is on screen.
    static void OnShowVideo(std::function<void(bool)> action);
    static void OnShowInterVideo(std::function<void(bool)> action);
    static void OnShowInterstitial(std::function<void(bool)> action);
    static void OnShowBannerBtm();
    static void OnShowTopBanner();
    static void OnShowBigBanner();
    static void BtmBannerDestory();
    static void TopBannerDestory();
    static void BigBannerDestory();

    // Runs and clears the pending completion.
    void CallBack(bool status);
    bool HasPending() const { return static_cast<bool>(CallBack_); }
    ADS_STATUS Status(sdk::DemoAds::Kind k) const;

    sdk::DemoAds& provider() { return *ads_; }
    AdOverlay* overlay() { return overlay_.get(); }

  private:
    void Show(sdk::DemoAds::Kind kind, std::function<void(bool)> action);
    void Refresh();

    std::function<void(bool)> CallBack_;
    std::unique_ptr<sdk::DemoAds> ads_;
    std::unique_ptr<AdOverlay> overlay_;
    std::optional<bool> result_;  // an ad that ended, told at the next update
    std::optional<sdk::DemoAds::Kind> resultKind_;
};

}  // namespace pebblix
