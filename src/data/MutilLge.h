#pragma once
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/Localization.h"

namespace pebblix {

using LocaleMap = std::map<std::string, std::string, std::less<>>;

// Reads a locale file: one "key=value" per line, lines split at '\r' and '\n'. The key is trimmed; the
// value is everything after the first '=' exactly as written (leading spaces and further '=' included).
// Lines without '=' or with an empty key are skipped, a repeated key keeps its last value; both are
// reported in one log line naming `source`. A leading UTF-8 byte order mark is ignored.
LocaleMap ParseLocaleText(std::string_view text, std::string_view source = "locale text");

// Label texts from the locale file of the current language ("cfg/locales/" + code), loaded on the first
// lookup and again whenever the current language has changed since.
class MutilLge {
  public:
    static constexpr std::string_view kLocaleDir = "cfg/locales/";

    // Every label key the windows ask for; each locale file carries all of them.
    static constexpr std::array<std::string_view, 81> kLabelKeys{
        "LABEL_CHOOSE_YOUR_GIFT",
        "LABEL_CLAIM",
        "LABEL_CLAIM_X",
        "LABEL_CONTINUE_1",
        "LABEL_CONTINUE_BIG",
        "LABEL_FREE_BIG",
        "LABEL_FREE_COINS",
        "LABEL_FREE_DIAMONDS",
        "LABEL_FREE_GIFT",
        "LABEL_FREE_GIFT_VIDEO",
        "LABEL_GOOD",
        "LABEL_GOOD_MOVE",
        "LABEL_HI",
        "LABEL_LUCKY",
        "LABEL_NO_BLOCK_CAN_MOVE",
        "LABEL_PERFECT",
        "LABEL_PLAY_ON",
        "LABEL_SCORE_NEXT",
        "LABEL_SCORE_PROTECTION",
        "LABEL_STORAGE_BOX",
        "LABEL_WATCH_AD",
        "LABEL_WATCH_VIDEO",
        "LABEL_Get_3_SINGLE_BLOCK",
        "LABEL_PAUSE",
        "LABEL_TIME_TIP",
        "LABEL_HAMMER_TIP",
        "LABEL_OK",
        "LABEL_THEME_UNLOCKED",
        "LABEL_VIDEO",
        "LABEL_SHOP",
        "LABEL_PIGGY_BANK",
        "LABEL_PIGGY_DESC",
        "LABEL_BUY",
        "LABEL_CANCEL",
        "LABEL_TEST_PURCHASE",
        "LABEL_AD",
        "LABEL_AD_WATCH_TO_END",
        "LABEL_AD_DEMO",
        "LABEL_SKIP",
        "LABEL_ELS_GOOD",
        "LABEL_ELS_GREAT",
        "LABEL_ELS_EXCELLENT",
        "LABEL_CONSENT_TITLE",
        "LABEL_CONSENT_DESC",
        "LABEL_CONSENT_PERSONALIZED",
        "LABEL_CONSENT_NON_PERSONALIZED",
        "LABEL_PRIVACY_POLICY",
        "LABEL_DAILY",
        "LABEL_ACHIEVEMENTS",
        "LABEL_TROPHIES",
        "LABEL_CLAIM_ALL",
        "LABEL_NO_MOVES",
        "LABEL_SLIDE_UP",
        "LABEL_SLIDE_DOWN",
        "LABEL_SLIDE_LEFT",
        "LABEL_SLIDE_RIGHT",
        "LABEL_SLIDE_TURNS",
        "LABEL_SETTINGS",
        "LABEL_LANGUAGE",
        "LABEL_COLOR_SYMBOLS",
        "LABEL_EXIT_TITLE",
        "LABEL_EXIT_DESC",
        "LABEL_EXIT_OK",
        "LABEL_EXIT_STAY",
        "LABEL_RATE_TITLE",
        "LABEL_RATE_DESC",
        "LABEL_RATE_OK",
        "LABEL_HELP",
        "LABEL_HELP_LINK",
        "LABEL_HELP_TIME",
        "LABEL_HELP_BOMB",
        "LABEL_HELP_PROPS",
        // the leaderboards and the wheel
        "LABEL_LEADERBOARD",
        "LABEL_LEVEL_BOARD",
        "LABEL_BLOCKS_BOARD",
        "LABEL_SIGN_IN",
        "LABEL_SIGNED_OUT",
        "LABEL_NO_SCORES",
        "LABEL_YOU",
        "LABEL_SPIN",
        "LABEL_SPIN_AGAIN",
    };

    // Reads a file by its path below the asset root; nullopt when it does not exist.
    using Loader = std::function<std::optional<std::string>(const std::string& path)>;

    static std::string LocalePath(std::string_view code) {
        return std::string(kLocaleDir) + std::string(code);
    }

    // The text of `key` in the current language. A key missing there is logged ("没查到：" + key) and
    // taken from the English file; missing there too, the key itself is returned, so a gap shows up on
    // screen as its name instead of as an empty label. A missing or empty locale file is logged once and
    // every key then comes from English.
    static std::string GetValue(std::string_view key);
    // The text of `key` in the current language's file only; null when absent. Does not log.
    static const std::string* Find(std::string_view key);

    // The code whose file is loaded; empty before the first lookup.
    static const std::string& KEY();

    // Where files come from; an empty loader means the running app's resources.
    static void SetLoader(Loader loader);
    // Forgets the loaded files, so the next lookup reads them again.
    static void Reload();
};

// What a UI text object offers to the localized setters. The toolkit's text fields implement it.
struct ILocalizedText {
    virtual ~ILocalizedText() = default;
    virtual void SetText(const std::string& text) = 0;
};

// The localised text: an empty value is set as it is; any other value is a label key whose text is set.
void SetMText(ILocalizedText& target, std::string_view value);

// The label text of `key` with its placeholders filled by `args`.
void MTextFormat(ILocalizedText& target, std::string_view key, std::span<const std::string> args);

template <lge_detail::Textual... Args>
void MTextFormat(ILocalizedText& target, std::string_view key, const Args&... args) {
    const std::vector<std::string> texts{lge_detail::ToText(args)...};
    MTextFormat(target, key, std::span<const std::string>(texts));
}

}  // namespace pebblix
