/*
 * Advances scaled and real time frame by frame; the wall clock is read separately.
 */
#include "engine/time.h"

#include <chrono>

namespace pebblix::engine {

void Time::Advance(double realDt) {
    if (realDt < 0) realDt = 0;
    unscaledDeltaTime_ = realDt;
    // With scale 0, time_ stands still while realtime_ keeps growing.
    deltaTime_ = realDt * timeScale_;
    time_ += deltaTime_;
    realtime_ += realDt;
    ++frameCount_;
}

double Clock::NowUnixMs() const {
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace pebblix::engine
