#pragma once
#include <string>
#include <vector>

#include "engine/native.h"

namespace pebblix::sdk {

struct DesktopNativeConfig {
    int notchHeight = 0;             // pixels the answer reports
    double notchAnswerDelay = 0.03;  // seconds; negative = never answer (tests the fallback)
    std::string androidVersion = "33";
    std::string notchAnswer;  // when set, sent as it is instead of the usual answer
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

  private:
    struct Pending {
        double due;
        std::string method, arg;
    };
    void AnswerLater(double delay, std::string method, std::string arg);

    engine::NativeQueue& queue_;
    DesktopNativeConfig cfg_;
    std::vector<std::string> calls_;
    std::vector<Pending> pending_;
    double now_ = 0;
    bool adOpen_ = false;
};

}  // namespace pebblix::sdk
