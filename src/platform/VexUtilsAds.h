#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/current.h"
#include "engine/scene.h"
#include "platform/AdsMgr.h"
#include "platform/IAds.h"
#include "sdk/DemoAdSdk.h"
#include "sdk/DemoMediation.h"

namespace pebblix {

namespace engine {
class App;
}

class Config;
class AdOverlay;

// The ad component on "main": asks for the player's consent, starts the two providers once it has an
// answer, keeps every slot loaded, shows the full-screen ads asked for and reports each one's outcome
// through the one pending completion, places the banners and shows an interstitial when the player
// comes back to the app. The demo providers' ads are drawn by its overlay.
class VexUtilsAds : public engine::Component, public engine::Current<VexUtilsAds> {
  public:
    static VexUtilsAds* inst() { return Get(); }
    // Banners requested; banners made later start with these.
    static inline bool BannerShowTop_ = false, BannerShowBtm_ = false, BannerShowBig_ = false;
    // The remove-ads product was bought ("REMOVE_ADS").
    static inline bool RemoveAds_ = false;

    struct Settings {
        sdk::DemoNetworkConfig direct;  // "ads.demo…"
        sdk::DemoNetworkConfig relay;   // "ads.relay…"
    };
    static Settings ReadConfig(const Config& config);
    // Adds the component to "main" (or reconfigures the one there) from the game's config, and reads
    // the ad accounts. Nothing is added when "ads.demoEnabled" is false.
    static VexUtilsAds* Install(engine::App& app, const Config& config);

    explicit VexUtilsAds(Settings settings = {});
    ~VexUtilsAds() override;

    void Update() override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationPause(bool paused) override;
    bool ReceiveMessage(std::string_view method, const std::string& arg) override;

    static bool CanLookVideo();
    static bool CanLookInterVideo();
    static bool RemoveAds();
    // Full-screen ads. `action` hears true once the video was watched to the end (the interstitial
    // opened) and false when it was closed early, failed to show or none was loaded; it runs exactly
    // once. While a full-screen ad is on screen another request is refused (false) and the one on
    // screen keeps its completion.
    static void OnShowVideo(std::function<void(bool)> action);
    static void OnShowInterVideo(std::function<void(bool)> action);
    static void OnShowInterstitial(std::function<void(bool)> action);
    static void OnShowBannerBtm();
    static void OnShowTopBanner();
    static void OnShowBigBanner();
    static void BtmBannerDestory();
    static void TopBannerDestory();
    static void BigBannerDestory();
    // The app-open advert of this launch, for a native part that has the game draw it: shown once
    // the ads have started and it has loaded, unless too much of the launch has passed or ads are
    // removed. No completion.
    static void ShowAppOpen();
    // The consent answer of the native part.
    static void OkBack(const std::string& status);

    // Runs and clears the pending completion.
    void CallBack(bool status);
    bool HasPending() const { return static_cast<bool>(CallBack_); }
    bool FullScreenShowing() const;

    int IsChildAds_ = 0;  // 0 no consent answer yet, 1 non-personalized, 2 personalized
    bool isLinkAdsed = false;
    double time = 0;  // seconds to the next start-up attempt
    double t = 0;     // real time when the app last lost focus

    std::unique_ptr<BannerMgr> TopAds_, BtmAds_, BigAds_;
    std::unique_ptr<VideoMgr> VideoAds1_, VideoAds2_;
    std::unique_ptr<InterstitialMgr> InterAds_;
    std::unique_ptr<InterstitialVideoMgr> InterVideoAds_;

    sdk::DemoAdSdk& adSdk() { return *sdk_; }
    sdk::DemoMediation& mediation() { return *relay_; }
    void Configure(Settings settings);
    AdOverlay* overlay() { return overlay_.get(); }

  private:
    void TryStart(double dt);
    void InitAds();
    void OnRelayInit();
    void Refresh();
    void UpdateAppOpen();
    // Wraps a rewarded completion so that success first counts the video for tasks and the piggy bank.
    static std::function<void(bool)> Counting(std::function<void(bool)> action);

    std::function<void(bool)> CallBack_;
    std::unique_ptr<sdk::DemoAdSdk> sdk_;
    std::unique_ptr<sdk::DemoMediation> relay_;
    AdsEnv env_;
    std::unique_ptr<AdOverlay> overlay_;
    bool paused_ = false;
    bool appOpenWanted_ = false;
    std::shared_ptr<sdk::DemoAdSdk::Ad> appOpen_;
};

}  // namespace pebblix
