#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/current.h"
#include "engine/scene.h"

namespace pebblix {

// The bridge to the app's native part: one implementation per platform, a component on "main". The
// native part answers by method name with one string, through the engine's native queue.
class ISDKUtils : public engine::Component, public engine::Current<ISDKUtils> {
  public:
    static constexpr const char* ENGLISH = "English";
    static const std::map<std::string, int, std::less<>>& Fonts();

    ~ISDKUtils() override;

    int VersionNum_ = -1;  // the Android API level; -1 until known (and always on iOS)
    std::string language;
    bool isInitScreen = false;

    // In the native part's order. The base has no native part: each call says so once in the log and
    // answers as a phone without the feature would (empty texts, no purchase).
    virtual std::string GetPrice(int index) const;
    virtual void Clipboard(const std::string& title, const std::string& context);
    virtual void JumpAppStore();
    virtual void SendEmail(const std::string& email, const std::string& title, const std::string& content,
                           const std::string& error);
    virtual void Fit() = 0;
    virtual void Init() = 0;
    virtual void InitBilling(const std::string& PublicKey);
    virtual void InitPrices(const std::string& prices);
    virtual void Pay(const std::string& SKU, std::function<void(bool)> action);
    virtual void InitBillingBack(int IsSuccess);
    virtual std::string GetCountryCode();
    virtual void PayResult(const std::string& skuid);
    virtual std::string RequestSign();
    virtual void GetOSVersion() = 0;
    virtual void ResultOsVersion(const std::string& version);
    virtual void SetApplicationBrightnessTo(float vlaue);
    virtual void SetBadger(int num);
    virtual void JumpAppStoreUrl(const std::string& url);
    virtual void SetAbOpen(bool b);
    virtual void SetVibrator(long long milliseconds, int amplitude);
    virtual void ShareCancel(const std::string& value);
    virtual void ShareSuccess(const std::string& value);
    virtual std::string GetDeviceID();
    // The consent question of the ad layer; the answer comes back as "OkBack".
    virtual void RequestConsentInfoUpdate(const std::string& publisherId, bool flag,
                                          const std::string& privacyUrl);

    // The current language: the cached name, else the saved one, else the system language when the
    // game offers it, else English (that fallback is not saved).
    std::string GetLanguage();
    void SetLanguage(const std::string& key);
    // The notch answer "a|b|height": the third field decides; fewer than three fields are ignored.
    void GetFitHeight(const std::string& str);
    // Settles the screen geometry and starts the game, once per process.
    void InitScreen(int fit);

    bool ReceiveMessage(std::string_view method, const std::string& arg) override;

  protected:
    void NotSupported(const char* what) const;
};

// The Android bridge: static methods of the native part's classes. On the desktop the stand-in in
// src/sdk answers them.
class AndroidUtils : public ISDKUtils {
  public:
    static constexpr const char* kCommonUtils = "vex.common.Utils";
    static constexpr const char* kAdsUtils = "VexUtils.AdsUtils";
    static constexpr const char* kNotch = "vex.common.Notch";
    static constexpr const char* kBilling = "utils.Billing";
    // The engine's player class, whose current activity takes the window calls.
    static constexpr const char* kActivity = "pebblix.engine.Player.currentActivity";

    std::string GetPrice(int index) const override;
    void Clipboard(const std::string& title, const std::string& context) override;
    void JumpAppStore() override;
    void SendEmail(const std::string& email, const std::string& title, const std::string& content,
                   const std::string& error) override;
    void Fit() override;
    void Init() override;
    void InitBilling(const std::string& PublicKey) override;
    // "id|price|id|price…": each id found in the product list gets its price; others are skipped.
    void InitPrices(const std::string& prices) override;
    // Replaces any earlier pending purchase.
    void Pay(const std::string& SKU, std::function<void(bool)> action) override;
    std::string GetCountryCode() override;
    // Completes the pending purchase once, and only when it names the product being bought.
    void PayResult(const std::string& skuid) override;
    std::string RequestSign() override;
    void GetOSVersion() override;
    void SetApplicationBrightnessTo(float vlaue) override;
    void SetBadger(int num) override;
    void JumpAppStoreUrl(const std::string& url) override;
    void SetAbOpen(bool b) override;
    void SetVibrator(long long milliseconds, int amplitude) override;
    void ShareCancel(const std::string& value) override;
    void ShareSuccess(const std::string& value) override;
    std::string GetDeviceID() override;
    void RequestConsentInfoUpdate(const std::string& publisherId, bool flag,
                                  const std::string& privacyUrl) override;

    const std::vector<std::string>& SkuPrices() const { return SkuPrices_; }
    bool HasPendingPay() const { return static_cast<bool>(PayCB_); }
    int RedNum() const { return RedNum_; }

  private:
    std::string Call(const char* cls, const char* method, std::initializer_list<std::string> args);
    bool ready_ = false;
    std::vector<std::string> SkuPrices_;
    std::function<void(bool)> PayCB_;
    std::string paySku_;
    int RedNum_ = -1;
};

// The iOS bridge, which does little: most calls do nothing, the rest are not supported.
class IOSUtils : public ISDKUtils {
  public:
    static inline std::string AppId_;         // the game's store app id
    static inline std::string AnalyticsKey_;  // the analytics app key of the registration string

    void Clipboard(const std::string&, const std::string&) override {}
    void Fit() override {}
    void GetOSVersion() override {}
    void Init() override {}
    void JumpAppStore() override {}
    void SendEmail(const std::string&, const std::string&, const std::string&, const std::string&) override {}
    void SetBadger(int) override {}
    void SetVibrator(long long, int) override {}
    void InitBilling(const std::string& PublicKey) override;
    std::string RequestSign() override;
    void ShareCancel(const std::string& value) override;
    void ShareSuccess(const std::string& value) override;
};

// Creates the bridge at scene start and publishes it; runs the start-up handshake.
class SDKUtils : public engine::Component {
  public:
    static ISDKUtils* inst() { return ISDKUtils::Get(); }
    static constexpr double kFallbackSeconds = 0.1;
    // Which bridge to install, "android" or "ios" (set by the app from the config).
    static inline std::string Variant = "android";

    void Awake() override;
    void Start() override;
};

}  // namespace pebblix
