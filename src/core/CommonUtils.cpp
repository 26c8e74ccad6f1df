/*
 * Sets render layers through an object tree and turns Unix times into calendar dates.
 */
#include "core/CommonUtils.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/app.h"

namespace pebblix {

void CommonUtils::SetLayer(engine::GameObject& obj, int k) {
    for (engine::GameObject* child : obj.children()) SetLayer(*child, k);
    obj.SetLayer(k);
}

namespace Moonpail {

std::string TimeUtils::GetToDay(double unixMs) {
    using namespace std::chrono;
    // Shifting by eight hours first lets plain UTC day arithmetic give the UTC+8 date: 20:00 UTC
    // on the 1st becomes 04:00 on the 2nd.
    const auto ms = static_cast<int64_t>(std::floor(unixMs)) + int64_t{8} * 3600 * 1000;
    const sys_days day = floor<days>(sys_time<milliseconds>(milliseconds(ms)));
    const year_month_day ymd(day);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buf;
}

std::string TimeUtils::GetToDay() {
    // With no current app, a temporary engine clock supplies the time.
    const double now =
        engine::App::HasCurrent() ? engine::App::Current().clock().NowUnixMs() : engine::Clock().NowUnixMs();
    return GetToDay(now);
}

}  // namespace Moonpail
}  // namespace pebblix
