#include "sdk/DesktopNative.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/app.h"
#include "engine/log.h"

namespace pebblix::sdk {

namespace {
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
}  // namespace

void DesktopNative::AnswerLater(double delay, std::string method, std::string arg) {
    pending_.push_back({now_ + delay, std::move(method), std::move(arg)});
}

std::string DesktopNative::CallStatic(std::string_view className, std::string_view method,
                                      std::span<const engine::NativeArg> args) {
    calls_.push_back(std::string(className) + "." + std::string(method));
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
        return {};
    }
    if (className == "utils.Billing" && method == "Init") {
        AnswerLater(0, "InitBillingBack", store_.initOk ? "1" : "0");
        if (store_.initOk) {
            std::string prices;
            for (const auto& p : store_.products) {
                if (!prices.empty()) prices += '|';
                prices += p.id + "|" + p.price;
            }
            AnswerLater(0, "InitPrices", prices);
        }
        return {};
    }
    if (className == "utils.Billing" && method == "Pay") {
        const std::string sku = ArgString(args, 1);
        std::string price;
        for (const auto& p : store_.products)
            if (p.id == sku) price = p.price;
        if (!pendingSku_.empty()) engine::Log::Info("test store: purchase of " + pendingSku_ + " replaced");
        pendingSku_ = sku;
        engine::Log::Info("test store: confirm " + sku + " for " + price);
        if (confirm_) confirm_(sku, price);
        return {};
    }
    if (method == "GetAnalyticsInfo") return cfg_.analyticsInfo;
    if (method == "GetDeviceID") return DeviceId();
    if (method == "GetCountryCode") {
        if (!cfg_.countryCode.empty()) return cfg_.countryCode;
        return engine::App::HasCurrent() ? engine::App::Current().device().systemCountry : std::string();
    }
    engine::Log::Warn("desktop native part: " + calls_.back() + " is not available on the desktop");
    return {};
}

std::string DesktopNative::DeviceId() {
    if (!cfg_.deviceIdAnswer.empty()) return cfg_.deviceIdAnswer;
    // A phone answers "android id|imei|advertising id"; the desktop has only the first, made once per
    // data directory, like an id that survives restarts but not a reinstall.
    if (cfg_.dataDir.empty()) return {};
    const auto path = std::filesystem::path(cfg_.dataDir) / "device-id";
    std::string id;
    if (std::ifstream in(path); in) std::getline(in, id);
    const bool valid = id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
    if (!valid) {
        std::random_device rd;
        static constexpr char kHex[] = "0123456789abcdef";
        id.clear();
        for (int i = 0; i < 32; ++i) id += kHex[rd() & 15];
        std::ofstream out(path, std::ios::trunc);
        out << id << '\n';
        if (!out) engine::Log::Warn("desktop native part: cannot keep the device id in " + path.string());
    }
    return id + "||";
}

void DesktopNative::AnswerPurchase(bool buy) {
    if (pendingSku_.empty()) return;
    std::string sku = std::move(pendingSku_);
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
        if (it->due <= now_ + 1e-9) {
            queue_.Post("main", std::move(it->method), std::move(it->arg));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace pebblix::sdk
