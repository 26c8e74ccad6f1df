#include "meta/OnlineTime.h"

#include "core/TestSeams.h"
#include "data/TaskMgr.h"

namespace pebblix {

bool OnlineTime::Tick(double t) {
    // A clock that went back (a new run's clock) starts the minute again instead of stalling.
    if (t < last_) last_ = t;
    if (t - last_ <= 60) return false;
    last_ = t;
    ++counted_;
    TaskMgr::Complete(TaskType::ONLINE_TIME);
    if (const auto& seam = TestSeams::Get().onMinute) seam();
    return true;
}

}  // namespace pebblix
