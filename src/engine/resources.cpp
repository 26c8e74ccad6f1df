#include "engine/resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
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
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

void LogRefused(std::string_view path) {
    Log::Error("asset path refused (absolute or leaves the asset root): \"" + std::string(path) + "\"");
}

bool ReadFile(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

enum class Missing { Log, Silent };

std::optional<std::vector<uint8_t>> Bytes(const Resources& r, std::string_view path, Missing missing);

std::optional<std::string> Load(const Resources& r, std::string_view path, Missing missing) {
    if (!SafeRelative(path)) {
        LogRefused(path);
        return std::nullopt;
    }
    const std::string full = r.FullPath(path);
    if (full.empty()) {
        if (missing == Missing::Log) Log::Error("asset not found: " + std::string(path));
        return std::nullopt;
    }
    std::string text;
    if (!ReadFile(full, text)) {
        // Present but unreadable is worth a line even for optional content.
        Log::Error("asset cannot be read: " + full);
        return std::nullopt;
    }
    return text;
}

}  // namespace

Resources::Resources(std::vector<std::string> roots) : roots_(std::move(roots)) {}

bool Resources::rootExists() const {
    std::error_code ec;
    return std::any_of(roots_.begin(), roots_.end(),
                       [&](const std::string& r) { return fs::is_directory(r, ec); });
}

std::string Resources::FullPath(std::string_view path) const {
    if (!SafeRelative(path)) return {};
    std::error_code ec;
    for (const auto& r : roots_) {
        fs::path full = fs::path(r) / std::string(path);
        if (fs::is_regular_file(full, ec)) return full.string();
    }
    return {};
}

bool Resources::Exists(std::string_view path) const {
    return !FullPath(path).empty();
}

std::optional<std::string> Resources::TryLoadText(std::string_view path) const {
    return Load(*this, path, Missing::Silent);
}

std::optional<std::string> Resources::LoadText(std::string_view path) const {
    return Load(*this, path, Missing::Log);
}

std::optional<std::vector<uint8_t>> Resources::LoadBytes(std::string_view path) const {
    return Bytes(*this, path, Missing::Log);
}

std::optional<std::vector<uint8_t>> Resources::TryLoadBytes(std::string_view path) const {
    return Bytes(*this, path, Missing::Silent);
}

namespace {

std::optional<std::vector<uint8_t>> Bytes(const Resources& r, std::string_view path, Missing missing) {
    if (!SafeRelative(path)) {
        if (missing == Missing::Log) LogRefused(path);
        return std::nullopt;
    }
    const std::string full = r.FullPath(path);
    if (full.empty()) {
        if (missing == Missing::Log) Log::Error("asset not found: " + std::string(path));
        return std::nullopt;
    }
    // Straight into the bytes: pages and packages are megabytes, a text copy of each is not free.
    std::ifstream in(full, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    if (in && size > 0) {
        in.seekg(0);
        in.read(reinterpret_cast<char*>(bytes.data()), size);
    }
    if (!in) {
        Log::Error("asset cannot be read: " + full);
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

std::vector<std::string> Resources::List(std::string_view dir) const {
    while (!dir.empty() && dir.back() == '/') dir.remove_suffix(1);
    if (!dir.empty() && !SafeRelative(dir)) {
        LogRefused(dir);
        return {};
    }
    std::set<std::string> names;
    for (const auto& r : roots_) {
        std::error_code ec;
        const fs::path base = fs::path(r) / std::string(dir);
        if (!fs::is_directory(base, ec)) continue;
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
