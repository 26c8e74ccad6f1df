/*
 * Connects the game with the phone's native side. SDKUtils installs an Android or iOS bridge on
 * "main"; the game calls its methods, and the base versions mostly warn and do nothing where a
 * platform offers no such feature. Native answers come back by method name through ReceiveMessage.
 * The notch answer leads to InitScreen, which settles the screen size and starts MainScript once;
 * a delayed call does the same if no answer arrives. The system version that comes back is kept
 * for later checks, such as the one in SetBadger.
 */
#include "platform/SDKUtils.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "core/AppParam.h"
#include "core/MainScript.h"
#include "core/Msg.h"
#include "data/LgeLib.h"
#include "data/Localization.h"
#include "data/TaskMgr.h"
#include "engine/app.h"
#include "engine/log.h"
#include "platform/BillingData.h"

namespace pebblix {

namespace {

// Launches counted; more would only risk overflowing the counter.
constexpr int kMaxLaunches = 1'000'000;

// Keeps empty fields: "a||b" gives "a", "" and "b", and an empty input gives one empty field. The
// results are views into s, so the caller's text must outlive them.
std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        size_t p = s.find(sep, start);
        out.push_back(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
        if (p == std::string_view::npos) return out;
        start = p + 1;
    }
}

// Decimal integer of the whole field, surrounding blanks allowed; nullopt otherwise.
bool ParseInt(std::string_view s, int& out) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    // std::from_chars accepts a minus but no plus sign, so a leading plus is taken off first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The number must fill the field: "24a" fails. By then out may already hold 24, which is why
    // callers put 0 in its place when this returns false.
    return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

// Takes arguments of mixed kinds such as flags and numbers, where AndroidUtils::Call takes
// strings. It needs a current app, so the Android methods test ready_ before coming here.
std::string CallNative(std::string_view cls, std::string_view method,
                       std::initializer_list<engine::NativeArg> args) {
    auto* native = engine::App::Current().native();
    if (!native) {
        engine::Log::Error(std::string("native call without a native part: ") + std::string(cls) + "." +
                           std::string(method));
        return {};
    }
    std::vector<engine::NativeArg> a(args);
    return native->CallStatic(cls, method, a);
}

}  // namespace

// Also serves as the list of languages SetLanguage accepts; a key that is not here cannot be
// chosen.
const std::map<std::string, int, std::less<>>& ISDKUtils::Fonts() {
    static const std::map<std::string, int, std::less<>> fonts = {
        {"English", 0}, {"ChineseSimplified", 1}, {"ChineseTraditional", 2}, {"Russian", 3},
        {"French", 4},  {"Spanish", 5},           {"Japanese", 6},           {"Arabic", 7},
        {"Korean", 8},  {"Portuguese", 9},
    };
    return fonts;
}

ISDKUtils::~ISDKUtils() = default;

void ISDKUtils::NotSupported(const char* what) const {
    engine::Log::Warn(std::string("native bridge: ") + what + " is not supported here");
}

// Empty stands for "no price known", also in the Android version when the index is out of range.
std::string ISDKUtils::GetPrice(int /*index*/) const {
    return {};
}
void ISDKUtils::Clipboard(const std::string&, const std::string&) {
    NotSupported("Clipboard");
}
void ISDKUtils::JumpAppStore() {
    NotSupported("JumpAppStore");
}
void ISDKUtils::SendEmail(const std::string&, const std::string&, const std::string&, const std::string&) {
    NotSupported("SendEmail");
}
void ISDKUtils::InitBilling(const std::string&) {
    NotSupported("InitBilling");
}
void ISDKUtils::InitPrices(const std::string&) {
    NotSupported("InitPrices");
}
void ISDKUtils::Pay(const std::string&, std::function<void(bool)>) {
    // No store: the purchase never completes, as a cancelled one.
    NotSupported("Pay");
}
void ISDKUtils::InitBillingBack(int IsSuccess) {
    // Only a failed store start is an error (and is uploaded as one).
    const std::string line = "Init Billing =" + std::to_string(IsSuccess);
    if (IsSuccess == 1)
        engine::Log::Info(line);
    else
        engine::Log::Error(line);
}
// LogMgr::NewUnit takes the empty answer as it is, so such a record goes out with an empty
// country.
std::string ISDKUtils::GetCountryCode() {
    NotSupported("GetCountryCode");
    return {};
}
void ISDKUtils::PayResult(const std::string&) {
    NotSupported("PayResult");
}
std::string ISDKUtils::RequestSign() {
    NotSupported("RequestSign");
    return {};
}
void ISDKUtils::ResultOsVersion(const std::string& version) {
    int v = 0;
    // An unreadable version becomes 0, which counts as older than any system; SetBadger then shows
    // no badge.
    VersionNum_ = ParseInt(version, v) ? v : 0;
    AppParam::VersionNum = VersionNum_;
}
void ISDKUtils::SetApplicationBrightnessTo(float) {
    NotSupported("SetApplicationBrightnessTo");
}
void ISDKUtils::SetBadger(int) {
    NotSupported("SetBadger");
}
void ISDKUtils::JumpAppStoreUrl(const std::string&) {
    NotSupported("JumpAppStoreUrl");
}
void ISDKUtils::SetAbOpen(bool) {
    NotSupported("SetAbOpen");
}
void ISDKUtils::SetVibrator(long long, int) {
    NotSupported("SetVibrator");
}
void ISDKUtils::ShareCancel(const std::string&) {
    NotSupported("ShareCancel");
}
void ISDKUtils::ShareSuccess(const std::string&) {
    NotSupported("ShareSuccess");
}
// An empty id ends LogMgr::OnLogin before the stored record is read, so no visit is counted on
// such a bridge.
std::string ISDKUtils::GetDeviceID() {
    NotSupported("GetDeviceID");
    return {};
}
void ISDKUtils::RequestConsentInfoUpdate(const std::string&, bool, const std::string&) {
    // No consent dialog here: no answer comes, so no ad provider starts.
    NotSupported("RequestConsentInfoUpdate");
}

std::string ISDKUtils::GetLanguage() {
    // A language set through SetLanguage wins over the one CurrentLanguage() reports.
    if (!language.empty()) return language;
    return CurrentLanguage();
}

void ISDKUtils::SetLanguage(const std::string& key) {
    if (!Fonts().contains(key)) {
        engine::Log::Error("SetLanguage: \"" + key + "\" is not a language of the game");
        return;
    }
    // The choice is kept in two places, this field for GetLanguage and LanguageState for the
    // texts; both must change together.
    language = key;
    LanguageState::Instance().SetLanguage(key);
}

void ISDKUtils::GetFitHeight(const std::string& str) {
    auto fields = Split(str, '|');
    // Returns without calling InitScreen, so the start of the game is left to the delayed
    // fallback.
    if (fields.size() < 3) {
        engine::Log::Warn("notch answer with fewer than three fields ignored: " + str);
        return;
    }
    int value = 0;
    // An unreadable height still settles the screen, as one without a notch: "a|b|80" gives 80,
    // "a|b|x" gives 0.
    if (!ParseInt(fields[2], value)) value = 0;
    engine::Log::Info("高度适配:" + str);
    InitScreen(value);
}

void ISDKUtils::InitScreen(int fit) {
    // The first caller wins. A notch answer that comes after the fallback changes nothing, and
    // MainScript is not initialised twice.
    if (isInitScreen) return;
    isInitScreen = true;
    const auto& device = engine::App::Current().device();
    // The notch comes from outside (the native answer or the configuration): a negative or huge one
    // would push the whole UI off screen or size the renderer's surface absurdly.
    const int maxFit = std::max(0, device.screenHeight / 4);
    // With a screen 2400 high the limit is 600: a fit of 700 becomes 600 and -5 becomes 0. The
    // limit itself is held at 0 or above, because std::clamp needs its lower bound not to exceed
    // the upper.
    if (fit < 0 || fit > maxFit) {
        engine::Log::Warn("notch height " + std::to_string(fit) + " is out of range 0.." +
                          std::to_string(maxFit) + "; using " + std::to_string(std::clamp(fit, 0, maxFit)));
        fit = std::clamp(fit, 0, maxFit);
    }
    // All three values are set before MainScript's Init, so whatever it starts sees the final
    // size. A height of 2400 with a fit of 80 leaves 2320.
    AppParam::FitHeight = fit;
    AppParam::ScreenWidth = device.screenWidth;
    AppParam::ScreenHeight = device.screenHeight - fit;
    if (MainScript::inst()) {
        MainScript::inst()->Init();
    } else {
        engine::Log::Error("InitScreen: no MainScript in the scene");
    }
}

// Maps the name of a native answer to its handler. True means the name is known, not that the
// argument was usable; a handler may still ignore it.
bool ISDKUtils::ReceiveMessage(std::string_view method, const std::string& arg) {
    if (method == "GetFitHeight") {
        GetFitHeight(arg);
    } else if (method == "ResultOsVersion") {
        ResultOsVersion(arg);
    } else if (method == "InitBillingBack") {
        int v = 0;
        // An unreadable argument turns into 0 and is therefore logged as a failed store start.
        InitBillingBack(ParseInt(arg, v) ? v : 0);
    } else if (method == "InitPrices") {
        InitPrices(arg);
    } else if (method == "PayResult") {
        PayResult(arg);
    } else if (method == "ShareCancel") {
        ShareCancel(arg);
    } else if (method == "ShareSuccess") {
        ShareSuccess(arg);
    } else {
        return false;
    }
    return true;
}

// ---- Android ----

std::string AndroidUtils::Call(const char* cls, const char* method, std::initializer_list<std::string> args) {
    // Until Init has found a native part, calls end here with an empty string, the same result as
    // an empty native answer.
    if (!ready_) return {};
    std::vector<engine::NativeArg> a(args.begin(), args.end());
    auto* native = engine::App::Current().native();
    return native ? native->CallStatic(cls, method, a) : std::string();
}

void AndroidUtils::Init() {
    // Looked up once. The other methods rely on this flag, so Init has to run before them.
    ready_ = engine::App::HasCurrent() && engine::App::Current().native() != nullptr;
    if (!ready_) engine::Log::Warn("native bridge: no native part; its calls do nothing");
}

void AndroidUtils::Fit() {
    // The return value is not used; the height is taken from the "GetFitHeight" message, which may
    // come later.
    Call(kNotch, "GetHeight", {kActivity});
}

void AndroidUtils::GetOSVersion() {
    // The version is likewise taken from a message, "ResultOsVersion", and stays at its earlier
    // value until then.
    Call(kCommonUtils, "GetAndroidVersion", {});
}

void AndroidUtils::SetAbOpen(bool b) {
    // Written straight to the store: the launch count must survive even the shortest session.
    auto& store = engine::App::Current().store();
    int count = store.GetInt("OpenScreenNum", 0);
    // Brought into range before the increment, so a damaged stored number can neither overflow nor
    // stay negative.
    if (count < 0 || count > kMaxLaunches) {
        engine::Log::Warn("OpenScreenNum " + std::to_string(count) + " is out of range; using " +
                          std::to_string(std::clamp(count, 0, kMaxLaunches)));
        count = std::clamp(count, 0, kMaxLaunches);
    }
    if (b) {
        count = std::min(count + 1, kMaxLaunches);
        store.SetInt("OpenScreenNum", count);
        store.Save();
    }
    // The count already includes this opening: a stored 2 becomes 3 and sends false, a stored 3
    // becomes 4 and sends true. With b false the count stays and the flag is false whatever it is.
    if (ready_) CallNative(kAdsUtils, "SetAdOpen", {count > 3 && b});
}

std::string AndroidUtils::GetPrice(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= SkuPrices_.size()) return {};
    return SkuPrices_[static_cast<size_t>(index)];
}

void AndroidUtils::InitBilling(const std::string& PublicKey) {
    Call(kBilling, "Init", {kActivity, PublicKey});
}

void AndroidUtils::InitPrices(const std::string& prices) {
    if (prices.empty()) return;
    const auto parts = Split(prices, '|');
    // Sized by the product list too, so a position past the reported pairs still reads empty.
    const auto* billing = BillingData::inst();
    // The text is a run of pairs, product then price: "a|1|b|2" has four parts and makes two
    // entries.
    size_t n = parts.size() / 2;
    if (billing) n = std::max(n, billing->SKUS.size());
    // Earlier prices are wiped, so a product absent from the new answer reads empty rather than
    // keeping its old price.
    SkuPrices_.assign(n, std::string());
    if (!billing) {
        engine::Log::Warn("InitPrices: no product list; prices ignored");
        return;
    }
    // A last part without a partner is skipped: "a|1|b" sets a price for a alone. Prices are
    // stored by position in the product list, not by their order in the answer, and the vector is
    // at least as long as that list.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        const int j = billing->IndexOf(parts[i]);
        if (j >= 0 && !parts[i].empty()) SkuPrices_[static_cast<size_t>(j)] = std::string(parts[i + 1]);
    }
}

void AndroidUtils::Pay(const std::string& SKU, std::function<void(bool)> action) {
    // The callback and product are stored before the native call, so a result reported during the
    // call finds its purchase. One purchase is tracked at a time; a new one replaces the one
    // before.
    PayCB_ = std::move(action);
    paySku_ = SKU;
    if (ready_)
        Call(kBilling, "Pay", {kActivity, SKU});
    else
        engine::Log::Error("Pay: no native part; the purchase cannot start");
}

void AndroidUtils::PayResult(const std::string& skuid) {
    // A stray or repeated report must not pay for a product that was not being bought.
    if (!PayCB_ || skuid != paySku_) {
        engine::Log::Warn("PayResult for " + skuid + " without a matching purchase; ignored");
        return;
    }
    // The purchase is cleared before the callback runs. A repeated report then finds nothing to
    // pay for, and a callback that starts another purchase does not have it wiped afterwards. The
    // explicit nullptr is needed because a moved-from std::function has no guaranteed state.
    auto cb = std::move(PayCB_);
    PayCB_ = nullptr;
    paySku_.clear();
    cb(true);
}

void AndroidUtils::Clipboard(const std::string& title, const std::string& context) {
    // The share counts for the daily task whatever the clipboard does.
    TaskMgr::Complete(TaskType::SHARE_GAME_EVE_DAY, 1);
    Call(kAdsUtils, "copyTextToClipboard", {kActivity, title, context});
}

void AndroidUtils::SendEmail(const std::string& email, const std::string& title, const std::string& content,
                             const std::string& error) {
    Call(kAdsUtils, "SendEmail", {kActivity, email, title, content, error});
}

void AndroidUtils::JumpAppStore() {
    Call(kAdsUtils, "JumpAppStore", {kActivity});
}

void AndroidUtils::JumpAppStoreUrl(const std::string& url) {
    Call(kAdsUtils, "JumpAppStoreURL", {kActivity, url});
}

std::string AndroidUtils::RequestSign() {
    return Call(kAdsUtils, "GetAnalyticsInfo", {kActivity});
}

std::string AndroidUtils::GetDeviceID() {
    return Call(kAdsUtils, "GetDeviceID", {kActivity});
}

std::string AndroidUtils::GetCountryCode() {
    return Call(kCommonUtils, "GetCountryCode", {kActivity});
}

void AndroidUtils::SetBadger(int num) {
    // An unchanged number returns early, which saves building the texts and the native call.
    if (num == RedNum_) return;
    RedNum_ = num;
    const std::string title = FormatText(LgeLib::Badger.Current(), "👉👉", "💡💡");
    const std::string text = FormatText(LgeLib::BadgerDesc.Current(), "👉👉", std::to_string(num), "🎁🎁🎁🎁🎁🎁");
    // Older systems have no app-icon badge; the count is still remembered, so it is not retried.
    if (VersionNum_ < 24) return;
    if (ready_)
        CallNative(kCommonUtils, "SetBadger",
                   {std::string(kActivity), static_cast<int64_t>(num), title, text});
}

void AndroidUtils::SetVibrator(long long milliseconds, int amplitude) {
    if (ready_)
        CallNative(
            kCommonUtils, "SetVibrator",
            {std::string(kActivity), static_cast<int64_t>(milliseconds), static_cast<int64_t>(amplitude)});
}

void AndroidUtils::SetApplicationBrightnessTo(float vlaue) {
    // On the activity's UI thread: its window's "screenBrightness" attribute (-1 = the system's).
    if (ready_) CallNative(kActivity, "screenBrightness", {static_cast<double>(vlaue)});
}

void AndroidUtils::ShareCancel(const std::string& value) {
    // Logged as an error, so LogCollect queues it for upload when collecting is on; the iOS
    // version logs plain information.
    engine::Log::Error("ShareCancel is not supported on Android (" + value + ")");
}

void AndroidUtils::ShareSuccess(const std::string& value) {
    engine::Log::Error("ShareSuccess is not supported on Android (" + value + ")");
}

void AndroidUtils::RequestConsentInfoUpdate(const std::string& publisherId, bool flag,
                                            const std::string& privacyUrl) {
    // Without a native part the request is dropped and no consent answer follows from it.
    if (ready_)
        CallNative(kAdsUtils, "RequestConsentInfoUpdate",
                   {publisherId, std::string(kActivity), flag, privacyUrl});
}

// ---- iOS ----

void IOSUtils::InitBilling(const std::string&) {
    engine::Log::Error("内购要去掉");
}

std::string IOSUtils::RequestSign() {
    // Needs no native call. The key sits in the second field because LogMgr::InitMgr reads it
    // there; the order must stay the same on both sides.
    return "1|" + AnalyticsKey_ + "|IOS";
}

void IOSUtils::ShareCancel(const std::string& value) {
    engine::Log::Info("ShareCancel=" + value);
}

void IOSUtils::ShareSuccess(const std::string& value) {
    engine::Log::Info("ShareSuccess=" + value);
}

// ---- the component that installs the bridge ----

void SDKUtils::Awake() {
    auto& app = engine::App::Current();
    // The bridge becomes a component of "main", so without that object none is installed and the
    // screen fallback is not scheduled either.
    engine::GameObject* main = app.scene().Find("main");
    if (!main) {
        engine::Log::Error("SDKUtils: no scene object \"main\"");
        return;
    }
    ISDKUtils* bridge = nullptr;
    if (Variant == "ios") {
        bridge = &main->AddComponent<IOSUtils>();
    } else {
        if (Variant != "android")
            engine::Log::Warn("SDKUtils: unknown bridge \"" + Variant + "\"; using Android");
        bridge = &main->AddComponent<AndroidUtils>();
    }
    // Init comes before Fit: on Android, Fit goes through Call, which does nothing until Init has
    // set ready_.
    bridge->Init();
    bridge->Fit();
    // Whichever comes first, the native answer or this fallback, settles the screen.
    app.DelayedCall(kFallbackSeconds, [bridge] { bridge->InitScreen(0); });
}

void SDKUtils::Start() {
    // Asked in Start, after Awake has installed the bridge; the test covers the case where Awake
    // found no "main".
    if (ISDKUtils* bridge = inst()) bridge->GetOSVersion();
}

}  // namespace pebblix
