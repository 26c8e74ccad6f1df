#pragma once
#include <string>
#include <string_view>

#include "core/IMgr.h"
#include "core/MessagerBase.h"
#include "engine/current.h"
#include "engine/scene.h"

namespace pebblix::VexCommon {

// The daily usage record of one device, sent at every visit to the statistics endpoint.
struct LogUnit {
    std::string device_id;
    int launches = 0;
    std::string update_time;  // the day, "yyyy-MM-dd" at UTC+8
    std::string app_key;
    int channel = 0;
    std::string country;
    std::string version;

    // "device_id|launches|update_time|app_key|channel|country|version"
    std::string ToString() const;
    std::string ToJson() const;
    // False (and `out` untouched) for text that is not a record.
    static bool FromJson(std::string_view text, LogUnit& out);
    bool operator==(const LogUnit&) const = default;
};

// Keeps the usage record: one visit at start and one for each return after more than 20 s away
// (VexLogLogin). With no statistics host configured nothing is counted, sent or asked of the device.
class LogMgr : public MessagerBase, public IMgr, public engine::Current<LogMgr> {
  public:
    static constexpr const char* kKey = "LogMgr.Key";
    static constexpr const char* kPath = "/index.php/api/index/index2";
    static LogMgr* inst() { return Get(); }

    void InitMgr() override;

    // The device id from the native answer "a|b|c": the first of a, b, c that is not empty.
    static std::string ParseDeviceID(std::string_view answer);
    std::string GetDeviceID();
    // A visit.
    void OnLogin();
    // A new day (UTC+8) sends the old record once more and starts today's.
    void ResetLog();
    // The request URL that carries `unit`; "" with no statistics host.
    std::string UrlFor(const LogUnit& unit) const;

    const std::string& AppKey() const { return AppKey_; }
    const LogUnit& Unit() const { return LogUnit_; }

  private:
    LogUnit NewUnit() const;
    void Send(const LogUnit& unit);

    std::string AppKey_, Url_, DeviceID_;
    LogUnit LogUnit_;
};

// On "main": remembers when the app lost focus and counts a visit when it comes back more than 20 s
// later.
class LogUpdate : public engine::Component {
  public:
    static constexpr double kAwaySeconds = 20;
    void OnApplicationFocus(bool focused) override;

    double t = 0;  // real time of the last focus loss

  private:
    bool away_ = false;
};

}  // namespace pebblix::VexCommon
