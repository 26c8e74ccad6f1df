#pragma once
#include <cstdint>

namespace pebblix::engine {

// The clock of one run. The real loop feeds it measured frame times, the headless loop a fixed step,
// tests whatever they like: nothing in the game reads the wall clock for game time.
class Time {
  public:
    // Advances one frame by `realDt` seconds of real time.
    void Advance(double realDt);

    double time() const { return time_; }            // scaled game time, seconds
    double deltaTime() const { return deltaTime_; }  // scaled frame time, seconds
    double unscaledDeltaTime() const { return unscaledDeltaTime_; }
    double realtimeSinceStartup() const { return realtime_; }
    double timeScale() const { return timeScale_; }
    void SetTimeScale(double s) { timeScale_ = s < 0 ? 0 : s; }
    int64_t frameCount() const { return frameCount_; }

    int targetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  private:
    double time_ = 0, deltaTime_ = 0, unscaledDeltaTime_ = 0, realtime_ = 0, timeScale_ = 1;
    int64_t frameCount_ = 0;
    int targetFrameRate_ = 60;
};

// Wall-clock time; injectable so that date-based rules can be tested.
class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds since 1970-01-01 00:00:00 UTC.
    virtual double NowUnixMs() const;
};

}  // namespace pebblix::engine
