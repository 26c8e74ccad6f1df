/*
 * Queues errors and exceptions logged through the engine and turns them into upload requests.
 * Start subscribes Handle to the log; Handle filters each message under the mutex and stores a
 * shortened copy. Update later moves a small batch out, then builds the text and URL and starts
 * the requests with the mutex free. The mutex guards the queue, the sending flag and the
 * last-message fields that Handle compares for repeats.
 */
#include "platform/LogCollect.h"
#include "build_paths.h"

#include "engine/app.h"
#include "engine/web.h"
#include "platform/AnalyseUtils.h"
#include "platform/DownloadJson.h"

namespace pebblix {

namespace {
// A burst of different errors (a broken asset folder) sends at most this many in one frame; the rest
// wait for the next frames, and past the backlog limit they are dropped.
constexpr size_t kPerFrame = 8;
constexpr size_t kBacklog = 256;

// A whole log file pasted into one error would make a URL no server takes.
std::string Capped(const std::string& s, size_t max) {
    if (s.size() <= max) return s;
    // Steps back over UTF-8 continuation bytes so that no character is split. With max 2000 and a
    // three-byte character at 1999..2001, n falls to 1999 and the character goes entirely. The
    // ellipsis comes on top of max, yet capping the result again cuts at the same place, so
    // BuildText may repeat it on valid UTF-8.
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n) + "…";
}
}  // namespace

LogCollect::~LogCollect() {
    // The subscribed lambda holds this, so it must be gone before the object is.
    if (handle_) engine::Log::Unsubscribe(handle_);
}

void LogCollect::Start() {
    mIsCollcetLog = true;
    mIsShowStackTrace = true;
    handle_ = engine::Log::Subscribe([this](const std::string& message, const std::string& stack,
                                            engine::LogType type) { Handle(message, stack, type); });
}

bool LogCollect::Handle(const std::string& logString, const std::string& stackTrace, engine::LogType type) {
    std::lock_guard lock(mu_);
    if (!mIsCollcetLog || sending_) return false;
    if (logString.empty() && stackTrace.empty()) return false;
    // Compares with the previous message alone: A, A, B, A queues A, B, A if all are errors.
    // Ordinary log lines are remembered too, so one between two equal errors lets the second
    // through.
    if (logString == lastLogString && stackTrace == lastLogStackTrace && type == lastLogType) return false;
    lastLogString = logString;
    lastLogStackTrace = stackTrace;
    lastLogType = type;
    if (type != engine::LogType::Error && type != engine::LogType::Exception) return false;
    // The ignore list applies to errors; an exception with the same words is still queued.
    if (type == engine::LogType::Error)
        for (const char* ignored : kIgnored)
            if (logString.find(ignored) != std::string::npos) return false;
    if (pending_.size() >= kBacklog) return false;
    // Cut as BuildText will, so that a backlog of pasted log files stays small.
    pending_.push_back({Capped(logString, kMaxPart), Capped(stackTrace, kMaxPart), type});
    return true;
}

std::string LogCollect::BuildText(const std::string& logString, const std::string& stackTrace,
                                  engine::LogType type) const {
    engine::DeviceInfo d;
    if (engine::App::HasCurrent()) d = engine::App::Current().device();
    const std::string device = "deviceName: " + d.deviceName + "\ndeviceModel: " + d.deviceModel +
                               "\noperatingSystem:" + d.operatingSystem +
                               "\ngraphicsDeviceName: " + d.graphicsDeviceName + "\n";
    const std::string trace = mIsShowStackTrace ? Capped(stackTrace, kMaxPart) : std::string();
    const std::string message = Capped(logString, kMaxPart);
    std::string text = type == engine::LogType::Exception
                           ? "device: " + device + "\nException: " + message + "\nstack trace: " + trace
                           : device + "\n Error:" + message + "\nstack trace: " + trace;
    return text + "\n Sign:" + AnalyseUtils::Sign_;
}

std::string LogCollect::UrlFor(const std::string& text) const {
    auto* web = DownloadJson::inst();
    const std::string base = web ? web->logBase() : std::string();
    if (base.empty()) return {};
    // Every value encoded: the text is outside input and full of '&', '#', '+' and line breaks.
    return engine::UrlBuilder(base + kPath)
        .Query("log", text)
        .Query("apkName", std::string("Pebblix/") + PEBBLIX_VERSION)
        .Build();
}

std::vector<std::string> LogCollect::pending() const {
    std::vector<Line> lines;
    {
        // Copies under the lock and builds the texts after it, so logging threads wait for the
        // copy alone.
        std::lock_guard lock(mu_);
        lines = pending_;
    }
    std::vector<std::string> texts;
    for (const Line& l : lines) texts.push_back(BuildText(l.message, l.stack, l.type));
    return texts;
}

void LogCollect::Update() {
    std::vector<Line> batch;
    {
        std::lock_guard lock(mu_);
        if (pending_.empty()) return;
        const size_t n = std::min(pending_.size(), kPerFrame);
        batch.assign(std::make_move_iterator(pending_.begin()),
                     std::make_move_iterator(pending_.begin() + n));
        pending_.erase(pending_.begin(), pending_.begin() + n);
        // Set before the lock is released: a request that logs re-enters Handle, which needs this
        // non-recursive mutex and then turns the line away.
        sending_ = true;
    }
    for (const Line& line : batch) {
        tempLog = BuildText(line.message, line.stack, line.type);
        const std::string url = UrlFor(tempLog);
        // The line has already left the queue, so without a host it is dropped, not retried.
        if (url.empty()) continue;
        DownloadJson::DownJson(url, nullptr);
        ++uploaded_;
    }
    std::lock_guard lock(mu_);
    sending_ = false;
}

}  // namespace pebblix
