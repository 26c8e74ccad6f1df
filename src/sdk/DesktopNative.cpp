#include "sdk/DesktopNative.h"

#include "engine/log.h"

namespace pebblix::sdk {

namespace {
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
    engine::Log::Warn("desktop native part: " + calls_.back() + " is not available on the desktop");
    return {};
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
