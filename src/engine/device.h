#pragma once
#include <string>

#include "engine/types.h"

namespace pebblix::engine {

// What the game may ask about the device it runs on.
struct DeviceInfo {
    std::string deviceName = "desktop";
    std::string deviceModel = "PC";
    std::string operatingSystem;
    std::string graphicsDeviceName = "software";
    // The system language as an engine language name ("English", "ChineseSimplified", "Russian", ...).
    std::string systemLanguage = "English";
    std::string dataDir;
    int screenWidth = kDesignWidth;
    int screenHeight = kDesignHeight;
    int safeAreaTop = 0;  // pixels hidden by a notch or status bar
    // The region of the system locale ("US", "BR"); "" when the locale names none.
    std::string countryCode;
    // Whether the device has a network connection (the desktop assumes so unless told otherwise).
    bool internetReachable = true;
};

// Maps a locale such as "pt_BR.UTF-8" or "zh-Hant-TW" to an engine language name; unknown ones map to
// "Unknown" so that the game applies its own fallback.
std::string LanguageNameFromLocale(const std::string& locale);

}  // namespace pebblix::engine
