#pragma once
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include "build_paths.h"

#include "data/PrefsCacheMgr.h"
#include "engine/app.h"
#include "engine/log.h"
#include "harness/GameHarness.h"

namespace pebblix::test {

// A wall clock the test sets.
class FixedClock : public engine::Clock {
  public:
    double ms = 0;
    double NowUnixMs() const override { return ms; }
};

// Milliseconds of local noon on the given day, whatever the machine's time zone.
inline double LocalNoonMs(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return static_cast<double>(std::mktime(&tm)) * 1000.0;
}

// Every log line of one type while it lives.
class LogCapture {
  public:
    explicit LogCapture(engine::LogType type = engine::LogType::Error) {
        handle_ =
            engine::Log::Subscribe([this, type](const std::string& m, const std::string&, engine::LogType t) {
                if (t == type) lines.push_back(m);
            });
    }
    ~LogCapture() { engine::Log::Unsubscribe(handle_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<std::string> lines;

  private:
    int handle_ = 0;
};

// A bare headless app on a fresh data directory with the preference cache on "main"; Restart keeps
// the directory, as a new run of the game would.
class DataEnv {
  public:
    DataEnv() {
        engine::Log::SetQuiet(true);
        Start();
    }
    ~DataEnv() { Stop(); }

    void Start() {
        engine::AppOptions o;
        o.headless = true;
        o.assetRoots = {PEBBLIX_SOURCE_ASSETS};
        o.dataDir = dir.str();
        o.seed = 1;
        app = std::make_unique<engine::App>(o);
        auto c = std::make_unique<FixedClock>();
        c->ms = LocalNoonMs(2025, 3, 5);
        clock = c.get();
        app->SetClock(std::move(c));
        cache = &app->scene().CreateObject("main").AddComponent<PrefsCacheMgr>();
    }
    void Stop() {
        cache = nullptr;
        clock = nullptr;
        app.reset();
    }
    void Restart() {
        Stop();
        Start();
    }
    engine::KeyValueStore& store() { return app->store(); }
    std::string storePath() const { return (dir.path() / "prefs.db").string(); }
    // What a fresh connection reads from disk: only committed values.
    std::unique_ptr<engine::KeyValueStore> OpenDisk() const {
        return std::make_unique<engine::KeyValueStore>(storePath());
    }

    TempDir dir;
    std::unique_ptr<engine::App> app;
    FixedClock* clock = nullptr;
    PrefsCacheMgr* cache = nullptr;
};

}  // namespace pebblix::test
