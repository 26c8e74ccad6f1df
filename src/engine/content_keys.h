#pragma once
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

// Content readers (UI packages, effect files, tables) note every key they ask for; whatever a record
// holds beyond that is a typo or a leftover and is reported, once per file and key, so that a
// misspelt attribute copied onto forty buttons is one line and not forty.

namespace pebblix::engine {

// The keys already reported for one loaded file.
class UnknownKeys {
  public:
    explicit UnknownKeys(std::string file = {}) : file_(std::move(file)) {}
    const std::string& file() const { return file_; }
    // Logs "<where>: unknown key 'key'" (where defaults to the file) the first time this file shows
    // `key`; false when it was said before.
    bool Report(std::string_view key, std::string_view where = {});

  private:
    std::string file_;
    std::set<std::string, std::less<>> said_;
};

// The keys one record holds (a JSON object's, an XML element's attributes) and which the reader used.
class KeyLedger {
  public:
    void Hold(std::string_view key);
    // Asking counts whether or not the record holds the key.
    void Use(std::string_view key);
    // Held and never asked for, in the record's order.
    std::vector<std::string> Unused() const;

  private:
    std::vector<std::pair<std::string, bool>> keys_;
};

// A JSON object read through Find: when it goes, every key it holds that was not asked for (but
// "comment", a note for people) is reported to `unknown` as "<file>: <path>: unknown key 'k'".
class JsonRecord {
  public:
    JsonRecord(const nlohmann::json& obj, UnknownKeys& unknown, std::string path);
    ~JsonRecord();
    JsonRecord(const JsonRecord&) = delete;
    JsonRecord& operator=(const JsonRecord&) = delete;

    const nlohmann::json& json() const { return obj_; }
    const std::string& path() const { return path_; }
    // The value under `key`, or null; either way the key counts as known.
    const nlohmann::json* Find(std::string_view key);

  private:
    const nlohmann::json& obj_;
    UnknownKeys& unknown_;
    std::string path_;
    KeyLedger ledger_;
};

}  // namespace pebblix::engine
