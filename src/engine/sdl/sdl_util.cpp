/*
 * Sends SDL failures and one-time warnings to the log, and wraps the counted start and stop of
 * SDL_ttf.
 */
#include "engine/sdl/sdl_util.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <set>

#include "engine/log.h"

namespace pebblix::engine::sdl {

void LogSdlError(std::string_view message) {
    std::string line(message);
    line += ": ";
    line += SDL_GetError();
    Log::Error(line);
}

// Only the key is compared, so a later message under the same key is dropped even when its text
// differs.
void WarnOnce(std::string_view key, std::string_view message) {
    static std::set<std::string, std::less<>> seen;
    if (seen.contains(key)) return;
    seen.emplace(key);
    Log::Warn(message);
}

bool AcquireTtf() {
    if (TTF_Init() != 0) {  // TTF_Init counts its callers; TTF_Quit undoes one
        LogSdlError("text: SDL_ttf cannot start");
        return false;
    }
    return true;
}

void ReleaseTtf() {
    TTF_Quit();
}

}  // namespace pebblix::engine::sdl
