#pragma once
#include <string>

namespace pebblix::engine::sdl {

// The system language (first preferred locale) as an engine language name.
std::string SystemLanguageName();
// The region of the first preferred locale ("US"); "" when it names none.
std::string SystemCountryCode();

}  // namespace pebblix::engine::sdl
