// The level and shape record files.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/log.h"
#include "link/catalogue/LevelMgr.h"
#include "link/catalogue/ShapeMgr.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pebblix::engine::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A view of the raw bytes, which are not NUL-terminated; the loaders have to go by its length.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    {
        // Each manager is new for each input and gone before the next.
        pebblix::LevelMgr levels;
        levels.Load(text, "fuzz");
    }
    {
        pebblix::ShapeMgr shapes;
        shapes.Load(text, "fuzz");
    }
    return 0;
}
