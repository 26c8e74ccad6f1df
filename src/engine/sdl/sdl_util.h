#pragma once
// Small helpers shared by the SDL backends.
#include <string>
#include <string_view>

namespace pebblix::engine::sdl {

// Logs `message` with SDL's last error appended ("message: <SDL_GetError()>").
void LogSdlError(std::string_view message);
// Logs a warning the first time `key` is seen in this process (a failure that would repeat every frame).
void WarnOnce(std::string_view key, std::string_view message);

// SDL_ttf is reference counted: every user calls Acquire once and Release once.
bool AcquireTtf();
void ReleaseTtf();

}  // namespace pebblix::engine::sdl
