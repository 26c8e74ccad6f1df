#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pebblix::engine {

// A whole file's bytes, read in one go (`out` sized from the file first); false when it cannot be
// opened or read. Any thread.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out);

// Files below the asset roots, by relative path ("cfg/locales/en", "Sound/click.wav"). Several roots
// overlay each other, first match wins: the build's generated content (baked art, synthesized sound)
// over the authored sources. A missing file is one logged error line and an empty result; paths that
// try to leave a root are refused.
class Resources {
  public:
    explicit Resources(std::vector<std::string> roots);
    const std::vector<std::string>& roots() const { return roots_; }
    // True when at least one root exists.
    bool rootExists() const;

    bool Exists(std::string_view path) const;
    std::optional<std::string> LoadText(std::string_view path) const;
    std::optional<std::vector<uint8_t>> LoadBytes(std::string_view path) const;
    // LoadBytes without a log line when the file is not there (the caller probes).
    std::optional<std::vector<uint8_t>> TryLoadBytes(std::string_view path) const;
    // Like LoadText but silent when the file is missing (optional content).
    std::optional<std::string> TryLoadText(std::string_view path) const;
    // Full file-system path of the first root that has the file, or "" when none has it or the path
    // is absolute or climbs out with "..".
    std::string FullPath(std::string_view path) const;
    // Relative paths of the files directly inside `dir` in any root, sorted, without duplicates.
    std::vector<std::string> List(std::string_view dir) const;

  private:
    std::vector<std::string> roots_;
};

}  // namespace pebblix::engine
