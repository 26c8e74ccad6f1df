// The tab-separated table loader, with the rows of every shipped table kind.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/BlocksDataManager.h"
#include "data/LanguageManager.h"
#include "data/SoundManager.h"
#include "data/TableBase.h"
#include "data/TaskManager.h"
#include "engine/log.h"

using namespace pebblix;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bytes are not NUL-terminated, so the loader must go by the length of the view.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The same text goes through each row type, so one input tries four sets of column types and a
    // file made for one table also serves as a malformed file for the others.
    LoadLocalTable::ProcessText<Sound>(text, "fuzz");
    LoadLocalTable::ProcessText<Language>(text, "fuzz");
    LoadLocalTable::ProcessText<Task>(text, "fuzz");
    LoadLocalTable::ProcessText<BlocksData>(text, "fuzz");
    return 0;
}
