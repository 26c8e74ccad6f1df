#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/DemoNetwork.h"

namespace pebblix::sdk {

// The demo stand-in for the phone's ad SDK: banners, interstitials, rewarded videos and rewarded
// interstitials, each addressed by an ad unit id of the SDK's own form, one ad object per load with
// its events. Loads answer after a delay and fill at random (DemoNetworkConfig); the ads themselves
// are drawn by the game from screen().
class DemoAdSdk {
  public:
    // Unit ids: the prefix, a 16-digit publisher number, "/" and a 10-digit unit number. The
    // publisher identifier is the prefix and the 16 digits.
    static constexpr std::string_view kIdPrefix = "demo-app-pub-";
    static bool ValidUnitId(std::string_view id);
    static bool ValidPublisherId(std::string_view id);

    enum class Format { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
    enum class BannerPos { Top, Bottom };
    enum class BannerSize { Adaptive, MediumRectangle };

    struct AdRequest {
        std::vector<std::string> keywords;
    };

    // One loaded (or loading) ad. Events run on the main thread, inside Tick or the call that caused
    // them; an ad shown once is used up.
    class Ad {
      public:
        Format format() const { return format_; }
        const std::string& unitId() const { return unitId_; }
        bool loaded() const { return loaded_; }
        bool destroyed() const { return destroyed_; }
        bool visible() const { return visible_; }

        // Full-screen formats: present the ad. Banners: put it on screen.
        void Show();
        // Banners only.
        void Hide();
        // Banners only: gone for good.
        void Destroy();

        std::function<void()> OnAdLoaded;
        std::function<void(const std::string&)> OnAdFailedToLoad;
        std::function<void()> OnAdOpening;
        std::function<void()> OnUserEarnedReward;
        std::function<void()> OnAdClosed;
        std::function<void(const std::string&)> OnAdFailedToShow;

        BannerPos pos = BannerPos::Bottom;
        BannerSize size = BannerSize::Adaptive;

      private:
        friend class DemoAdSdk;
        DemoAdSdk* sdk_ = nullptr;
        Format format_ = Format::Banner;
        std::string unitId_;
        double timer_ = 0;  // until the load answers
        bool loading_ = false, loaded_ = false, destroyed_ = false, visible_ = false, used_ = false;
    };

    DemoAdSdk(DemoNetworkConfig cfg, engine::Random* random);
    void SetConfig(DemoNetworkConfig cfg);
    const DemoNetworkConfig& config() const { return cfg_; }

    // Reports completion after the init delay (never when the config says so).
    void Initialize(std::function<void()> done);
    bool initialized() const { return initialized_; }
    // The phone's switch for iOS: the app is paused while a full-screen ad covers it.
    void SetiOSAppPauseOnBackground(bool pause) { pauseOnBackground_ = pause; }
    bool pauseOnBackground() const { return pauseOnBackground_; }
    // What the further network behind the SDK was told about the player.
    void SetAgeRestrictedUser(bool b) { ageRestricted_ = b; }
    void SetHasUserConsent(bool b) { userConsent_ = b; }
    bool ageRestricted() const { return ageRestricted_; }
    bool userConsent() const { return userConsent_; }

    // Starts loading an ad; its answer comes from Tick as OnAdLoaded or OnAdFailedToLoad.
    std::shared_ptr<Ad> Load(Format format, const std::string& unitId, const AdRequest& request);

    void Tick(double dt);
    // The close button of the full-screen ad on screen.
    void CloseShowing();
    bool showing() const { return player_.showing(); }
    DemoScreen screen() const;
    // Loads started and full-screen ads shown so far, for tests and the log.
    int loads() const { return loads_; }
    int shown() const { return shown_; }

  private:
    void Present(Ad& ad);
    DemoNetworkConfig cfg_;
    engine::Random* random_;
    std::vector<std::shared_ptr<Ad>> ads_;
    DemoPlayer player_;
    double initTimer_ = -1;
    std::function<void()> initDone_;
    bool initialized_ = false, pauseOnBackground_ = false, ageRestricted_ = false, userConsent_ = false;
    int loads_ = 0, shown_ = 0;
};

}  // namespace pebblix::sdk
