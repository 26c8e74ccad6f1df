#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pebblix::engine {

// Integers and strings by key, kept in an SQLite database (WAL mode). Reads come from memory; writes
// collect in memory and go to disk together in one transaction at Save(), so a crash loses at most the
// unsaved batch and never leaves a half-written one. A store that cannot be opened or fails its
// integrity check is logged, moved aside and replaced by an empty one.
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

  private:
    struct Value {
        bool isString = false;
        int64_t i = 0;
        std::string s;
    };
    struct Db;
    void OpenOrRecover();
    bool LoadAll();

    std::string path_, quarantined_;
    std::unique_ptr<Db> db_;
    std::map<std::string, Value, std::less<>> values_;
    std::map<std::string, std::optional<Value>, std::less<>> pending_;  // nullopt = delete
};

}  // namespace pebblix::engine
