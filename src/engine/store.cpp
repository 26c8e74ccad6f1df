#include "engine/store.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <limits>

#include "engine/log.h"

namespace pebblix::engine {

namespace fs = std::filesystem;

namespace {

// Opening at start-up may wait for another connection to finish a checkpoint; a save on the main
// thread must not stall a frame for long, its changes simply wait for the next one.
constexpr int kOpenBusyMs = 2000;
constexpr int kSaveBusyMs = 100;
// Salvage could not count the rows it missed.
constexpr size_t kUnknownLoss = static_cast<size_t>(-1);
// Log pages after which a save folds the log back into the database.
constexpr int kCheckpointFrames = 32;

enum class Opened { Ok, Broken, Unreachable };

// Errors that say nothing about the file's contents: moving such a file aside would hide good data.
bool IsTransient(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_FULL:
            return true;
        default:
            return false;
    }
}

int Exec(sqlite3* db, const char* sql, std::string& why) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) why = std::string(sql) + ": " + (err ? err : sqlite3_errstr(rc));
    sqlite3_free(err);
    return rc;
}

std::string ColumnText(sqlite3_stmt* s, int col) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(s, col))) : std::string();
}

// The check's report can run over many lines; the log gets one short line.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    if (text.size() > 160) text = text.substr(0, 160) + "...";
    return text;
}

int64_t UnixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Moves `path` and its WAL companions aside; returns where it went, or "" when it could not be moved.
std::string MoveAside(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return {};
    const std::string base = path + ".corrupt-" + std::to_string(UnixSeconds());
    std::string target = base;
    for (int n = 2; fs::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
    fs::rename(path, target, ec);
    if (ec) return {};
    for (const char* side : {"-wal", "-shm"}) {
        std::error_code ec2;
        if (fs::exists(path + side, ec2)) fs::rename(path + side, target + side, ec2);
        // A stale companion left behind would be paired with the new file; better gone than that.
        if (ec2) fs::remove(path + side, ec2);
    }
    return target;
}

}  // namespace

struct KeyValueStore::Db {
    sqlite3* db = nullptr;  // null: the file is out of reach, changes wait in memory
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* del = nullptr;
    bool retryOpen = false;     // the file was busy or unreachable, not broken: try again at Save
    bool reportedFail = false;  // one error line per run of failed saves, not one per second
    int walFrames = 0;          // pages in the log since its last reset

    ~Db() { Close(); }

    void Close() {
        sqlite3_finalize(put);
        sqlite3_finalize(del);
        put = del = nullptr;
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    Opened Fail(int rc, std::string& why, std::string text) {
        why = std::move(text);
        Close();
        return IsTransient(rc) ? Opened::Unreachable : Opened::Broken;
    }

    // Opens and checks the file and reads every row into `out`.
    Opened Open(const std::string& path, int busyMs, std::map<std::string, Value, std::less<>>& out,
                std::string& why) {
        Close();
        std::error_code ec;
        const bool existed = fs::exists(path, ec);
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            const std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            // Nothing to move aside when there was no file: the directory is the problem.
            if (!existed) rc = SQLITE_PERM;
            return Fail(rc, why, msg);
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, busyMs);
        // Until the file has passed its check, closing must not fold away or delete its log: a broken
        // database is kept whole, log included, for whoever looks at it later.
        int persist = 1;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);

        sqlite3_stmt* check = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, why, sqlite3_errmsg(db));
        rc = sqlite3_step(check);
        std::string verdict = rc == SQLITE_ROW ? ColumnText(check, 0) : sqlite3_errmsg(db);
        sqlite3_finalize(check);
        if (rc != SQLITE_ROW) return Fail(rc, why, verdict);
        if (verdict != "ok") return Fail(SQLITE_CORRUPT, why, "integrity check: " + OneLine(verdict));
        persist = 0;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);

        for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                                "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, ival INTEGER, "
                                "sval TEXT, is_str INTEGER)"}) {
            std::string err;
            rc = Exec(db, sql, err);
            if (rc != SQLITE_OK) return Fail(rc, why, err);
        }

        sqlite3_stmt* q = nullptr;
        rc = sqlite3_prepare_v2(db, "SELECT key, ival, sval, is_str FROM kv", -1, &q, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, why, sqlite3_errmsg(db));
        out.clear();
        while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
            if (sqlite3_column_type(q, 0) == SQLITE_NULL) continue;
            Value v;
            v.isString = sqlite3_column_int(q, 3) != 0;
            if (v.isString)
                v.s = ColumnText(q, 2);
            else
                v.i = sqlite3_column_int64(q, 1);
            out[ColumnText(q, 0)] = std::move(v);
        }
        std::string err = sqlite3_errmsg(db);
        sqlite3_finalize(q);
        if (rc != SQLITE_DONE) return Fail(rc, why, err);

        if (sqlite3_prepare_v2(db,
                               "INSERT INTO kv(key, ival, sval, is_str) VALUES(?1, ?2, ?3, ?4) "
                               "ON CONFLICT(key) DO UPDATE SET ival=?2, sval=?3, is_str=?4",
                               -1, &put, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db, "DELETE FROM kv WHERE key=?1", -1, &del, nullptr) != SQLITE_OK)
            return Fail(sqlite3_errcode(db), why, sqlite3_errmsg(db));
        sqlite3_busy_timeout(db, kSaveBusyMs);
        walFrames = 0;
        sqlite3_wal_hook(
            db,
            [](void* self, sqlite3*, const char*, int frames) {
                static_cast<Db*>(self)->walFrames = frames;
                return SQLITE_OK;
            },
            this);
        return Opened::Ok;
    }
};

// Reads every row of a broken file that can still be read. The table is walked from both ends, so
// one bad page costs only the rows on it; keys that the key index still names but no walk reached
// are looked up one by one, and what stays unread is named in `lost`.
KeyValueStore::Rows KeyValueStore::Salvage(const std::string& path, std::vector<std::string>& lost,
                                           size_t& unreadable) {
    Rows rows;
    unreadable = 0;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_busy_timeout(db, 200);
    // Lets a file shorter than its header claims be read up to where it ends.
    sqlite3_exec(db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
    // Which layout: ours (key, ival, sval, is_str), or any other table named kv (key, value).
    bool ours = false, any = false;
    {
        sqlite3_stmt* info = nullptr;
        int cols = 0, match = 0;
        if (sqlite3_prepare_v2(db, "PRAGMA table_info(kv)", -1, &info, nullptr) == SQLITE_OK) {
            while (sqlite3_step(info) == SQLITE_ROW) {
                ++cols;
                const std::string name = ColumnText(info, 1);
                if (name == "key" || name == "ival" || name == "sval" || name == "is_str") ++match;
            }
        }
        sqlite3_finalize(info);
        ours = match == 4;
        any = cols >= 2;
    }
    const auto readRow = [&](sqlite3_stmt* q) {
        if (sqlite3_column_type(q, 0) == SQLITE_NULL) return;
        Value v;
        if (ours) {
            v.isString = sqlite3_column_int(q, 3) != 0;
            if (v.isString)
                v.s = ColumnText(q, 2);
            else
                v.i = sqlite3_column_int64(q, 1);
        } else {
            const int type = sqlite3_column_type(q, 1);
            if (type == SQLITE_INTEGER) {
                v.i = sqlite3_column_int64(q, 1);
            } else if (type == SQLITE_TEXT) {
                v.isString = true;
                v.s = ColumnText(q, 1);
            } else {
                return;  // neither of the store's kinds
            }
        }
        rows.emplace(ColumnText(q, 0), std::move(v));
    };
    const auto walk = [&](const char* sql) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) == SQLITE_OK)
            while (sqlite3_step(q) == SQLITE_ROW) readRow(q);
        sqlite3_finalize(q);
    };
    bool indexWhole = true;
    if (ours) {
        walk("SELECT key, ival, sval, is_str FROM kv ORDER BY rowid");
        walk("SELECT key, ival, sval, is_str FROM kv ORDER BY rowid DESC");
        std::vector<std::string> named;
        {
            sqlite3_stmt* q = nullptr;
            int rc = sqlite3_prepare_v2(db, "SELECT key FROM kv INDEXED BY sqlite_autoindex_kv_1", -1, &q,
                                        nullptr);
            if (rc == SQLITE_OK)
                while ((rc = sqlite3_step(q)) == SQLITE_ROW)
                    if (sqlite3_column_type(q, 0) != SQLITE_NULL) named.push_back(ColumnText(q, 0));
            sqlite3_finalize(q);
            indexWhole = rc == SQLITE_DONE;
        }
        sqlite3_stmt* one = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, ival, sval, is_str FROM kv WHERE key=?1", -1, &one,
                               nullptr) == SQLITE_OK) {
            for (const std::string& k : named) {
                if (rows.count(k)) continue;
                sqlite3_bind_text(one, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
                if (sqlite3_step(one) == SQLITE_ROW) readRow(one);
                sqlite3_reset(one);
                if (!rows.count(k)) lost.push_back(k);
            }
        }
        sqlite3_finalize(one);
        // Rows the index does not know either can only be counted, by the highest row number.
        sqlite3_stmt* count = nullptr;
        int64_t total = 0;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM kv INDEXED BY sqlite_autoindex_kv_1", -1, &count,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW)
            total = sqlite3_column_int64(count, 0);
        sqlite3_finalize(count);
        unreadable = std::max(lost.size(), total > static_cast<int64_t>(rows.size())
                                               ? static_cast<size_t>(total) - rows.size()
                                               : size_t{0});
        // Damage in the index too: how much is gone cannot be told.
        if (!indexWhole && unreadable == 0) unreadable = kUnknownLoss;
    } else if (any) {
        walk("SELECT * FROM kv");
    }
    sqlite3_close(db);
    return rows;
}

KeyValueStore::KeyValueStore(std::string path) : path_(std::move(path)) {
    OpenOrRecover();
}

KeyValueStore::~KeyValueStore() {
    Save();
}

void KeyValueStore::OpenOrRecover() {
    if (path_.empty()) {  // memory only
        loaded_ = true;
        return;
    }
    db_ = std::make_unique<Db>();
    Rows disk, rescued;
    const bool ok = Attach(kOpenBusyMs, disk, rescued);
    if (!ok && rescued.empty()) return;
    Adopt(std::move(disk), std::move(rescued));
    if (!pending_.empty()) Save();
}

void KeyValueStore::Adopt(Rows disk, Rows rescued) {
    // The rescued rows are real data: they go into the new file with the next save.
    for (auto& [k, v] : rescued) {
        pending_.insert_or_assign(k, v);
        disk.insert_or_assign(k, std::move(v));
    }
    values_ = std::move(disk);
    loaded_ = true;
}

bool KeyValueStore::Attach(int busyMs, Rows& disk, Rows& rescued) {
    std::string why;
    const Opened first = db_->Open(path_, busyMs, disk, why);
    if (first == Opened::Ok) {
        db_->retryOpen = false;
        return true;
    }
    disk.clear();
    if (first == Opened::Unreachable) {
        if (!db_->retryOpen)
            Log::Error("store: cannot use " + path_ + " (" + why +
                       "); progress is kept in memory and the file is read as soon as it can be");
        db_->retryOpen = true;
        return false;
    }
    // Broken: keep whatever rows can still be read, keep the file for inspection, start a new one.
    std::vector<std::string> lost;
    size_t unreadable = 0;
    Rows found = Salvage(path_, lost, unreadable);
    const std::string moved = MoveAside(path_);
    if (moved.empty()) {
        if (!db_->retryOpen)
            Log::Error("store: " + path_ + " is unreadable (" + why +
                       ") and cannot be moved aside; progress is kept in memory");
        db_->retryOpen = true;
        return false;
    }
    quarantined_ = moved;
    std::string lostText;
    if (unreadable == kUnknownLoss) {
        lostText = ", lost an unknown number of rows";
    } else if (unreadable > 0) {
        lostText = ", lost " + std::to_string(unreadable) + " rows";
        if (!lost.empty()) {
            lostText += " (";
            for (size_t n = 0; n < lost.size() && n < 8; ++n) lostText += (n ? ", " : "") + lost[n];
            lostText += lost.size() > 8 ? ", ...)" : ")";
        }
    }
    Log::Error("store: " + path_ + " is unreadable (" + why + "); moved to " + quarantined_ + ", saved " +
               std::to_string(found.size()) + " rows into a new store" + lostText);
    salvaged_ = found.size();
    rescued = std::move(found);
    std::string again;
    if (db_->Open(path_, busyMs, disk, again) != Opened::Ok) {
        disk.clear();
        Log::Error("store: cannot create " + path_ + " (" + again + "); progress is kept in memory");
        db_->retryOpen = true;
        return false;
    }
    db_->retryOpen = false;
    return true;
}

// The file was out of reach until now. What it holds is the truth: writes made meanwhile were made
// without knowing it (start-up defaults, mostly), so they only fill keys the file does not have.
bool KeyValueStore::LoadAll() {
    Rows disk, rescued;
    if (!Attach(0, disk, rescued)) {
        if (!rescued.empty()) Adopt(Rows(values_), std::move(rescued));
        return false;
    }
    if (!loaded_) {
        size_t dropped = 0;
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (disk.count(it->first) || rescued.count(it->first)) {
                it = pending_.erase(it);
                ++dropped;
            } else {
                ++it;
            }
        }
        if (dropped > 0)
            Log::Warn("store: kept " + std::to_string(dropped) + " saved values over the ones used while " +
                      path_ + " was out of reach");
    }
    for (auto& [k, v] : pending_) {
        if (v)
            disk[k] = *v;
        else
            disk.erase(k);
    }
    Adopt(std::move(disk), std::move(rescued));
    ++reloads_;
    Log::Info("store: " + path_ + " is reachable again");
    return true;
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.isString) return defaultValue;
    // Rows written by something else may hold wider numbers; clamp rather than wrap.
    const int64_t v = it->second.i;
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end() || !it->second.isString) return std::string(defaultValue);
    return it->second.s;
}

void KeyValueStore::SetInt(std::string_view key, int value) {
    Value v;
    v.i = value;
    values_.insert_or_assign(std::string(key), v);
    pending_.insert_or_assign(std::string(key), std::move(v));
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    Value v;
    v.isString = true;
    v.s = std::string(value);
    values_.insert_or_assign(std::string(key), v);
    pending_.insert_or_assign(std::string(key), std::move(v));
}

bool KeyValueStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void KeyValueStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
    pending_.insert_or_assign(std::string(key), std::nullopt);
}

void KeyValueStore::DeleteAll() {
    for (auto& [k, v] : values_) pending_.insert_or_assign(k, std::nullopt);
    values_.clear();
}

bool KeyValueStore::failing() const {
    return db_ && (!db_->db || db_->reportedFail);
}

// SQLite folds its log back only every thousand pages and never shrinks it; a save each second
// would grow it to megabytes on a save of a few pages. Folding and truncating it once it holds a few
// dozen pages keeps it small; a reader in the way just means the next save tries again.
void KeyValueStore::Checkpoint() {
    Db& d = *db_;
    if (d.walFrames < kCheckpointFrames) return;
    if (sqlite3_wal_checkpoint_v2(d.db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK)
        d.walFrames = 0;
}

bool KeyValueStore::Save() {
    if (pending_.empty()) return true;
    if (!db_) {
        pending_.clear();  // memory-only store: nothing to write
        return true;
    }
    Db& d = *db_;
    if (!d.db && !(d.retryOpen && LoadAll())) {
        if (!d.reportedFail)
            Log::Error("store: " + path_ + " is not available; " + std::to_string(pending_.size()) +
                       " changes are kept in memory");
        d.reportedFail = true;
        return false;
    }

    std::string why;
    bool ok = Exec(d.db, "BEGIN IMMEDIATE", why) == SQLITE_OK;
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
        sqlite3_stmt* s = it->second ? d.put : d.del;
        sqlite3_bind_text(s, 1, it->first.data(), static_cast<int>(it->first.size()), SQLITE_STATIC);
        if (const auto& v = it->second) {
            if (v->isString) {
                sqlite3_bind_null(s, 2);
                sqlite3_bind_text(s, 3, v->s.data(), static_cast<int>(v->s.size()), SQLITE_STATIC);
            } else {
                sqlite3_bind_int64(s, 2, v->i);
                sqlite3_bind_null(s, 3);
            }
            sqlite3_bind_int(s, 4, v->isString ? 1 : 0);
        }
        ok = sqlite3_step(s) == SQLITE_DONE;
        if (!ok) why = sqlite3_errmsg(d.db);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
    if (ok) ok = Exec(d.db, "COMMIT", why) == SQLITE_OK;
    if (ok) {
        pending_.clear();
        if (d.reportedFail) Log::Info("store: saving works again");
        d.reportedFail = false;
        Checkpoint();
        return true;
    }
    // Some errors end the transaction by themselves; roll back only what is still open.
    std::string ignored;
    if (!sqlite3_get_autocommit(d.db)) Exec(d.db, "ROLLBACK", ignored);
    if (!d.reportedFail)
        Log::Error("store: saving " + std::to_string(pending_.size()) + " changes to " + path_ + " failed (" +
                   why + "); they stay pending");
    d.reportedFail = true;
    return false;
}

}  // namespace pebblix::engine
