/*
 * Finds and reads asset files below an ordered list of roots. The loaders share one template,
 * which checks the path, asks FullPath for the first root that has the file and reads it whole;
 * they differ in buffer type and in which failures they log. List instead merges the names from
 * all the roots. Nothing is cached, so each call goes to the file system again.
 */
#include "engine/resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/log.h"

namespace pebblix::engine {

namespace fs = std::filesystem;

namespace {

// Asset paths are relative and stay inside their root.
bool SafeRelative(std::string_view path) {
    if (path.empty()) return false;
    const fs::path p{std::string(path)};
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    // Whole components are compared, so "a..b" passes, while "a/../b" is refused even though it
    // would end inside the root.
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

void LogRefused(std::string_view path) {
    Log::Error("asset path refused (absolute or leaves the asset root): \"" + std::string(path) + "\"");
}

// Sized from the file and read in one go: pages and packages are megabytes.
template <class Buffer>
bool ReadWhole(const std::string& path, Buffer& out) {
    // Opening at the end makes tellg give the file's size; the seek back to 0 must come before the
    // read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = static_cast<std::streamoff>(in.tellg());
    if (size < 0) return false;
    out.resize(static_cast<size_t>(size));
    // An empty file is a success with an empty buffer, not a failure.
    if (size == 0) return true;
    in.seekg(0);
    in.read(reinterpret_cast<char*>(out.data()), size);
    // A short read sets the stream's fail bit and returns false, but out keeps its full size, so
    // its content counts only on true.
    return static_cast<bool>(in);
}

enum class Missing { Log, Silent };

// A file below the roots as text or bytes. A refused path is logged unless `quietRefusal` (a caller
// that probes); a missing one only with Missing::Log; a present but unreadable one always.
template <class Buffer>
std::optional<Buffer> Load(const Resources& r, std::string_view path, Missing missing, bool quietRefusal) {
    // Checked here although FullPath checks too: its empty result alone would not tell a refused
    // path from a missing file.
    if (!SafeRelative(path)) {
        if (!quietRefusal) LogRefused(path);
        return std::nullopt;
    }
    const std::string full = r.FullPath(path);
    if (full.empty()) {
        if (missing == Missing::Log) Log::Error("asset not found: " + std::string(path));
        return std::nullopt;
    }
    Buffer bytes;
    if (!ReadWhole(full, bytes)) {
        Log::Error("asset cannot be read: " + full);
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

Resources::Resources(std::vector<std::string> roots) : roots_(std::move(roots)) {}

bool Resources::rootExists() const {
    std::error_code ec;
    // The error_code overload makes a root that cannot be queried count as absent instead of
    // throwing.
    return std::any_of(roots_.begin(), roots_.end(),
                       [&](const std::string& r) { return fs::is_directory(r, ec); });
}

std::string Resources::FullPath(std::string_view path) const {
    if (!SafeRelative(path)) return {};
    std::error_code ec;
    for (const auto& r : roots_) {
        fs::path full = fs::path(r) / std::string(path);
        // Only a regular file matches, so a directory of the same name in an earlier root does not
        // hide a file in a later one.
        if (fs::is_regular_file(full, ec)) return full.string();
    }
    return {};
}

bool Resources::Exists(std::string_view path) const {
    return !FullPath(path).empty();
}

std::optional<std::string> Resources::TryLoadText(std::string_view path) const {
    return Load<std::string>(*this, path, Missing::Silent, false);
}

std::optional<std::string> Resources::LoadText(std::string_view path) const {
    return Load<std::string>(*this, path, Missing::Log, false);
}

std::optional<std::vector<uint8_t>> Resources::LoadBytes(std::string_view path) const {
    return Load<std::vector<uint8_t>>(*this, path, Missing::Log, false);
}

std::optional<std::vector<uint8_t>> Resources::TryLoadBytes(std::string_view path) const {
    return Load<std::vector<uint8_t>>(*this, path, Missing::Silent, true);
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out) {
    return ReadWhole(path, out);
}

std::vector<std::string> Resources::List(std::string_view dir) const {
    while (!dir.empty() && dir.back() == '/') dir.remove_suffix(1);
    // An empty dir means the roots themselves and has to bypass SafeRelative, which refuses empty
    // paths.
    if (!dir.empty() && !SafeRelative(dir)) {
        LogRefused(dir);
        return {};
    }
    // The set both sorts and merges: a name found in two roots is listed once.
    std::set<std::string> names;
    for (const auto& r : roots_) {
        std::error_code ec;
        const fs::path base = fs::path(r) / std::string(dir);
        if (!fs::is_directory(base, ec)) continue;
        // An error while iterating ends this root's listing only; names gathered so far stay and
        // the next root is still read.
        for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code ec2;
            if (!it->is_regular_file(ec2)) continue;
            const std::string name = it->path().filename().string();
            names.insert(dir.empty() ? name : std::string(dir) + "/" + name);
        }
    }
    return {names.begin(), names.end()};
}

}  // namespace pebblix::engine
