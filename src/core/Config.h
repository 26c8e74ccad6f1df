#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace pebblix {

// Settings of outside accounts and of the desktop stand-ins: assets/config.json, overlaid by
// config.json in the data directory, overlaid by --set key=value options.
class Config {
  public:
    // Merges a JSON text over the current settings; false (and a log line naming `origin`) if it does
    // not parse or is not an object, in which case nothing changes.
    bool Merge(std::string_view jsonText, std::string_view origin);
    // "a.b.c=value": the value is read as JSON when it parses (numbers, true, "text"), else as a string.
    // A setting that exists already keeps its kind: a value of another kind is refused (false, a log
    // line and `error` naming the key). A name the configuration does not know is warned about.
    bool Set(std::string_view assignment, std::string* error = nullptr);
    // A setting the game knows: in the configuration, or read by the code without a shipped value.
    bool Known(std::string_view key) const;

    std::string GetString(std::string_view path, std::string_view def = {}) const;
    double GetDouble(std::string_view path, double def = 0) const;
    int GetInt(std::string_view path, int def = 0) const;
    bool GetBool(std::string_view path, bool def = false) const;
    const nlohmann::json* Find(std::string_view path) const;
    const nlohmann::json& json() const { return root_; }

  private:
    nlohmann::json root_ = nlohmann::json::object();
};

}  // namespace pebblix
