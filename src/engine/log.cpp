#include "engine/log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <map>
#include <memory>
#include <mutex>

namespace pebblix::engine::Log {

namespace {

struct State {
    std::mutex mu;
    std::shared_ptr<spdlog::sinks::sink> console;
    std::shared_ptr<spdlog::sinks::sink> file;
    std::shared_ptr<spdlog::logger> logger;
    std::map<int, Subscriber> subscribers;
    int next = 1;
    bool quiet = false;

    State() {
        console = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        Rebuild();
    }
    void Rebuild() {
        std::vector<spdlog::sink_ptr> sinks{console};
        if (file) sinks.push_back(file);
        logger = std::make_shared<spdlog::logger>("pebblix", sinks.begin(), sinks.end());
        logger->set_pattern("%H:%M:%S.%e %^%l%$ %v");
        logger->set_level(spdlog::level::info);
        console->set_level(quiet ? spdlog::level::err : spdlog::level::info);
        logger->flush_on(spdlog::level::warn);
    }
};

State& S() {
    static State s;
    return s;
}

// A subscriber that logs again must not loop: the inner line goes to the sinks only.
thread_local bool t_inSubscriber = false;

spdlog::level::level_enum LevelOf(LogType t) {
    switch (t) {
        case LogType::Log:
            return spdlog::level::info;
        case LogType::Warning:
            return spdlog::level::warn;
        default:
            return spdlog::level::err;
    }
}

}  // namespace

void Write(LogType type, std::string_view message) {
    State& s = S();
    std::vector<Subscriber> subs;
    {
        std::lock_guard lock(s.mu);
        s.logger->log(LevelOf(type), "{}", message);
        if (t_inSubscriber || s.subscribers.empty()) return;
        for (auto& [h, fn] : s.subscribers) subs.push_back(fn);
    }
    t_inSubscriber = true;
    const std::string msg(message);
    const std::string stack = type == LogType::Log ? std::string() : std::string("at <unknown>");
    for (auto& fn : subs) fn(msg, stack, type);
    t_inSubscriber = false;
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
    std::lock_guard lock(s.mu);
    s.subscribers[s.next] = std::move(sub);
    return s.next++;
}

void Unsubscribe(int handle) {
    State& s = S();
    std::lock_guard lock(s.mu);
    s.subscribers.erase(handle);
}

void SetFile(const std::string& path) {
    State& s = S();
    std::lock_guard lock(s.mu);
    s.file.reset();
    if (!path.empty()) {
        try {
            s.file = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, 1024 * 1024, 3);
        } catch (const spdlog::spdlog_ex& e) {
            s.logger->error("cannot open the log file {}: {}", path, e.what());
        }
    }
    s.Rebuild();
}

void SetQuiet(bool quiet) {
    State& s = S();
    std::lock_guard lock(s.mu);
    s.quiet = quiet;
    s.console->set_level(quiet ? spdlog::level::err : spdlog::level::info);
}

}  // namespace pebblix::engine::Log
