/*
 * Turns each analytics call into one JSON object appended as a line to a local file. The reporting
 * methods assemble the fields and hand them to Write, which decides whether the line is kept,
 * opens the file and adds the time. Start has to come first, since Write drops lines until
 * started_ is set. One failed open sets failed_, which ends recording for this object.
 */
#include "sdk/Analytics.h"

#include "engine/app.h"
#include "engine/log.h"

namespace pebblix::sdk {

namespace {
// Invalid UTF-8 in a label must not stop the line from being written.
std::string Dump(const nlohmann::json& j) {
    // An indent of -1 keeps the object on one line, and line breaks inside strings come out
    // escaped, so one object stays one line.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

void DesktopAnalytics::Start(std::string_view appKey, std::string_view channel) {
    if (started_) return;
    // Set before Write below, which would otherwise drop the start line itself.
    started_ = true;
    appKey_ = appKey;
    channel_ = channel;
    Write({{"type", "start"}, {"appKey", appKey_}, {"channel", channel_}});
}

void DesktopAnalytics::Event(std::string_view name, std::string_view label) {
    Write({{"type", "event"}, {"name", name}, {"label", label}});
}

void DesktopAnalytics::Event(std::string_view name, const Attributes& attributes) {
    Write({{"type", "event"}, {"name", name}, {"attributes", attributes}});
}

void DesktopAnalytics::StartLevel(std::string_view level) {
    Write({{"type", "levelStart"}, {"level", level}});
}

void DesktopAnalytics::FinishLevel(std::string_view level) {
    Write({{"type", "levelFinish"}, {"level", level}});
}

void DesktopAnalytics::FailLevel(std::string_view level) {
    Write({{"type", "levelFail"}, {"level", level}});
}

void DesktopAnalytics::Pay(double cash, int source, double coin) {
    Write({{"type", "pay"}, {"cash", cash}, {"source", source}, {"coin", coin}});
}

void DesktopAnalytics::Use(std::string_view item, int amount, double price) {
    Write({{"type", "use"}, {"item", item}, {"amount", amount}, {"price", price}});
}

void DesktopAnalytics::Write(nlohmann::json line) {
    if (!started_ || failed_ || path_.empty()) return;
    // Opened at the first line that is kept, so a run without Start creates no file; append mode
    // preserves lines from earlier runs.
    if (!out_.is_open()) {
        out_.open(path_, std::ios::app | std::ios::binary);
        if (!out_) {
            // Once: a full disk must not turn every event into an error line.
            failed_ = true;
            engine::Log::Warn("analytics: cannot write " + path_ + "; events are not recorded");
            return;
        }
    }
    const double now =
        engine::App::HasCurrent() ? engine::App::Current().clock().NowUnixMs() : engine::Clock().NowUnixMs();
    line["time"] = static_cast<int64_t>(now);
    out_ << Dump(line) << '\n';
    // Flushed per line so the file can be followed live and keeps its last events if the process
    // dies.
    out_.flush();
    ++written_;
}

}  // namespace pebblix::sdk
