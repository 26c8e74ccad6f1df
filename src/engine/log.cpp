#include "engine/log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace pebblix::engine::Log {

namespace {

constexpr size_t kFileBytes = 1024 * 1024;
constexpr size_t kFileCount = 2;  // rotated files besides the live one: three files at most

// A subscriber and how many threads are inside it now, so that Unsubscribe can wait for them: the
// subscriber usually captures an object that is destroyed right after.
struct Entry {
    Log::Subscriber fn;
    int busy = 0;       // under State::mu
    bool gone = false;  // under State::mu; unsubscribed: calls not yet begun are skipped
};

struct State {
    std::mutex mu;
    std::condition_variable idle;  // an entry's busy count went down
    std::shared_ptr<spdlog::sinks::sink> console;
    std::shared_ptr<spdlog::sinks::sink> file;
    std::shared_ptr<spdlog::logger> logger;
    std::map<int, std::shared_ptr<Entry>> subscribers;
    int next = 1;
    bool quiet = false;

    State() {
        console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        console->set_pattern("%H:%M:%S.%e %^%l%$ %v");
        Rebuild();
    }
    void Rebuild() {
        std::vector<spdlog::sink_ptr> sinks{console};
        if (file) sinks.push_back(file);
        logger = std::make_shared<spdlog::logger>("pebblix", sinks.begin(), sinks.end());
        logger->set_level(spdlog::level::info);
        // Warnings and errors reach the disk at once, so the lines before a crash are there.
        logger->flush_on(spdlog::level::warn);
        console->set_level(quiet ? spdlog::level::err : spdlog::level::info);
    }
};

// Never destroyed: code running in static destructors may still log. Made on first use, so nothing
// happens at static-initialisation time; exit() still flushes the file's buffered lines.
State& S() {
    static State* s = new State;
    return *s;
}

// A subscriber that logs again must not loop: the inner line goes to the sinks only. The entry being
// called on this thread, so that a subscriber may unsubscribe itself without waiting for itself.
thread_local bool t_inSubscriber = false;
thread_local const Entry* t_calling = nullptr;

struct SubscriberScope {
    SubscriberScope() { t_inSubscriber = true; }
    ~SubscriberScope() {
        t_inSubscriber = false;
        t_calling = nullptr;
    }
};

spdlog::level::level_enum LevelOf(LogType t) {
    switch (t) {
        case LogType::Log:
            return spdlog::level::info;
        case LogType::Warning:
            return spdlog::level::warn;
        case LogType::Error:
        case LogType::Exception:
            break;
    }
    return spdlog::level::err;
}

}  // namespace

void Write(LogType type, std::string_view message) {
    State& s = S();
    std::vector<std::shared_ptr<Entry>> subs;
    {
        std::lock_guard lock(s.mu);
        s.logger->log(LevelOf(type), "{}", message);
        if (t_inSubscriber || s.subscribers.empty()) return;
        subs.reserve(s.subscribers.size());
        for (auto& [h, e] : s.subscribers) subs.push_back(e);
    }
    // Called outside the lock, on the logging thread, so a subscriber may subscribe, unsubscribe or log.
    SubscriberScope scope;
    const std::string msg(message);
    const std::string stack = type == LogType::Log ? std::string() : std::string("at <unknown>");
    for (auto& e : subs) {
        {
            std::lock_guard lock(s.mu);
            if (e->gone) continue;  // unsubscribed since the list was taken
            ++e->busy;
        }
        struct Leave {  // also when the subscriber throws, or Unsubscribe would wait for ever
            State& s;
            Entry& e;
            ~Leave() {
                t_calling = nullptr;
                {
                    std::lock_guard lock(s.mu);
                    --e.busy;
                }
                s.idle.notify_all();
            }
        } leave{s, *e};
        t_calling = e.get();
        e->fn(msg, stack, type);
    }
}

void Info(std::string_view message) {
    Write(LogType::Log, message);
}
void Warn(std::string_view message) {
    Write(LogType::Warning, message);
}
void Error(std::string_view message) {
    Write(LogType::Error, message);
}

int Subscribe(Subscriber sub) {
    State& s = S();
    auto e = std::make_shared<Entry>();
    e->fn = std::move(sub);
    std::lock_guard lock(s.mu);
    s.subscribers[s.next] = std::move(e);
    return s.next++;
}

// Returns once no other thread is inside the subscriber, so that what it captured may go.
void Unsubscribe(int handle) {
    State& s = S();
    std::unique_lock lock(s.mu);
    auto it = s.subscribers.find(handle);
    if (it == s.subscribers.end()) return;
    std::shared_ptr<Entry> e = std::move(it->second);
    s.subscribers.erase(it);
    e->gone = true;
    const int self = t_calling == e.get() ? 1 : 0;
    s.idle.wait(lock, [&] { return e->busy <= self; });
}

void SetFile(const std::string& path) {
    State& s = S();
    std::lock_guard lock(s.mu);
    if (s.file) s.file->flush();
    s.file.reset();
    std::string failure;
    if (!path.empty()) {
        try {
            s.file = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, kFileBytes, kFileCount);
            s.file->set_pattern("%Y-%m-%d %H:%M:%S.%e %l %v");
        } catch (const spdlog::spdlog_ex& e) {
            failure = e.what();
        }
    }
    s.Rebuild();
    if (!failure.empty()) s.logger->error("cannot open the log file {}: {}", path, failure);
}

void SetQuiet(bool quiet) {
    State& s = S();
    std::lock_guard lock(s.mu);
    s.quiet = quiet;
    s.console->set_level(quiet ? spdlog::level::err : spdlog::level::info);
}

}  // namespace pebblix::engine::Log
