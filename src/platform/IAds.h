#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sdk/DemoAdSdk.h"
#include "sdk/DemoMediation.h"

namespace pebblix {

// State of one ad slot.
enum class ADS_STATUS : int32_t { NONE = 0, LOAD = 1, DONE = 2, SHOW = 3, CLOSE = 4 };

// What the wrappers share: the two providers and the play time of this frame.
struct AdsEnv {
    sdk::DemoAdSdk* sdk = nullptr;
    sdk::DemoMediation* relay = nullptr;
    double playTime = 0;  // seconds
};

// One ad slot over one provider. It keeps one ad loaded: an empty slot starts a new load from its
// Update, but never sooner than RefashTime after the previous load began. A full-screen ad's outcome
// (success or not) is held apart from the slot's load state, so a reload that runs while the ad is on
// screen neither loses the outcome nor is lost to it.
class IAds {
  public:
    explicit IAds(AdsEnv& env, std::vector<std::string> ids) : IDs_(std::move(ids)), env_(env) {}
    virtual ~IAds() = default;
    IAds(const IAds&) = delete;
    IAds& operator=(const IAds&) = delete;

    std::vector<std::string> IDs_;
    int IdIndex_ = 0;
    ADS_STATUS Status_ = ADS_STATUS::NONE;  // NONE, LOAD or DONE
    double LastTime_ = 0;                   // seconds until the next automatic load may start
    bool NeedOpen_ = false;                 // banners: show when loaded

    // The outcome of the last show, SHOW (success) or CLOSE (failure), until Update reports it.
    ADS_STATUS Outcome() const { return outcome_; }

    virtual double RefashTime() const { return 15; }
    virtual void BeginLoad(bool onlyLoad = false) = 0;
    virtual void Destroy() = 0;
    // 1 or 0 when a shown ad succeeded or failed since the last call, else -1; runs the reload clock.
    virtual int Update(double dt);
    virtual void Hide() {}
    virtual void Show() {}

    static sdk::DemoAdSdk::AdRequest CreateAdRequest();

  protected:
    void Succeed() { outcome_ = ADS_STATUS::SHOW; }
    void Fail() {
        if (outcome_ != ADS_STATUS::SHOW) outcome_ = ADS_STATUS::CLOSE;
    }
    AdsEnv& env_;

  private:
    ADS_STATUS outcome_ = ADS_STATUS::NONE;
};

// Ad SDK slots: a new ad object per load, the ids tried in turn.
class DirectAds : public IAds {
  public:
    DirectAds(AdsEnv& env, std::vector<std::string> ids, sdk::DemoAdSdk::Format format)
        : IAds(env, std::move(ids)), format_(format) {}
    ~DirectAds() override;
    void BeginLoad(bool onlyLoad = false) override;
    void Destroy() override {}

  protected:
    void LoadId();
    virtual void Subscribe(sdk::DemoAdSdk::Ad& ad);
    virtual void OnLoaded() { Status_ = ADS_STATUS::DONE; }
    virtual void OnLoadFailed() { Status_ = ADS_STATUS::NONE; }
    // Detaches the handlers of an ad object the slot lets go.
    static void Drop(std::shared_ptr<sdk::DemoAdSdk::Ad>& ad);

    sdk::DemoAdSdk::Format format_;
    std::shared_ptr<sdk::DemoAdSdk::Ad> ad_;     // loading or loaded
    std::shared_ptr<sdk::DemoAdSdk::Ad> shown_;  // on screen
};

class BannerAds final : public DirectAds {
  public:
    BannerAds(AdsEnv& env, std::vector<std::string> ids, sdk::DemoAdSdk::BannerPos pos,
              sdk::DemoAdSdk::BannerSize size)
        : DirectAds(env, std::move(ids), sdk::DemoAdSdk::Format::Banner), Pos_(pos), AdSize_(size) {}
    sdk::DemoAdSdk::BannerPos Pos_;
    sdk::DemoAdSdk::BannerSize AdSize_;
    sdk::DemoAdSdk::Ad* bannerView() const { return ad_.get(); }

    void BeginLoad(bool onlyLoad = false) override;
    void Destroy() override;
    void Show() override;
    void Hide() override;

  private:
    void Subscribe(sdk::DemoAdSdk::Ad& ad) override;
    void OnLoaded() override;
    void OnLoadFailed() override { Destroy(); }
};

class InterstitialAds final : public DirectAds {
  public:
    InterstitialAds(AdsEnv& env, std::vector<std::string> ids)
        : DirectAds(env, std::move(ids), sdk::DemoAdSdk::Format::Interstitial) {}
    int OpenTouchTime_ = -1;  // frames count down in 16s from 2000 once shown; -1 = disarmed
    sdk::DemoAdSdk::Ad* interstitial() const { return ad_.get(); }
    int Update(double dt) override;
    void Show() override;

  private:
    void Subscribe(sdk::DemoAdSdk::Ad& ad) override;
};

// The rewarded formats: a shown ad succeeds once the reward is earned and fails when it closes
// without it or cannot show; once it opens (or fails to) it is no longer offered.
class RewardedAds : public DirectAds {
  public:
    double RefashTime() const override { return 20; }
    sdk::DemoAdSdk::Ad* rewardedAd() const { return ad_.get(); }
    void Show() override;

  protected:
    // `what` names the format in the log.
    RewardedAds(AdsEnv& env, std::vector<std::string> ids, sdk::DemoAdSdk::Format format, const char* what)
        : DirectAds(env, std::move(ids), format), what_(what) {}
    // The loaded ad may be shown now.
    virtual bool Offered() const = 0;
    virtual void Withdraw() = 0;

  private:
    void Subscribe(sdk::DemoAdSdk::Ad& ad) override;
    const char* what_;
    bool earned_ = false;
};

class VideoAds final : public RewardedAds {
  public:
    VideoAds(AdsEnv& env, std::vector<std::string> ids)
        : RewardedAds(env, std::move(ids), sdk::DemoAdSdk::Format::Rewarded, "video") {}
    int CanLookVideoTime_ = -1;  // whole seconds of play time when loaded; ready while > 0

  private:
    void OnLoaded() override;
    bool Offered() const override { return CanLookVideoTime_ > 0; }
    void Withdraw() override { CanLookVideoTime_ = -1; }
};

class InterstitialVideoAds final : public RewardedAds {
  public:
    InterstitialVideoAds(AdsEnv& env, std::vector<std::string> ids)
        : RewardedAds(env, std::move(ids), sdk::DemoAdSdk::Format::RewardedInterstitial,
                      "rewarded interstitial") {}
    bool CanLookVideo_ = false;

  private:
    void OnLoaded() override;
    void OnLoadFailed() override;
    bool Offered() const override { return CanLookVideo_; }
    void Withdraw() override { CanLookVideo_ = false; }
};

// Mediation slots: the SDK's events are subscribed once, on the first load.
class RelayBannerAds final : public IAds {
  public:
    RelayBannerAds(AdsEnv& env, std::vector<std::string> ids) : IAds(env, std::move(ids)) {}
    ~RelayBannerAds() override;
    sdk::DemoAdSdk::BannerPos Pos_ = sdk::DemoAdSdk::BannerPos::Bottom;
    bool IsInitEvent_ = false;
    void BeginLoad(bool onlyLoad = false) override;
    void Destroy() override;
    void Show() override;
    void Hide() override;
};

class RelayInterstitialAds final : public IAds {
  public:
    RelayInterstitialAds(AdsEnv& env, std::vector<std::string> ids) : IAds(env, std::move(ids)) {}
    ~RelayInterstitialAds() override;
    int OpenTouchTime_ = -1;
    bool isInitEvent = false;
    void BeginLoad(bool onlyLoad = false) override;
    void Destroy() override {}
    int Update(double dt) override;
    void Show() override;

  private:
    void Opened();
};

class RelayVideoAds final : public IAds {
  public:
    RelayVideoAds(AdsEnv& env, std::vector<std::string> ids) : IAds(env, std::move(ids)) {}
    ~RelayVideoAds() override;
    double RefashTime() const override { return 20; }
    int CanLookVideoTime_ = -1;
    bool IsInitEvent_ = false;
    void BeginLoad(bool onlyLoad = false) override;
    void Destroy() override {}
    void Show() override;

  private:
    void Available(bool yes);
    bool earned_ = false;
};

// Whole seconds of play time as a ready stamp; at least 1, so a video loaded in the first second of
// play still counts as ready.
int ReadyStamp(double playTime);

}  // namespace pebblix
