#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/current.h"
#include "engine/scene.h"

namespace pebblix {

// The bridge to the app's native part: one implementation per platform, a component on "main".
class ISDKUtils : public engine::Component, public engine::Current<ISDKUtils> {
  public:
    static constexpr const char* ENGLISH = "English";
    static const std::map<std::string, int, std::less<>>& Fonts();

    ~ISDKUtils() override;

    int VersionNum_ = -1;
    std::string language;
    bool isInitScreen = false;

    virtual void Init() = 0;
    virtual void Fit() = 0;
    virtual void GetOSVersion() = 0;
    virtual void ResultOsVersion(const std::string& version);
    virtual void SetAbOpen(bool b) = 0;

    // Store billing. The base has no store: prices read empty and purchases never complete.
    virtual std::string GetPrice(int index) const;
    virtual void InitBilling(const std::string& /*PublicKey*/) {}
    virtual void InitPrices(const std::string& /*prices*/) {}
    virtual void Pay(const std::string& /*SKU*/, std::function<void(bool)> /*action*/) {}
    virtual void InitBillingBack(int IsSuccess);
    virtual void PayResult(const std::string& /*skuid*/) {}
    // Shares the game by copying `context` to the clipboard; counts the share task first. The base has
    // no clipboard.
    virtual void Clipboard(const std::string& title, const std::string& context);

    // The notch answer "a|b|height": the third field decides; fewer than three fields are ignored.
    void GetFitHeight(const std::string& str);
    // Settles the screen geometry and starts the game, once per process.
    void InitScreen(int fit);

    bool ReceiveMessage(std::string_view method, const std::string& arg) override;
};

// The Android bridge; on the desktop its native calls are answered by the stand-in in src/sdk.
class AndroidUtils : public ISDKUtils {
  public:
    static constexpr const char* kCommonUtils = "vex.common.Utils";
    static constexpr const char* kAdsUtils = "VexUtils.AdsUtils";
    static constexpr const char* kNotch = "vex.common.Notch";

    void Init() override;
    void Fit() override;
    void GetOSVersion() override;
    void SetAbOpen(bool b) override;

    static constexpr const char* kBilling = "utils.Billing";
    std::string GetPrice(int index) const override;
    void InitBilling(const std::string& PublicKey) override;
    // "id|price|id|price…": each id found in the product list gets its price; others are skipped.
    void InitPrices(const std::string& prices) override;
    // Replaces any earlier pending purchase.
    void Pay(const std::string& SKU, std::function<void(bool)> action) override;
    // Completes the pending purchase once, and only when it names the product being bought.
    void PayResult(const std::string& skuid) override;
    void Clipboard(const std::string& title, const std::string& context) override;
    bool ReceiveMessage(std::string_view method, const std::string& arg) override;

    const std::vector<std::string>& SkuPrices() const { return _SkuPrices; }
    bool HasPendingPay() const { return static_cast<bool>(_PayCB); }

  private:
    bool ready_ = false;
    std::vector<std::string> _SkuPrices;
    std::function<void(bool)> _PayCB;
    std::string paySku_;
};

// Creates the bridge at scene start and publishes it; runs the start-up handshake.
class SDKUtils : public engine::Component {
  public:
    static ISDKUtils* inst() { return ISDKUtils::Get(); }
    static constexpr double kFallbackSeconds = 0.1;

    void Awake() override;
    void Start() override;
};

}  // namespace pebblix
