// The headless script parser.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/HeadlessRunner.h"
#include "engine/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pebblix::engine::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<pebblix::ScriptStep> steps;
    std::string error;
    if (pebblix::ParseScript(std::string(reinterpret_cast<const char*>(data), size), steps, error)) {
        for (const auto& s : steps) {
            // What the runner would be handed: bounded, finite times.
            if (!(s.seconds >= 0 && s.seconds <= pebblix::kMaxScriptWait)) __builtin_trap();
        }
    } else if (error.empty()) {
        __builtin_trap();  // a refusal always says why
    }
    return 0;
}
