#include "meta/OnlineTime.h"

namespace pebblix {

bool OnlineTime::Tick(double t) {
    // A clock that went back (a new run's clock) starts the minute again instead of stalling.
    if (t < last_) last_ = t;
    if (t - last_ <= 60) return false;
    last_ = t;
    ++counted_;
    if (onMinute) onMinute();
    return true;
}

}  // namespace pebblix
