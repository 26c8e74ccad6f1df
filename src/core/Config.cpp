/*
 * Keeps settings in one JSON tree, root_, addressed by dotted paths such as "dev.level". Merge
 * lays a whole JSON object over the tree, and Set writes a single key=value; both measure nesting
 * before they parse, and a refused input leaves the tree untouched. The getters look up through
 * Find and return the caller's default when the path is missing or holds another type. Set checks
 * a new value against the one already in the tree, so the shipped configuration has to be merged
 * before overrides for that check to apply.
 */
#include "core/Config.h"

#include <algorithm>
#include <cstdint>

#include "engine/log.h"

namespace pebblix {

namespace {

// Settings nest a few levels; a text nested deeper is no configuration, and merging it would recurse
// as deep as it goes.
constexpr int kMaxDepth = 32;

// Settings the code reads that the shipped configuration does not carry.
constexpr std::string_view kExtraKeys[] = {"dev.level", "dev.blocks", "dev.clockStartMs",
                                           "native.notchAnswer"};

// The deepest nesting of objects and arrays in a JSON text, strings skipped.
int NestingDepth(std::string_view text) {
    // Works on the raw text, before any parsing, and doesn't check that brackets match; malformed
    // text is left for the parser to reject. For example, {"a":[1]} gives 2, and {"a":"[["} gives
    // 1.
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // An escaped character is stepped over, so \" doesn't end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

const char* KindOf(const nlohmann::json& j) {
    if (j.is_boolean()) return "true or false";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a text";
    if (j.is_array()) return "a list";
    if (j.is_object()) return "an object";
    return "a value";
}

// Objects present on both sides are merged key by key; any other value, arrays included, replaces
// the old one whole. Merging {"a":{"x":5}} into {"a":{"x":1,"y":2}} gives {"a":{"x":5,"y":2}}.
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
    if (NestingDepth(jsonText) > kMaxDepth) {
        engine::Log::Error("config: " + std::string(origin) + " nests deeper than " +
                           std::to_string(kMaxDepth) + " levels; its settings are ignored");
        return false;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value instead of throwing.
    auto parsed = nlohmann::json::parse(jsonText, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        engine::Log::Error("config: " + std::string(origin) +
                           " is not a JSON object; its settings are ignored");
        return false;
    }
    MergeInto(root_, parsed);
    return true;
}

bool Config::Set(std::string_view assignment, std::string* error) {
    const auto refuse = [&](std::string why) {
        engine::Log::Error("config: " + why);
        if (error) *error = std::move(why);
        return false;
    };
    // The first '=' splits the text, so "a=b=c" sets "a" to "b=c".
    const size_t eq = assignment.find('=');
    if (eq == std::string_view::npos || eq == 0)
        return refuse("option \"" + std::string(assignment) + "\" is not key=value");
    const std::string_view key = assignment.substr(0, eq), text = assignment.substr(eq + 1);
    // An empty part between dots would create a setting with an empty name.
    if (key.front() == '.' || key.back() == '.' || key.find("..") != std::string_view::npos)
        return refuse("\"" + std::string(key) + "\" is not a setting name");
    if (NestingDepth(text) > kMaxDepth)
        return refuse("the value of \"" + std::string(key) + "\" nests too deep");
    auto value = nlohmann::json::parse(text, nullptr, false);
    // Text that isn't JSON is kept as a plain string, so a word needs no quotes.
    if (value.is_discarded()) value = std::string(text);

    // What is there already says what the setting takes: the shipped configuration names every one.
    const nlohmann::json* old = Find(key);
    // A missing or null setting has no kind to compare with, so it accepts any value.
    if (old && !old->is_null()) {
        if (old->is_string() && !value.is_string()) value = std::string(text);  // "33" stays text
        const bool fits = old->is_number()    ? value.is_number()
                          : old->is_boolean() ? value.is_boolean()
                          : old->is_array()   ? value.is_array()
                          : old->is_object()  ? value.is_object()
                                              : true;
        if (!fits)
            return refuse("\"" + std::string(key) + "\" wants " + KindOf(*old) + ", got \"" +
                          std::string(text) + "\"; not set");
    } else if (!Known(key)) {
        // This has to come before the walk below, which creates the key and would make it look
        // known.
        engine::Log::Warn("config: unknown setting \"" + std::string(key) + "\" (set anyway)");
    }

    nlohmann::json* node = &root_;
    size_t start = 0;
    for (;;) {
        const size_t dot = key.find('.', start);
        const std::string part(
            key.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        // A part on the way that holds a plain value is replaced by an object, since only objects
        // can be indexed by name. The old value is lost.
        if (!node->is_object()) *node = nlohmann::json::object();
        // Indexing adds a null entry for a missing name, which the next round turns into an object
        // or the final assignment fills.
        node = &(*node)[part];
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    *node = std::move(value);
    return true;
}

bool Config::Known(std::string_view key) const {
    if (Find(key)) return true;
    for (std::string_view k : kExtraKeys)
        if (k == key) return true;
    // Under an open map of the shipped configuration (an empty object) any name is fine.
    for (size_t dot = key.rfind('.'); dot != std::string_view::npos && dot > 0;
         dot = key.rfind('.', dot - 1)) {
        // The nearest existing ancestor decides. For "a.b.c" with "a" an empty object, "a.b" isn't
        // found, then "a" is, and the name is accepted.
        if (const nlohmann::json* parent = Find(key.substr(0, dot)))
            return parent->is_object() && parent->empty();
    }
    return false;
}

// The pointer leads into root_, so don't keep it across a Merge or Set. Parts name object members
// only: a path that continues into an array or a plain value gives null.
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
    if (!v || !v->is_number()) return def;
    if (v->is_number_integer()) {
        // Wider than an int: clamped, never wrapped.
        if (v->is_number_unsigned())
            return static_cast<int>(std::min<uint64_t>(v->get<uint64_t>(), INT32_MAX));
        // Clamping comes before the cast: -3000000000 gives INT32_MIN.
        return static_cast<int>(std::clamp<int64_t>(v->get<int64_t>(), INT32_MIN, INT32_MAX));
    }
    const double d = v->get<double>();
    if (!(d == d)) return def;  // NaN
    // Casting a double outside the int range is undefined, so it is clamped first. The cast drops
    // the fraction: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(std::clamp(d, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

bool Config::GetBool(std::string_view path, bool def) const {
    const auto* v = Find(path);
    // Only true and false count; a number such as 1 gives the default.
    return v && v->is_boolean() ? v->get<bool>() : def;
}

}  // namespace pebblix
