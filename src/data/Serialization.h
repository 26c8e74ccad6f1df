#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log.h"

namespace pebblix {

// Saved lists and dictionaries in the store's JSON form. A list is {"target":[...]}; a dictionary is
// {"keys":[...],"values":[...]}, position i of both arrays being one pair. Element types need the usual
// nlohmann to_json/from_json.
template <class... Ts>
class Serialization;

namespace serialization_detail {

// Never throws: text that is not valid UTF-8 is written with replacement characters rather than lost.
inline std::string Dump(const nlohmann::json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Parses `text` into a T with from_json; on any fault logs "<what>: <reason>" and returns nothing.
template <class T>
std::optional<T> Parse(std::string_view text, std::string_view what) {
    try {
        nlohmann::json j = nlohmann::json::parse(text.begin(), text.end());
        T value;
        from_json(j, value);
        return value;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(what) + ": unreadable saved value (" + e.what() + ")");
        return std::nullopt;
    }
}

// One element. A number element must fit its type: converting 1e20 to an int is undefined, and a
// wrapped 70000 in a 16-bit field would name another record.
template <class T>
T Element(const nlohmann::json& e) {
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        if (e.is_number_integer()) {
            if (e.is_number_unsigned()
                    ? e.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<T>::max())
                    : e.get<int64_t>() >= static_cast<int64_t>(std::numeric_limits<T>::min()) &&
                          e.get<int64_t>() <= static_cast<int64_t>(std::numeric_limits<T>::max()))
                return e.get<T>();
        } else if (e.is_number_float()) {
            const double d = e.get<double>();
            if (d >= static_cast<double>(std::numeric_limits<T>::min()) &&
                d <= static_cast<double>(std::numeric_limits<T>::max()))
                return static_cast<T>(d);
        } else {
            throw nlohmann::json::type_error::create(302, "expected a number", &e);
        }
        throw nlohmann::json::out_of_range::create(406, "number out of range", &e);
    } else {
        return e.get<T>();
    }
}

// A missing member reads as an empty list, as for any record field that was never written.
template <class T>
std::vector<T> ArrayMember(const nlohmann::json& j, const char* name) {
    if (!j.is_object()) throw nlohmann::json::type_error::create(302, "expected an object", &j);
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return {};
    if (!it->is_array()) throw nlohmann::json::type_error::create(302, "expected an array", &*it);
    std::vector<T> out;
    out.reserve(it->size());
    for (const nlohmann::json& e : *it) out.push_back(Element<T>(e));
    return out;
}

}  // namespace serialization_detail

template <class T>
class Serialization<T> {
  public:
    std::vector<T> target;

    Serialization() = default;
    explicit Serialization(std::vector<T> list) : target(std::move(list)) {}

    const std::vector<T>& ToList() const { return target; }
    std::vector<T>& ToList() { return target; }

    std::string ToJson() const { return serialization_detail::Dump(*this); }
    // Nothing (and one log line naming `what`) when the text is not this shape.
    static std::optional<Serialization> FromJson(std::string_view text, std::string_view what = "list") {
        return serialization_detail::Parse<Serialization>(text, what);
    }

    friend void to_json(nlohmann::json& j, const Serialization& s) {
        j = nlohmann::json{{"target", s.target}};
    }
    friend void from_json(const nlohmann::json& j, Serialization& s) {
        s.target = serialization_detail::ArrayMember<T>(j, "target");
    }
};

template <class K, class V>
class Serialization<K, V> {
  public:
    std::vector<K> keys;
    std::vector<V> values;
    std::map<K, V> target;  // not part of the JSON form

    Serialization() = default;
    explicit Serialization(std::map<K, V> dictionary) : target(std::move(dictionary)) {}

    const std::map<K, V>& ToDictionary() const { return target; }
    std::map<K, V>& ToDictionary() { return target; }

    std::string ToJson() const { return serialization_detail::Dump(*this); }
    static std::optional<Serialization> FromJson(std::string_view text,
                                                 std::string_view what = "dictionary") {
        return serialization_detail::Parse<Serialization>(text, what);
    }

    friend void to_json(nlohmann::json& j, const Serialization& s) {
        nlohmann::json k = nlohmann::json::array(), v = nlohmann::json::array();
        for (const auto& [key, value] : s.target) {
            k.push_back(key);
            v.push_back(value);
        }
        j = nlohmann::json{{"keys", std::move(k)}, {"values", std::move(v)}};
    }
    // Pairs beyond the shorter list are dropped; a key given twice keeps its last value.
    friend void from_json(const nlohmann::json& j, Serialization& s) {
        s.keys = serialization_detail::ArrayMember<K>(j, "keys");
        s.values = serialization_detail::ArrayMember<V>(j, "values");
        s.target.clear();
        const size_t n = std::min(s.keys.size(), s.values.size());
        for (size_t i = 0; i < n; ++i) s.target.insert_or_assign(s.keys[i], s.values[i]);
    }
};

}  // namespace pebblix
