#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/native.h"

namespace pebblix::sdk {

struct DesktopNativeConfig {
    int notchHeight = 0;             // pixels the answer reports
    double notchAnswerDelay = 0.03;  // seconds; negative = never answer (tests the fallback)
    std::string androidVersion = "33";
    std::string notchAnswer;  // when set, sent as it is instead of the usual answer
    // The analytics registration string "sign|app key|channel"; "" = none (analytics stay off).
    std::string analyticsInfo;
    // When set, the device-id answer as it is; otherwise an id made once and kept in the store.
    std::string deviceIdAnswer;
    std::string dataDir;
    // The consent question: "ask" shows the dialog (once; the answer is kept), "PERSONALIZED" or
    // "NON_PERSONALIZED" answer at once, "none" never answers, anything else is sent as it stands.
    std::string consent = "ask";
    std::string storeUrl;     // the game's store page
    std::string countryCode;  // overrides the locale's region
};

// The test store of the desktop ("utils.Billing").
struct DesktopStoreConfig {
    struct Product {
        std::string id, price;
    };
    std::vector<Product> products;  // the prices the store reports
    bool initOk = true;             // what "InitBillingBack" reports
    bool failPurchases = false;     // a confirmed purchase fails (no answer), as a declined card does
    double answerDelay = 0.2;       // seconds from the confirmation to "PayResult"
};

// The app's native part on the desktop: answers the calls the game makes of a phone, plausibly and
// through the same queue, so every path of the game can run here.
class DesktopNative : public engine::NativePart {
  public:
    DesktopNative(engine::NativeQueue& queue, DesktopNativeConfig cfg)
        : queue_(queue), cfg_(std::move(cfg)) {}

    std::string CallStatic(std::string_view className, std::string_view method,
                           std::span<const engine::NativeArg> args) override;
    void Update(double realDt) override;

    // Every call made, "Class.method", for tests and the log.
    const std::vector<std::string>& calls() const { return calls_; }
    bool adOpenEnabled() const { return adOpen_; }
    // The consent dialog of the game's window: it shows the question with the privacy page and
    // answers "PERSONALIZED" or "NON_PERSONALIZED" once.
    using ConsentFn =
        std::function<void(const std::string& privacyUrl, std::function<void(std::string)> answer)>;
    void SetConsentDialog(ConsentFn fn) { consentDialog_ = std::move(fn); }
    // Shows the app-open advert of a launch (asked once SetAdOpen enables it).
    void SetAppOpenAd(std::function<void()> fn) { appOpen_ = std::move(fn); }
    // Dims the game's window: 0 … 1 the brightness asked for, a negative value the system's.
    void SetBrightnessOverlay(std::function<void(float)> fn) { brightness_ = std::move(fn); }
    // Key of the kept consent answer and the device id in the engine's store.
    static constexpr const char* kConsentKey = "NativeConsent";
    static constexpr const char* kDeviceIdKey = "NativeDeviceId";
    float brightness() const { return brightnessValue_; }
    int badge() const { return badge_; }
    const std::vector<std::string>& openedUrls() const { return opened_; }

    void ConfigureStore(DesktopStoreConfig store) { store_ = std::move(store); }
    const DesktopStoreConfig& store() const { return store_; }
    // Shows the test store's confirmation for a product and its price; the answer goes to
    // AnswerPurchase. Without one the purchase waits for AnswerPurchase.
    using ConfirmFn = std::function<void(const std::string& sku, const std::string& price)>;
    void SetConfirm(ConfirmFn fn) { confirm_ = std::move(fn); }
    // The product waiting for the player's Buy or Cancel, "" when none.
    const std::string& pendingPurchase() const { return pendingSku_; }
    // Buy (true) or Cancel (false) of the pending purchase; a bought one is reported unless the store
    // is set to fail.
    void AnswerPurchase(bool buy);

  private:
    struct Pending {
        double due;
        std::string method, arg;
    };
    void AnswerLater(double delay, std::string method, std::string arg);
    void AskConsent(const std::string& privacyUrl);
    std::string DeviceId();
    bool Open(const std::string& url);

    engine::NativeQueue& queue_;
    DesktopNativeConfig cfg_;
    std::vector<std::string> calls_;
    std::vector<Pending> pending_;
    double now_ = 0;
    bool adOpen_ = false;
    DesktopStoreConfig store_;
    ConfirmFn confirm_;
    std::string pendingSku_;
    ConsentFn consentDialog_;
    bool consentAsking_ = false;
    std::function<void(float)> brightness_;
    std::function<void()> appOpen_;
    float brightnessValue_ = -1;
    int badge_ = 0;
    std::vector<std::string> opened_;
};

}  // namespace pebblix::sdk
