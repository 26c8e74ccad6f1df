/*
 * Forwards analytics events to the SDK and starts it from a registration string. Start asks the
 * platform bridge for that string, and StartFrom splits it at the bars, keeps the first field as
 * the sign and passes the next two to the SDK. Until the SDK reports itself started, the reporting
 * functions drop their events silently.
 */
#include "platform/AnalyseUtils.h"

#include "engine/log.h"
#include "platform/SDKUtils.h"
#include "sdk/Analytics.h"

namespace pebblix {

namespace {
// Gives null both when no SDK is installed and when it has not started, so callers need just one
// test.
sdk::AnalyticsSdk* Sdk() {
    auto* s = sdk::AnalyticsSdk::Get();
    return s && s->started() ? s : nullptr;
}
}  // namespace

// Keeps empty fields: "a||b" gives "a", "", "b". The result has at least one element even for
// empty input, which lets StartFrom read the first field without a check.
std::vector<std::string> SplitBar(std::string_view s) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t p = s.find('|', start);
        out.emplace_back(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
        if (p == std::string_view::npos) return out;
        start = p + 1;
    }
}

AnalyseUtils::~AnalyseUtils() {
    // The sign belongs to this run's registration.
    Sign_.clear();
}

void AnalyseUtils::Start() {
    // Cleared first, so a missing bridge or an empty registration cannot leave an earlier sign in
    // place.
    Sign_.clear();
    ISDKUtils* bridge = ISDKUtils::Get();
    StartFrom(bridge ? bridge->RequestSign() : std::string());
}

void AnalyseUtils::StartFrom(const std::string& registration) {
    if (registration.empty()) return;
    const auto fields = SplitBar(registration);
    Sign_ = fields[0];
    auto* sdk = sdk::AnalyticsSdk::Get();
    if (!sdk) {
        engine::Log::Warn("analytics: no SDK installed; events are not reported");
        return;
    }
    // Fields the registration lacks are passed as empty strings; a fourth or later one is ignored.
    sdk->Start(fields.size() > 1 ? fields[1] : std::string(), fields.size() > 2 ? fields[2] : std::string());
}

void AnalyseUtils::Event(std::string_view eve, std::string_view desc) {
    if (auto* s = Sdk()) s->Event(eve, desc);
}

void AnalyseUtils::Event(std::string_view eve, std::string_view desc, std::string_view desc2) {
    if (auto* s = Sdk()) s->Event(eve, {{"Time", std::string(desc)}, {"Score", std::string(desc2)}});
}

void AnalyseUtils::CloseWndEvent(std::string_view eve, std::string_view desc2, std::string_view desc3,
                                 std::string_view desc4, std::string_view desc5) {
    if (auto* s = Sdk())
        s->Event(eve, {{"Score", std::string(desc2)},
                       {"BestScore", std::string(desc3)},
                       {"coin", std::string(desc4)},
                       {"model", std::string(desc5)}});
}

void AnalyseUtils::StartModel(std::string_view Model_) {
    if (auto* s = Sdk()) s->Event("StartGame", {{"Model", std::string(Model_)}});
}

void AnalyseUtils::StartLevel(int lv) {
    if (auto* s = Sdk()) s->StartLevel(std::to_string(lv));
}

void AnalyseUtils::FinishLevel(int lv) {
    if (auto* s = Sdk()) s->FinishLevel(std::to_string(lv));
}

void AnalyseUtils::FailLevel(int lv) {
    if (auto* s = Sdk()) s->FailLevel(std::to_string(lv));
}

void AnalyseUtils::Pay(double cash, int source, double coin) {
    if (auto* s = Sdk()) s->Pay(cash, source, coin);
}

void AnalyseUtils::Use(std::string_view item, int amount, double price) {
    if (auto* s = Sdk()) s->Use(item, amount, price);
}

}  // namespace pebblix
