#include "engine/resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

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

bool ReadFile(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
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
    const std::string full = FullPath(path);
    std::string text;
    if (full.empty() || !ReadFile(full, text)) return std::nullopt;
    return text;
}

std::optional<std::string> Resources::LoadText(std::string_view path) const {
    if (!SafeRelative(path)) {
        Log::Error("asset path refused (absolute or leaves the asset root): " + std::string(path));
        return std::nullopt;
    }
    auto text = TryLoadText(path);
    if (!text) Log::Error("asset not found: " + std::string(path));
    return text;
}

std::optional<std::vector<uint8_t>> Resources::LoadBytes(std::string_view path) const {
    auto text = LoadText(path);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

std::vector<std::string> Resources::List(std::string_view dir) const {
    std::set<std::string> names;
    if (!dir.empty() && !SafeRelative(dir)) return {};
    std::error_code ec;
    for (const auto& r : roots_) {
        const fs::path base = fs::path(r) / std::string(dir);
        if (!fs::is_directory(base, ec)) continue;
        for (const auto& e : fs::directory_iterator(base, ec)) {
            if (!e.is_regular_file(ec)) continue;
            const std::string name = e.path().filename().string();
            names.insert(dir.empty() ? name : std::string(dir) + "/" + name);
        }
    }
    return {names.begin(), names.end()};
}

}  // namespace pebblix::engine
