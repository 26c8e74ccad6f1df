/*
 * Asks SDL for the per-user data directory and the preferred locale, copying what SDL allocated
 * into std::string before releasing it.
 */
#include <SDL.h>

#include "engine/device.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/sdl/platform_common.h"

namespace pebblix::engine {

std::string DefaultDataDir() {
    // Works before SDL_Init and without a display.
    char* p = SDL_GetPrefPath("Pebblix", "pebblix");
    if (!p) {
        Log::Warn(std::string("no data directory from the platform: ") + SDL_GetError());
        return {};
    }
    std::string dir(p);
    SDL_free(p);
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    return dir;
}

namespace sdl {

std::string SystemLanguageName() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    std::string locale;
    // SDL ends the list with an entry whose language is null, so an empty list fails here and
    // leaves the locale text empty.
    if (locales && locales[0].language) {
        locale = locales[0].language;
        if (locales[0].country) {
            locale += '_';
            locale += locales[0].country;
        }
    }
    // The array and its strings are one allocation: one SDL_free releases them, so the text must
    // be copied first.
    if (locales) SDL_free(locales);
    return LanguageNameFromLocale(locale);
}

std::string SystemCountryCode() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    std::string country;
    if (locales && locales[0].language && locales[0].country) country = locales[0].country;
    if (locales) SDL_free(locales);
    return country;
}

}  // namespace sdl
}  // namespace pebblix::engine
