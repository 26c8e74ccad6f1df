#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

struct sqlite3;

namespace httplib {
class Server;
}

namespace pebblix::collector {

// The two endpoints the game sends to, and the page.
inline constexpr const char* kUsagePath = "/index.php/api/index/index2";
inline constexpr const char* kLogPath = "/php/public/";

// One usage record as the game sends it: "device|launches|day|app key|channel|country|version".
struct UsageRecord {
    std::string deviceId;
    int launches = 0;
    std::string day;
    std::string appKey;
    int channel = 0;
    std::string country, version;
};
// The device id may itself hold '|', so the six fixed fields are taken from the right.
std::optional<UsageRecord> ParseUsage(std::string_view text);

// The part of an uploaded error text that names the error, without the device block and the sign,
// so that the same error from many devices groups as one; and its kind ("error", "exception").
struct ErrorKey {
    std::string kind, message;
};
ErrorKey ParseError(std::string_view text);

// Every record and upload in one SQLite file. Safe to use from the server's threads.
class Store {
  public:
    // Opens or creates the database; `ok()` says whether it worked.
    explicit Store(const std::string& path);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    bool ok() const { return db_ != nullptr; }
    const std::string& error() const { return error_; }

    // Stores the raw text and, when it parses, its fields. False when it does not parse (it is kept
    // all the same) or the write failed.
    bool AddUsage(std::string_view raw, int64_t receivedMs);
    bool AddError(std::string_view text, std::string_view apkName, int64_t receivedMs);

    // The page's figures: {"days":[{day,devices,visits,versions:{v:n},countries:{c:n}}],
    // "errors":[{kind,message,count,apks:[…],first,last}], "usage":n, "rejected":n, "uploads":n}.
    nlohmann::json Summary() const;
    // Every stored row, oldest first (tests and exports).
    nlohmann::json UsageRows() const;
    nlohmann::json ErrorRows() const;

  private:
    bool Exec(const char* sql);

    sqlite3* db_ = nullptr;
    std::string error_;
    mutable std::mutex mu_;
};

// The page: the figures embedded as JSON, drawn by its own inline script (tables and SVG charts).
std::string RenderPage(const nlohmann::json& summary);

// Longest text stored from one request; longer ones are cut.
inline constexpr size_t kMaxText = 64 * 1024;

// Binds the two endpoints, the page ("/") and its figures ("/summary.json") to `server`.
void Route(httplib::Server& server, Store& store);

}  // namespace pebblix::collector
