/*
 * Takes usage records and error reports over HTTP, keeps them in an SQLite database and serves
 * totals as JSON and as a page. Route turns requests into Store calls; AddUsage and AddError
 * shorten the text, parse it and insert one row, and a usage record that cannot be parsed is still
 * kept, marked as not valid. Totals are not stored but worked out from the rows whenever Summary
 * runs. The methods share one connection, used under mu_; it is null when opening failed, and they
 * then return early with false or an empty result.
 */
#include "Collector.h"

#include <httplib.h>
#include <sqlite3.h>

#include <array>
#include <charconv>
#include <chrono>
#include <vector>

namespace pebblix::collector {

namespace {

// Gives at least one piece and keeps empty ones: "a,,b" makes three pieces and an empty string
// makes one. The pieces point into s, which must outlive them.
std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t p = s.find(sep, start);
        out.push_back(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
        if (p == std::string_view::npos) return out;
        start = p + 1;
    }
}

// The whole text must be a number that fits an int: "12x", " 5", "+5" and an overflow are refused.
// out may have been written even when the result is false, as with "12x".
bool ParseInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Checks the form 0000-00-00, not the calendar. The fixed width makes text order the same as date
// order, which ORDER BY day in Summary relies on.
bool IsDay(std::string_view s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

std::string_view Cut(std::string_view s) {
    if (s.size() <= kMaxText) return s;
    // Never through the middle of a UTF-8 sequence.
    size_t n = kMaxText;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    // n now stands at the first byte of a character, so that character is dropped whole. If a
    // two-byte letter straddles the limit, s[n] is its second byte and the loop steps back once to
    // leave out both.
    return s.substr(0, n);
}

// A prepared statement that finalizes itself; every value goes in through a bind, never into the SQL.
class Stmt {
  public:
    // When the SQL cannot be prepared s_ stays null, which callers test through operator bool;
    // finalizing null does nothing.
    Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
    ~Stmt() { sqlite3_finalize(s_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    explicit operator bool() const { return s_ != nullptr; }
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not live until the statement
    // runs. Bind positions count from 1, while the column readers below count from 0.
    Stmt& Text(int i, std::string_view v) {
        sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& Int(int i, int64_t v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    Stmt& Null(int i) {
        sqlite3_bind_null(s_, i);
        return *this;
    }
    // True while there is another row to read; an error ends the loop just as the last row does.
    bool Step() { return sqlite3_step(s_) == SQLITE_ROW; }
    // For statements without rows: true only if the insert ran to its end.
    bool Done() { return sqlite3_step(s_) == SQLITE_DONE; }
    // The length is taken from SQLite, so a NUL inside the text does not cut it short. A NULL
    // column becomes an empty string; use ColNull to tell the two apart.
    std::string ColText(int i) const {
        const auto* p = sqlite3_column_text(s_, i);
        return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(s_, i)) : std::string();
    }
    int64_t ColInt(int i) const { return sqlite3_column_int64(s_, i); }
    bool ColNull(int i) const { return sqlite3_column_type(s_, i) == SQLITE_NULL; }

  private:
    sqlite3_stmt* s_ = nullptr;
};

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Invalid UTF-8 from a client must not stop the page from rendering.
std::string Dump(const nlohmann::json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// Takes the six fields after the device id from the right, so the id itself may contain a bar:
// "a|b|3|2024-05-01|key|1|US|1.2" gives the id "a|b", 3 launches and channel 1. Fewer than six
// bars are refused.
std::optional<UsageRecord> ParseUsage(std::string_view text) {
    std::array<std::string_view, 6> tail;
    std::string_view rest = text;
    for (int i = 5; i >= 0; --i) {
        const size_t p = rest.rfind('|');
        if (p == std::string_view::npos) return std::nullopt;
        tail[static_cast<size_t>(i)] = rest.substr(p + 1);
        rest = rest.substr(0, p);
    }
    UsageRecord r;
    r.deviceId = std::string(rest);
    // The id, launches, day and channel decide whether the record is valid; app key, country and
    // version may be empty. Zero launches pass, negative ones do not.
    if (r.deviceId.empty() || !ParseInt(tail[0], r.launches) || r.launches < 0 || !IsDay(tail[1]) ||
        !ParseInt(tail[3], r.channel))
        return std::nullopt;
    r.day = tail[1];
    r.appKey = tail[2];
    r.country = tail[4];
    r.version = tail[5];
    return r;
}

// Derives the pair of kind and message by which Summary groups reports. The exception marker is
// tried first and so wins when a text holds both; with neither, the first 500 bytes serve as the
// message.
ErrorKey ParseError(std::string_view text) {
    auto between = [&](std::string_view open, std::string& out) {
        const size_t a = text.find(open);
        if (a == std::string_view::npos) return false;
        const size_t from = a + open.size();
        // Ends the message before the stack trace, so reports that differ only in their trace fall
        // into one group. Without a trace the message runs to the end of the text.
        const size_t b = text.find("\nstack trace: ", from);
        out = std::string(text.substr(from, b == std::string_view::npos ? std::string_view::npos : b - from));
        return true;
    };
    ErrorKey k;
    if (between("\nException: ", k.message))
        k.kind = "exception";
    else if (between("\n Error:", k.message))
        k.kind = "error";
    else
        k.kind = "other", k.message = std::string(text.substr(0, 500));
    return k;
}

// A failure does not throw: db_ is left null and error_ says why.
Store::Store(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. The message belongs to that
        // handle, so it is copied before the close, which is still needed to free it.
        error_ = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    // Waits up to two seconds for a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(db_, 2000);
    // The chain stops at the first statement that fails, so error_ keeps that reason. IF NOT
    // EXISTS lets an existing database be opened again with its rows.
    const bool ok = Exec("PRAGMA journal_mode=WAL") && Exec("PRAGMA synchronous=NORMAL") &&
                    Exec(
                        "CREATE TABLE IF NOT EXISTS usage ("
                        " id INTEGER PRIMARY KEY, received_ms INTEGER NOT NULL, raw TEXT NOT NULL,"
                        " valid INTEGER NOT NULL, device_id TEXT, launches INTEGER, day TEXT, app_key TEXT,"
                        " channel INTEGER, country TEXT, version TEXT)") &&
                    Exec("CREATE INDEX IF NOT EXISTS usage_day ON usage(day, device_id)") &&
                    Exec(
                        "CREATE TABLE IF NOT EXISTS errors ("
                        " id INTEGER PRIMARY KEY, received_ms INTEGER NOT NULL, apk_name TEXT NOT NULL,"
                        " text TEXT NOT NULL, kind TEXT NOT NULL, message TEXT NOT NULL)") &&
                    Exec("CREATE INDEX IF NOT EXISTS errors_message ON errors(message)");
    // A database without its full schema is treated like one that did not open.
    if (!ok) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

Store::~Store() {
    if (db_) sqlite3_close(db_);
}

// The message is allocated by SQLite, so it is copied into error_ and then released with
// sqlite3_free, which accepts null.
bool Store::Exec(const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    error_ = msg ? msg : sqlite3_errmsg(db_);
    sqlite3_free(msg);
    return false;
}

// Returns true only for a valid record that was stored. False can therefore also mean that the row
// was kept with valid = 0.
bool Store::AddUsage(std::string_view raw, int64_t receivedMs) {
    if (!db_) return false;
    raw = Cut(raw);
    const auto rec = ParseUsage(raw);
    // Locked before the statement is made, so the statement is finalized before the lock is
    // released. Parsing is done outside the lock.
    std::lock_guard lock(mu_);
    Stmt s(db_,
           "INSERT INTO usage (received_ms, raw, valid, device_id, launches, day, app_key, channel, country, "
           "version) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    if (!s) return false;
    s.Int(1, receivedMs).Text(2, raw).Int(3, rec ? 1 : 0);
    if (rec) {
        s.Text(4, rec->deviceId).Int(5, rec->launches).Text(6, rec->day).Text(7, rec->appKey);
        s.Int(8, rec->channel).Text(9, rec->country).Text(10, rec->version);
    } else {
        // A record that did not parse keeps only its raw text; the NULL device id is what
        // UsageRows later goes by.
        for (int i = 4; i <= 10; ++i) s.Null(i);
    }
    // Done has to come first: it runs the insert, and with the two tests swapped an invalid record
    // would not be stored.
    return s.Done() && rec.has_value();
}

// Unlike AddUsage this refuses no text, so false means that storing failed.
bool Store::AddError(std::string_view text, std::string_view apkName, int64_t receivedMs) {
    if (!db_) return false;
    text = Cut(text);
    apkName = apkName.substr(0, 200);
    // Works on the shortened text, so the key matches what the row holds.
    const ErrorKey key = ParseError(text);
    std::lock_guard lock(mu_);
    Stmt s(db_,
           "INSERT INTO errors (received_ms, apk_name, text, kind, message) VALUES (?1, ?2, ?3, ?4, ?5)");
    if (!s) return false;
    s.Int(1, receivedMs).Text(2, apkName).Text(3, text).Text(4, key.kind).Text(5, key.message);
    return s.Done();
}

nlohmann::json Store::Summary() const {
    nlohmann::json out = {{"days", nlohmann::json::array()}, {"errors", nlohmann::json::array()}};
    if (!db_) return out;
    std::lock_guard lock(mu_);
    // A device's visits of a day are the highest count it reported for that day: the game sends
    // the running count at every visit and the day's last count once more the next day.
    {
        // The inner query takes one figure per device and day, the outer one adds them up. If one
        // device reports 3, 5 and 5 for a day and another reports 2, the day has 2 devices and 7
        // visits.
        Stmt s(db_,
               "SELECT day, COUNT(*), SUM(visits) FROM (SELECT day, device_id, MAX(launches) AS visits "
               "FROM usage WHERE valid = 1 GROUP BY day, device_id) GROUP BY day ORDER BY day");
        while (s && s.Step())
            out["days"].push_back({{"day", s.ColText(0)},
                                   {"devices", s.ColInt(1)},
                                   {"visits", s.ColInt(2)},
                                   {"versions", nlohmann::json::object()},
                                   {"countries", nlohmann::json::object()}});
    }
    // Fills one object of each day made above, so it must run after that query. A device seen with
    // two versions on a day counts under both, so these figures can add up to more than the day's
    // devices.
    auto perDay = [&](const char* column, const char* key) {
        // A column name cannot be bound as a parameter, so it is joined into the SQL; the names
        // come only from the two literal calls below.
        const std::string sql = std::string("SELECT day, ") + column +
                                ", COUNT(DISTINCT device_id) FROM usage WHERE valid = 1 GROUP BY day, " +
                                column + " ORDER BY day";
        Stmt s(db_, sql.c_str());
        while (s && s.Step()) {
            const std::string day = s.ColText(0);
            for (auto& d : out["days"])
                if (d["day"] == day) d[key][s.ColText(1)] = s.ColInt(2);
        }
    };
    perDay("version", "versions");
    perDay("country", "countries");
    {
        // The most frequent messages come first, and among equals the one seen last; groups beyond
        // 500 are left out.
        Stmt s(db_,
               "SELECT kind, message, COUNT(*), MIN(received_ms), MAX(received_ms), "
               "GROUP_CONCAT(DISTINCT apk_name) FROM errors GROUP BY kind, message "
               "ORDER BY COUNT(*) DESC, MAX(received_ms) DESC LIMIT 500");
        while (s && s.Step()) {
            nlohmann::json apks = nlohmann::json::array();
            const std::string list = s.ColText(5);  // the views below point into it
            for (auto a : Split(list, ',')) apks.push_back(std::string(a));
            out["errors"].push_back({{"kind", s.ColText(0)},
                                     {"message", s.ColText(1)},
                                     {"count", s.ColInt(2)},
                                     {"first", s.ColInt(3)},
                                     {"last", s.ColInt(4)},
                                     {"apks", apks}});
        }
    }
    // Gives 0 when the query fails. It takes no lock itself because Summary already holds it.
    auto count = [&](const char* sql) {
        Stmt s(db_, sql);
        return s && s.Step() ? s.ColInt(0) : 0;
    };
    out["usage"] = count("SELECT COUNT(*) FROM usage WHERE valid = 1");
    out["rejected"] = count("SELECT COUNT(*) FROM usage WHERE valid = 0");
    out["uploads"] = count("SELECT COUNT(*) FROM errors");
    return out;
}

// Returns each stored record in the order of arrival, including those marked not valid.
nlohmann::json Store::UsageRows() const {
    nlohmann::json rows = nlohmann::json::array();
    if (!db_) return rows;
    std::lock_guard lock(mu_);
    Stmt s(db_,
           "SELECT raw, valid, device_id, launches, day, app_key, channel, country, version FROM usage "
           "ORDER BY id");
    while (s && s.Step()) {
        nlohmann::json r = {{"raw", s.ColText(0)}, {"valid", s.ColInt(1) != 0}};
        // Rows that did not parse have a NULL device id and show only raw and valid, rather than
        // empty strings and zeros that look like data.
        if (!s.ColNull(2))
            r.update({{"device_id", s.ColText(2)},
                      {"launches", s.ColInt(3)},
                      {"update_time", s.ColText(4)},
                      {"app_key", s.ColText(5)},
                      {"channel", s.ColInt(6)},
                      {"country", s.ColText(7)},
                      {"version", s.ColText(8)}});
        rows.push_back(std::move(r));
    }
    return rows;
}

nlohmann::json Store::ErrorRows() const {
    nlohmann::json rows = nlohmann::json::array();
    if (!db_) return rows;
    std::lock_guard lock(mu_);
    Stmt s(db_, "SELECT apk_name, text, kind, message FROM errors ORDER BY id");
    while (s && s.Step())
        rows.push_back({{"apkName", s.ColText(0)},
                        {"text", s.ColText(1)},
                        {"kind", s.ColText(2)},
                        {"message", s.ColText(3)}});
    return rows;
}

// The handlers keep a reference to store, so it must outlive the server. They may run on several
// threads at once, which the lock inside Store allows for.
void Route(httplib::Server& server, Store& store) {
    server.Get(kUsagePath, [&store](const httplib::Request& req, httplib::Response& res) {
        if (!req.has_param("log")) {
            res.status = 400;
            res.set_content("missing log\n", "text/plain");
            return;
        }
        const bool ok = store.AddUsage(req.get_param_value("log"), NowMs());
        // A record that does not parse is answered with 400 although its text has been kept.
        res.status = ok ? 200 : 400;
        res.set_content(ok ? "ok\n" : "not a usage record\n", "text/plain");
    });
    server.Get(kLogPath, [&store](const httplib::Request& req, httplib::Response& res) {
        if (!req.has_param("log")) {
            res.status = 400;
            res.set_content("missing log\n", "text/plain");
            return;
        }
        const bool ok = store.AddError(req.get_param_value("log"), req.get_param_value("apkName"), NowMs());
        // The answer is 500 and not 400, since AddError fails only when the store does. A request
        // without apkName is stored with an empty name.
        res.status = ok ? 200 : 500;
        res.set_content(ok ? "ok\n" : "not stored\n", "text/plain");
    });
    server.Get("/summary.json", [&store](const httplib::Request&, httplib::Response& res) {
        // The totals are worked out anew for each request, so they include the latest uploads.
        res.set_content(Dump(store.Summary()), "application/json");
    });
    server.Get("/", [&store](const httplib::Request&, httplib::Response& res) {
        // The page loads nothing from elsewhere and runs only its own inline script.
        res.set_header("Content-Security-Policy",
                       "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_content(RenderPage(store.Summary()), "text/html; charset=utf-8");
    });
}

}  // namespace pebblix::collector
