#include "engine/device.h"

#include <cctype>
#include <vector>

namespace pebblix::engine {

std::string LanguageNameFromLocale(const std::string& locale) {
    // "pt_BR.UTF-8", "zh-Hant-TW", "en", "C": cut the encoding and modifier, split at - and _.
    std::string s;
    for (char c : locale) {
        if (c == '.' || c == '@') break;
        s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == '-' || c == '_') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    const std::string& lang = parts[0];

    if (lang == "zh") {
        // The script subtag decides; without one, the region (Taiwan, Hong Kong and Macao write
        // traditional characters); plain "zh" is simplified.
        for (size_t i = 1; i < parts.size(); ++i) {
            if (parts[i] == "hant") return "ChineseTraditional";
            if (parts[i] == "hans") return "ChineseSimplified";
        }
        for (size_t i = 1; i < parts.size(); ++i)
            if (parts[i] == "tw" || parts[i] == "hk" || parts[i] == "mo") return "ChineseTraditional";
        return "ChineseSimplified";
    }
    if (lang == "en") return "English";
    if (lang == "ru") return "Russian";
    if (lang == "fr") return "French";
    if (lang == "es") return "Spanish";
    if (lang == "ja") return "Japanese";
    if (lang == "ar") return "Arabic";
    if (lang == "ko") return "Korean";
    if (lang == "pt") return "Portuguese";
    return "Unknown";
}

}  // namespace pebblix::engine
