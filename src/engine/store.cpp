#include "engine/store.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>

#include "engine/log.h"

namespace pebblix::engine {

struct KeyValueStore::Db {
    sqlite3* db = nullptr;
    ~Db() {
        if (db) sqlite3_close(db);
    }
};

namespace {

bool Exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
    Log::Error(std::string("store: ") + sql + ": " + (err ? err : "?"));
    sqlite3_free(err);
    return false;
}

struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) s = nullptr;
    }
    ~Stmt() { sqlite3_finalize(s); }
    explicit operator bool() const { return s != nullptr; }
};

}  // namespace

KeyValueStore::KeyValueStore(std::string path) : path_(std::move(path)) {
    OpenOrRecover();
}

KeyValueStore::~KeyValueStore() {
    Save();
}

void KeyValueStore::OpenOrRecover() {
    if (path_.empty()) return;  // memory only
    for (int attempt = 0; attempt < 2; ++attempt) {
        db_ = std::make_unique<Db>();
        const int rc =
            sqlite3_open_v2(path_.c_str(), &db_->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        bool ok = rc == SQLITE_OK;
        std::string why = ok ? "" : sqlite3_errstr(rc);
        if (ok) {
            sqlite3_busy_timeout(db_->db, 2000);
            Stmt check(db_->db, "PRAGMA quick_check");
            if (!check || sqlite3_step(check.s) != SQLITE_ROW ||
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(check.s, 0))) != "ok") {
                ok = false;
                why = sqlite3_errmsg(db_->db);
            }
        }
        if (ok)
            ok = Exec(db_->db, "PRAGMA journal_mode=WAL") && Exec(db_->db, "PRAGMA synchronous=NORMAL") &&
                 Exec(db_->db,
                      "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, is_str INTEGER NOT NULL, "
                      "ival INTEGER, sval TEXT)");
        if (ok) ok = LoadAll();
        if (ok) return;

        db_.reset();
        if (attempt == 1) break;
        // Keep the unreadable file for inspection and start over with an empty store.
        const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
        quarantined_ = path_ + ".corrupt-" + std::to_string(stamp);
        std::error_code ec;
        std::filesystem::rename(path_, quarantined_, ec);
        for (const char* side : {"-wal", "-shm"}) {
            std::error_code ec2;
            if (std::filesystem::exists(path_ + side, ec2))
                std::filesystem::rename(path_ + side, quarantined_ + side, ec2);
        }
        Log::Error("store: " + path_ + " is unreadable (" + why + "); moved to " + quarantined_ +
                   ", starting with an empty store");
        values_.clear();
    }
    Log::Error("store: cannot open " + path_ + "; keeping preferences in memory only");
}

bool KeyValueStore::LoadAll() {
    Stmt q(db_->db, "SELECT key, is_str, ival, sval FROM kv");
    if (!q) return false;
    values_.clear();
    int rc;
    while ((rc = sqlite3_step(q.s)) == SQLITE_ROW) {
        Value v;
        v.isString = sqlite3_column_int(q.s, 1) != 0;
        v.i = sqlite3_column_int64(q.s, 2);
        if (const unsigned char* t = sqlite3_column_text(q.s, 3)) v.s = reinterpret_cast<const char*>(t);
        values_[reinterpret_cast<const char*>(sqlite3_column_text(q.s, 0))] = std::move(v);
    }
    return rc == SQLITE_DONE;
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.isString) return defaultValue;
    return static_cast<int>(it->second.i);
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end() || !it->second.isString) return std::string(defaultValue);
    return it->second.s;
}

void KeyValueStore::SetInt(std::string_view key, int value) {
    Value v;
    v.i = value;
    values_[std::string(key)] = v;
    pending_[std::string(key)] = v;
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    Value v;
    v.isString = true;
    v.s = std::string(value);
    values_[std::string(key)] = v;
    pending_[std::string(key)] = std::move(v);
}

bool KeyValueStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void KeyValueStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
    pending_[std::string(key)] = std::nullopt;
}

void KeyValueStore::DeleteAll() {
    for (auto& [k, v] : values_) pending_[k] = std::nullopt;
    values_.clear();
}

bool KeyValueStore::Save() {
    if (pending_.empty()) return true;
    if (!db_) {
        pending_.clear();  // memory-only store: nothing to write
        return true;
    }
    sqlite3* db = db_->db;
    if (!Exec(db, "BEGIN IMMEDIATE")) return false;
    Stmt put(db,
             "INSERT INTO kv(key, is_str, ival, sval) VALUES(?1, ?2, ?3, ?4) "
             "ON CONFLICT(key) DO UPDATE SET is_str=?2, ival=?3, sval=?4");
    Stmt del(db, "DELETE FROM kv WHERE key=?1");
    bool ok = put && del;
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
        sqlite3_stmt* s = it->second ? put.s : del.s;
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        sqlite3_bind_text(s, 1, it->first.data(), static_cast<int>(it->first.size()), SQLITE_TRANSIENT);
        if (it->second) {
            sqlite3_bind_int(s, 2, it->second->isString ? 1 : 0);
            sqlite3_bind_int64(s, 3, it->second->i);
            if (it->second->isString)
                sqlite3_bind_text(s, 4, it->second->s.data(), static_cast<int>(it->second->s.size()),
                                  SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(s, 4);
        }
        ok = sqlite3_step(s) == SQLITE_DONE;
    }
    if (ok && Exec(db, "COMMIT")) {
        pending_.clear();
        return true;
    }
    Log::Error(std::string("store: saving ") + std::to_string(pending_.size()) + " changes failed (" +
               sqlite3_errmsg(db) + "); they stay pending");
    Exec(db, "ROLLBACK");
    return false;
}

}  // namespace pebblix::engine
