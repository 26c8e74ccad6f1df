/*
 * Counts a device's visits per day and reports them to the statistics endpoint. InitMgr collects
 * the app key and URL, attaches LogUpdate to "main", binds the login message and counts the first
 * visit itself. Later visits come from LogUpdate, which sends that message after a long enough
 * absence. OnLogin then loads the stored record, rolls it over if the day changed, raises the
 * count, sends it and saves it.
 */
#include "platform/LogMgr.h"
#include "build_paths.h"

#include <nlohmann/json.hpp>

#include "core/CommonUtils.h"
#include "core/Msg.h"
#include "engine/app.h"
#include "engine/log.h"
#include "engine/web.h"
#include "platform/AnalyseUtils.h"
#include "platform/DownloadJson.h"
#include "platform/SDKUtils.h"

namespace pebblix::VexCommon {

std::string LogUnit::ToString() const {
    return device_id + "|" + std::to_string(launches) + "|" + update_time + "|" + app_key + "|" +
           std::to_string(channel) + "|" + country + "|" + version;
}

std::string LogUnit::ToJson() const {
    const nlohmann::json j = {{"device_id", device_id}, {"launches", launches}, {"update_time", update_time},
                              {"app_key", app_key},     {"channel", channel},   {"country", country},
                              {"version", version}};
    // The replace handler swaps invalid UTF-8 for a substitute character; the default handler
    // would throw on it.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool LogUnit::FromJson(std::string_view text, LogUnit& out) {
    // With exceptions off, bad text gives a discarded value, which is not an object and so fails
    // the next test.
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return false;
    LogUnit u;
    auto str = [&](const char* k, std::string& v) {
        // A missing key keeps the field's default, so shorter records still load; a key of the
        // wrong type rejects the whole record.
        if (!j.contains(k)) return true;
        if (!j[k].is_string()) return false;
        v = j[k].get<std::string>();
        return true;
    };
    auto num = [&](const char* k, int& v) {
        if (!j.contains(k)) return true;
        if (!j[k].is_number_integer()) return false;
        v = j[k].get<int>();
        return true;
    };
    if (!str("device_id", u.device_id) || !num("launches", u.launches) ||
        !str("update_time", u.update_time) || !str("app_key", u.app_key) || !num("channel", u.channel) ||
        !str("country", u.country) || !str("version", u.version))
        return false;
    out = std::move(u);
    return true;
}

void LogMgr::InitMgr() {
    if (ISDKUtils* bridge = ISDKUtils::Get()) {
        const std::string reg = bridge->RequestSign();
        if (!reg.empty()) {
            // The key is the second field: the iOS bridge answers "1|key|IOS", which gives "key".
            const auto fields = SplitBar(reg);
            if (fields.size() > 1) AppKey_ = fields[1];
        }
    }
    if (auto* web = DownloadJson::inst(); web && !web->statsBase().empty()) Url_ = web->statsBase() + kPath;
    if (engine::App::HasCurrent())
        if (engine::GameObject* main = engine::App::Current().scene().Find("main"))
            main->GetAddComponent<LogUpdate>();
    Bind(MsgID::VexLogLogin, [this](IMsg*) -> IMsgRst* {
        OnLogin();
        return nullptr;
    });
    OnLogin();
}

std::string LogMgr::ParseDeviceID(std::string_view answer) {
    if (answer.empty()) return {};
    // "a|b|c" gives a, "|b|c" gives b and "||c" gives c; "||" gives an empty id, at which OnLogin
    // stops.
    const auto f = SplitBar(answer);
    if (!f[0].empty()) return f[0];
    if (f.size() > 1 && !f[1].empty()) return f[1];
    return f.size() > 2 ? f[2] : std::string();
}

std::string LogMgr::GetDeviceID() {
    ISDKUtils* bridge = ISDKUtils::Get();
    return ParseDeviceID(bridge ? bridge->GetDeviceID() : std::string());
}

LogUnit LogMgr::NewUnit() const {
    LogUnit u;
    u.device_id = DeviceID_;
    u.app_key = AppKey_;
    // Zero because OnLogin adds the current visit before sending; a new record first goes out with
    // 1.
    u.launches = 0;
    u.update_time = Moonpail::TimeUtils::GetToDay();
    ISDKUtils* bridge = ISDKUtils::Get();
    u.country = bridge ? bridge->GetCountryCode() : std::string();
    u.version = PEBBLIX_VERSION;
    u.channel = 0;
    return u;
}

void LogMgr::OnLogin() {
    // No endpoint, no record: the device is not even asked for its id.
    if (Url_.empty() || !engine::App::HasCurrent()) return;
    DeviceID_ = GetDeviceID();
    if (DeviceID_.empty()) return;
    auto& store = engine::App::Current().store();
    const std::string stored = store.GetString(kKey);
    if (stored.empty()) {
        LogUnit_ = NewUnit();
    } else if (!LogUnit::FromJson(stored, LogUnit_)) {
        engine::Log::Warn("usage record under \"LogMgr.Key\" is not readable; a new one starts");
        LogUnit_ = NewUnit();
    }
    // Must come before the increment, so that today's visit is not added to an older day. A stored
    // record with yesterday's date and 4 launches is sent again with 4, then today's goes out with
    // 1.
    ResetLog();
    ++LogUnit_.launches;
    Send(LogUnit_);
    store.SetString(kKey, LogUnit_.ToJson());
    store.Save();
}

void LogMgr::ResetLog() {
    // Any other day counts as a change, also an earlier one after the clock was set back.
    if (LogUnit_.update_time == Moonpail::TimeUtils::GetToDay()) return;
    Send(LogUnit_);
    LogUnit_ = NewUnit();
}

std::string LogMgr::UrlFor(const LogUnit& unit) const {
    if (Url_.empty()) return {};
    // Encoded: a '&', '#' or '+' in a field must not cut the record or add parameters.
    return engine::UrlBuilder(Url_).Query("log", unit.ToString()).Build();
}

void LogMgr::Send(const LogUnit& unit) {
    const std::string url = UrlFor(unit);
    if (!url.empty()) DownloadJson::DownJson(url, nullptr);
}

void LogUpdate::OnApplicationFocus(bool focused) {
    if (!engine::App::HasCurrent()) return;
    const double now = engine::App::Current().time().realtimeSinceStartup();
    if (!focused) {
        t = now;
        away_ = true;
        return;
    }
    // Only a return counts: a focus gain without a loss before it is the window's first.
    if (!away_) return;
    away_ = false;
    // Exactly 20 s is not enough: focus lost at 100 and regained at 120 counts nothing, at 120.5
    // it counts a visit.
    if (now - t <= kAwaySeconds) return;
    t = now;
    Msg::Send(MsgID::VexLogLogin);
}

}  // namespace pebblix::VexCommon
