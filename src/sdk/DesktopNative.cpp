/*
 * Answers the native calls of the game on a desktop. CallStatic picks the case by name, returns a
 * few answers directly and hands others to AnswerLater, which holds them with a due time until
 * Update posts them to the queue. Purchases and consent take a longer way: the question goes to a
 * callback, and the reply comes back through AnswerPurchase or the dialog's answer function before
 * it is queued. The clock is the sum of the steps given to Update, so delayed answers move only
 * while Update is called.
 */
#include "sdk/DesktopNative.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/app.h"
#include "engine/log.h"

namespace pebblix::sdk {

namespace {
// A missing argument, or one of another type, reads as an empty string, so the cases in CallStatic
// need no count or type checks of their own.
std::string ArgString(std::span<const engine::NativeArg> args, size_t i) {
    if (i < args.size())
        if (auto* s = std::get_if<std::string>(&args[i])) return *s;
    return {};
}

bool ArgBool(std::span<const engine::NativeArg> args, size_t i) {
    if (i < args.size())
        if (auto* b = std::get_if<bool>(&args[i])) return *b;
    return false;
}

// The held type must match exactly: a double at this place is not converted and reads as 0.
int64_t ArgInt(std::span<const engine::NativeArg> args, size_t i) {
    if (i < args.size())
        if (auto* v = std::get_if<int64_t>(&args[i])) return *v;
    return 0;
}

double ArgDouble(std::span<const engine::NativeArg> args, size_t i) {
    if (i < args.size())
        if (auto* v = std::get_if<double>(&args[i])) return *v;
    return 0;
}

// Percent-encodes everything but the unreserved characters, so no text can add fields to the URL.
std::string Encode(const std::string& s) {
    std::string out;
    // The bytes are taken as unsigned because isalnum is undefined for negative values, and a
    // negative char would print as eight hex digits instead of two.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Room for a percent sign, two digits and the terminator: a space becomes "%20", and
            // each byte of a UTF-8 character gets its own triple.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

// Only web pages are opened: a configured or passed address cannot start another program.
bool IsWebUrl(const std::string& url) {
    return url.starts_with("https://") || url.starts_with("http://");
}
}  // namespace

// Stores an absolute time on the now_ clock. Even a delay of 0 waits for the next Update, so the
// caller gets its return value before the answer is posted.
void DesktopNative::AnswerLater(double delay, std::string method, std::string arg) {
    pending_.push_back({now_ + delay, std::move(method), std::move(arg)});
}

std::string DesktopNative::CallStatic(std::string_view className, std::string_view method,
                                      std::span<const engine::NativeArg> args) {
    // Recorded before the cases are tried, so unknown calls are listed too and the warning at the
    // end can take the name from calls_.back().
    calls_.push_back(std::string(className) + "." + std::string(method));
    // A notchHeight of 80 gives "1|0|80", and 0 gives "0|0|0".
    if (method == "GetHeight") {
        // "has notch | width | height", as the phone's notch helper reports it.
        if (cfg_.notchAnswerDelay >= 0)
            AnswerLater(cfg_.notchAnswerDelay, "GetFitHeight",
                        !cfg_.notchAnswer.empty() ? cfg_.notchAnswer
                                                  : std::string(cfg_.notchHeight > 0 ? "1" : "0") + "|0|" +
                                                        std::to_string(cfg_.notchHeight));
        return {};
    }
    if (method == "GetAndroidVersion") {
        AnswerLater(0, "ResultOsVersion", cfg_.androidVersion);
        return {};
    }
    if (method == "SetAdOpen") {
        adOpen_ = ArgBool(args, 0);
        engine::Log::Info(std::string("app-open advert ") + (adOpen_ ? "enabled" : "disabled"));
        // The phone's native part shows its app-open advert at launch; here the game draws it.
        if (adOpen_ && appOpen_) appOpen_();
        return {};
    }
    // The class name is compared as well, because "Init" alone is too general to identify the
    // call.
    if (className == "utils.Billing" && method == "Init") {
        // Queued ahead of the prices with the same delay, so both leave in one Update with the
        // result first. A failed start sends no prices.
        AnswerLater(0, "InitBillingBack", store_.initOk ? "1" : "0");
        if (store_.initOk) {
            std::string prices;
            // Ids and prices alternate in one flat list: products a at 1 and b at 2 give
            // "a|1|b|2". Neither part may contain the separator.
            for (const auto& p : store_.products) {
                if (!prices.empty()) prices += '|';
                prices += p.id + "|" + p.price;
            }
            AnswerLater(0, "InitPrices", prices);
        }
        return {};
    }
    if (className == "utils.Billing" && method == "Pay") {
        // An unknown product still goes to the confirmation, with an empty price.
        const std::string sku = ArgString(args, 1);
        std::string price;
        for (const auto& p : store_.products)
            if (p.id == sku) price = p.price;
        // There is room for one open purchase. A newer one takes its place, and the older gets no
        // answer.
        if (!pendingSku_.empty()) engine::Log::Info("test store: purchase of " + pendingSku_ + " replaced");
        // Set before confirm_ is called, since the callback may answer at once and AnswerPurchase
        // ignores a call with nothing pending.
        pendingSku_ = sku;
        engine::Log::Info("test store: confirm " + sku + " for " + price);
        if (confirm_) confirm_(sku, price);
        return {};
    }
    if (method == "RequestConsentInfoUpdate") {
        AskConsent(ArgString(args, 3));
        return {};
    }
    if (method == "copyTextToClipboard") {
        const std::string text = ArgString(args, 2);
        const bool ok = engine::App::HasCurrent() && engine::App::Current().platform().SetClipboardText(text);
        engine::Log::Info(std::string("clipboard: ") + (ok ? "copied" : "could not copy") + " \"" + text +
                          "\"");
        return {};
    }
    if (method == "SendEmail") {
        const std::string email = ArgString(args, 1);
        // Characters that separate URL parts or lines are refused outright, before any encoding.
        if (email.empty() || email.find_first_of("?&#/:\r\n ") != std::string::npos) {
            engine::Log::Warn("e-mail: \"" + email + "\" is not an address; nothing sent");
            return {};
        }
        std::string body = ArgString(args, 3);
        // The error text follows the message after a blank line, and only when there is one.
        if (const std::string error = ArgString(args, 4); !error.empty()) body += "\n\n" + error;
        Open("mailto:" + Encode(email) + "?subject=" + Encode(ArgString(args, 2)) + "&body=" + Encode(body));
        return {};
    }
    if (method == "JumpAppStore") {
        if (cfg_.storeUrl.empty())
            engine::Log::Warn("store page: no native.storeUrl set; nothing opened");
        else if (IsWebUrl(cfg_.storeUrl))
            Open(cfg_.storeUrl);
        else
            engine::Log::Warn("store page: \"" + cfg_.storeUrl + "\" is not a web address; not opened");
        return {};
    }
    if (method == "JumpAppStoreURL") {
        const std::string url = ArgString(args, 1);
        if (IsWebUrl(url))
            Open(url);
        else
            engine::Log::Warn("store page: \"" + url + "\" is not a web address; not opened");
        return {};
    }
    if (method == "SetVibrator") {
        engine::Log::Info("vibration: " + std::to_string(ArgInt(args, 1)) + " ms at amplitude " +
                          std::to_string(ArgInt(args, 2)) + " (a desktop does not vibrate)");
        return {};
    }
    if (method == "SetBadger") {
        badge_ = static_cast<int>(ArgInt(args, 1));
        // The desktop's app badge is the window title.
        if (engine::App::HasCurrent()) {
            auto& platform = engine::App::Current().platform();
            // A count of 3 shows "Pebblix (3)"; zero or less restores the plain title.
            platform.SetTitle(badge_ > 0 ? "Pebblix (" + std::to_string(badge_) + ")" : "Pebblix");
        }
        engine::Log::Info("badge " + std::to_string(badge_) + ": " + ArgString(args, 2) + " " +
                          ArgString(args, 3));
        return {};
    }
    if (method == "screenBrightness") {
        // Kept even when no overlay is set, so brightness() still reports the last value asked
        // for.
        brightnessValue_ = static_cast<float>(ArgDouble(args, 0));
        if (brightness_) brightness_(brightnessValue_);
        return {};
    }
    if (method == "GetDeviceID") return DeviceId();
    // The configured code goes first, then the region of the device, then "ZZ".
    if (method == "GetCountryCode") {
        if (!cfg_.countryCode.empty()) return cfg_.countryCode;
        if (engine::App::HasCurrent() && !engine::App::Current().device().countryCode.empty())
            return engine::App::Current().device().countryCode;
        engine::Log::Info("country: the locale names no region; answering \"ZZ\" (unknown)");
        return "ZZ";
    }
    if (method == "GetAnalyticsInfo") return cfg_.analyticsInfo;
    engine::Log::Warn("desktop native part: " + calls_.back() + " is not available on the desktop");
    return {};
}

bool DesktopNative::Open(const std::string& url) {
    opened_.push_back(url);
    const bool ok = engine::App::HasCurrent() && engine::App::Current().platform().OpenUrl(url);
    engine::Log::Info(std::string(ok ? "opened " : "could not open ") + url);
    return ok;
}

std::string DesktopNative::DeviceId() {
    if (!cfg_.deviceIdAnswer.empty()) return cfg_.deviceIdAnswer;
    // A phone answers "android id|imei|advertising id"; the desktop has only the first, made once and
    // kept, like an id that survives restarts but not a reinstall.
    if (!engine::App::HasCurrent()) return {};
    auto& store = engine::App::Current().store();
    std::string id = store.GetString(kDeviceIdKey, "");
    // The length is the test for a usable id; a missing value or one of another length is replaced
    // below.
    if (id.size() == 32) return id;
    // Made once from the system's entropy (not the game's seeded generator) and kept.
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    id.clear();
    // The low four bits of each draw pick one hex digit, so 32 draws make 128 bits of id.
    for (int i = 0; i < 32; ++i) id += hex[rd() & 15u];
    store.SetString(kDeviceIdKey, id);
    store.Save();
    return id;
}

// A kept answer is looked up first and wins over the configuration, even over "none". Only "ask"
// without a kept answer reaches the dialog.
void DesktopNative::AskConsent(const std::string& privacyUrl) {
    std::string kept;
    if (engine::App::HasCurrent()) kept = engine::App::Current().store().GetString(kConsentKey, "");
    if (kept == "PERSONALIZED" || kept == "NON_PERSONALIZED") {
        AnswerLater(0, "OkBack", kept);
        return;
    }
    const std::string& how = cfg_.consent;
    if (how == "none") return;
    if (how != "ask") {
        AnswerLater(0, "OkBack", how);
        return;
    }
    if (consentAsking_) return;  // the dialog is up; the repeated question waits for it
    if (!consentDialog_) {
        engine::Log::Warn("consent: no dialog to ask with; no answer");
        return;
    }
    // Raised before the dialog is called: it may answer at once, and raising the flag afterwards
    // would leave it set and block later questions.
    consentAsking_ = true;
    // The answer function holds `this`, so this object has to outlive the dialog that keeps it.
    consentDialog_(privacyUrl, [this](std::string answer) {
        consentAsking_ = false;
        // Another answer is neither kept nor sent, but the flag is already down, so the next
        // request can ask again.
        if (answer != "PERSONALIZED" && answer != "NON_PERSONALIZED") return;
        if (engine::App::HasCurrent()) {
            auto& store = engine::App::Current().store();
            store.SetString(kConsentKey, answer);
            store.Save();
        }
        AnswerLater(0, "OkBack", std::move(answer));
    });
}

// A cancelled or failed purchase is only logged; the game gets no "PayResult" for it.
void DesktopNative::AnswerPurchase(bool buy) {
    if (pendingSku_.empty()) return;
    std::string sku = std::move(pendingSku_);
    // A moved-from string has unspecified content. Clearing it makes a second call return early
    // and lets the next purchase start with nothing pending.
    pendingSku_.clear();
    if (!buy) {
        engine::Log::Info("test store: " + sku + " cancelled");
        return;
    }
    if (store_.failPurchases) {
        engine::Log::Info("test store: " + sku + " failed");
        return;
    }
    AnswerLater(store_.answerDelay, "PayResult", std::move(sku));
}

void DesktopNative::Update(double realDt) {
    now_ += realDt;
    for (auto it = pending_.begin(); it != pending_.end();) {
        // The margin absorbs rounding in the summed steps: ten steps of 0.1 add up to slightly
        // less than 1, and an answer due at 1 still leaves on the tenth.
        if (it->due <= now_ + 1e-9) {
            queue_.Post("main", std::move(it->method), std::move(it->arg));
            // erase returns the following entry, so the iterator is not advanced here. Answers due
            // in the same step leave in the order they were queued, not by due time.
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace pebblix::sdk
