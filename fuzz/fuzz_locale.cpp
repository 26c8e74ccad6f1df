// The locale file parser.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/MutilLge.h"
#include "engine/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pebblix::engine::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The result is dropped: an input fails only by crashing or tripping a sanitizer.
    pebblix::ParseLocaleText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    return 0;
}
