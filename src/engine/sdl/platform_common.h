#pragma once
#include <string>

namespace pebblix::engine::sdl {

// The system language (first preferred locale) as an engine language name.
std::string SystemLanguageName();

}  // namespace pebblix::engine::sdl
