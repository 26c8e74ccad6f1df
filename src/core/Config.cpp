#include "core/Config.h"

#include "engine/log.h"

namespace pebblix {

namespace {
void MergeInto(nlohmann::json& dst, const nlohmann::json& src) {
    for (auto it = src.begin(); it != src.end(); ++it) {
        if (it->is_object() && dst.contains(it.key()) && dst[it.key()].is_object())
            MergeInto(dst[it.key()], *it);
        else
            dst[it.key()] = *it;
    }
}
}  // namespace

bool Config::Merge(std::string_view jsonText, std::string_view origin) {
    auto parsed = nlohmann::json::parse(jsonText, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        engine::Log::Error("config: " + std::string(origin) +
                           " is not a JSON object; its settings are ignored");
        return false;
    }
    MergeInto(root_, parsed);
    return true;
}

bool Config::Set(std::string_view assignment) {
    const size_t eq = assignment.find('=');
    if (eq == std::string_view::npos || eq == 0) {
        engine::Log::Error("config: option \"" + std::string(assignment) + "\" is not key=value");
        return false;
    }
    const std::string_view key = assignment.substr(0, eq), text = assignment.substr(eq + 1);
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) value = std::string(text);
    nlohmann::json* node = &root_;
    size_t start = 0;
    for (;;) {
        const size_t dot = key.find('.', start);
        const std::string part(
            key.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (!node->is_object()) *node = nlohmann::json::object();
        node = &(*node)[part];
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    *node = std::move(value);
    return true;
}

const nlohmann::json* Config::Find(std::string_view path) const {
    const nlohmann::json* node = &root_;
    size_t start = 0;
    for (;;) {
        const size_t dot = path.find('.', start);
        const std::string part(
            path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (!node->is_object()) return nullptr;
        auto it = node->find(part);
        if (it == node->end()) return nullptr;
        node = &*it;
        if (dot == std::string_view::npos) return node;
        start = dot + 1;
    }
}

std::string Config::GetString(std::string_view path, std::string_view def) const {
    const auto* v = Find(path);
    return v && v->is_string() ? v->get<std::string>() : std::string(def);
}

double Config::GetDouble(std::string_view path, double def) const {
    const auto* v = Find(path);
    return v && v->is_number() ? v->get<double>() : def;
}

int Config::GetInt(std::string_view path, int def) const {
    const auto* v = Find(path);
    return v && v->is_number() ? static_cast<int>(v->get<double>()) : def;
}

bool Config::GetBool(std::string_view path, bool def) const {
    const auto* v = Find(path);
    return v && v->is_boolean() ? v->get<bool>() : def;
}

}  // namespace pebblix
