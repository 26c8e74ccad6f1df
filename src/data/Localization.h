#pragma once
#include <array>
#include <charconv>
#include <concepts>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace pebblix {

// The ten interface languages. The order is fixed: it is the index used by the language picker and its
// flags, the column order of the "Language" table and the suffix of the locale files ("cfg/locales/" +
// code).
inline constexpr int kLanguageCount = 10;
inline constexpr std::array<std::string_view, kLanguageCount> kLanguageCodes{
    "English", "ChineseSimplified", "ChineseTraditional", "Russian",
    "French",  "Spanish",           "Japanese",           "Arabic",
    "Korean",  "Portuguese",
};
inline constexpr std::string_view kDefaultLanguage = "English";

// Index 0-9 of a language code, or -1 when `code` is not one of the ten (case matters).
int LanguageIndexOf(std::string_view code);
inline bool IsLanguageCode(std::string_view code) {
    return LanguageIndexOf(code) >= 0;
}

// The language the game speaks. It is chosen from the system language until the player picks one in the
// settings; the pick is kept under the preference "lge". A system language outside the ten means English,
// and that fallback is not saved, so a later system change still counts until the player chooses.
//
// The saved preference is the only copy of the choice: every read goes to the preference cache, so a
// fresh app (or a test with a fresh data directory) never sees a language left over from an earlier one.
class LanguageState {
  public:
    static constexpr std::string_view kPrefKey = "lge";

    // Where the choice is kept and what the device says. Empty members use the preference cache for
    // "lge" and the running app's device information for the system language.
    struct Backend {
        std::function<std::string()> readSaved;
        std::function<void(const std::string&)> save;
        std::function<std::string()> systemLanguage;
    };

    explicit LanguageState(Backend backend = {});
    static LanguageState& Instance();

    // The current code; always one of the ten.
    std::string GetLanguage() const;
    // Makes `code` the current language and saves it. A code outside the ten is logged and ignored.
    void SetLanguage(std::string_view code);

    void SetBackend(Backend backend);

  private:
    std::string ReadSaved() const;
    std::string SystemLanguage() const;

    Backend backend_;
    mutable std::string reportedBadValue_;  // so a corrupt stored value is logged once, not per lookup
};

// Shorthand for LanguageState::Instance().GetLanguage().
std::string CurrentLanguage();

// Fills "{0}", "{1}", ... with `args`, the way the tables' texts are written. "{{" and "}}" give single
// braces. A placeholder without an argument stays as written, so a missing value is visible on screen
// instead of breaking the text; arguments beyond the placeholders are ignored.
std::string FormatText(std::string_view format, std::span<const std::string> args);

namespace lge_detail {
inline std::string ToText(std::string_view s) {
    return std::string(s);
}
inline std::string ToText(const std::string& s) {
    return s;
}
inline std::string ToText(const char* s) {
    return s ? std::string(s) : std::string();
}
template <class T>
requires(std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>) std::string ToText(T v) {
    return std::to_string(v);
}
template <std::floating_point T>
std::string ToText(T v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}
template <class T>
concept Textual = requires(const T& v) {
    ToText(v);
};
}  // namespace lge_detail

template <lge_detail::Textual... Args>
std::string FormatText(std::string_view format, const Args&... args) {
    const std::vector<std::string> texts{lge_detail::ToText(args)...};
    return FormatText(format, std::span<const std::string>(texts));
}

}  // namespace pebblix
