#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pebblix::engine {

// Integers and strings by key, kept in an SQLite database (WAL mode). Reads come from memory; writes
// collect in memory and go to disk together in one transaction at Save(), so a crash loses at most the
// unsaved batch and never leaves a half-written one. A store that fails its integrity check is logged
// and moved aside; every row that can still be read goes into its replacement. A file that is out of
// reach (busy, full, read-only) is left alone and read as soon as it can be, before anything is
// written to it.
class KeyValueStore {
  public:
    // Opens (or creates) the database file at `path`. An empty path keeps everything in memory.
    explicit KeyValueStore(std::string path);
    ~KeyValueStore();  // saves pending writes
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Writes every pending change in one transaction. Returns false (and logs) if the disk refused it;
    // the changes stay pending and are retried at the next Save.
    bool Save();

    size_t pendingCount() const { return pending_.size(); }
    const std::string& path() const { return path_; }
    // Set when the file on disk was unusable and has been moved aside: the path it was moved to.
    const std::string& quarantinedPath() const { return quarantined_; }
    // Rows rescued from a file that was moved aside.
    size_t salvagedCount() const { return salvaged_; }
    // False while the file's content is unknown (out of reach since start-up): values read then are
    // defaults, not the player's.
    bool loaded() const { return loaded_; }
    // Counts the times the file's content arrived after start-up; caches above re-read on a change.
    uint32_t reloads() const { return reloads_; }
    // True while changes cannot reach the disk (the last save failed or the file is out of reach).
    bool failing() const;

  private:
    struct Value {
        bool isString = false;
        int64_t i = 0;
        std::string s;
    };
    using Rows = std::map<std::string, Value, std::less<>>;
    struct Db;
    void OpenOrRecover();
    bool Attach(int busyMs, Rows& disk, Rows& rescued);
    void Adopt(Rows disk, Rows rescued);
    bool LoadAll();
    void Checkpoint();
    static Rows Salvage(const std::string& path, std::vector<std::string>& lost, size_t& unreadable);

    std::string path_, quarantined_;
    size_t salvaged_ = 0;
    bool loaded_ = false;
    uint32_t reloads_ = 0;
    std::unique_ptr<Db> db_;
    std::map<std::string, Value, std::less<>> values_;
    std::map<std::string, std::optional<Value>, std::less<>> pending_;  // nullopt = delete
};

}  // namespace pebblix::engine
