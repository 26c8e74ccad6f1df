// The answers of the app's native part: method name on the first line, the argument after it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "core/AppParam.h"
#include "engine/app.h"
#include "engine/log.h"
#include "platform/SDKUtils.h"

using namespace pebblix;

namespace {
// Built once in the initializer and shared by all inputs, since starting an app for each would be
// slow.
std::unique_ptr<engine::App> app;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetQuiet(true);
    engine::AppOptions o;
    o.headless = true;
    o.width = 640;
    o.height = 1136;
    o.dataDir = (std::filesystem::temp_directory_path() / "pebblix-fuzz-native").string();
    app = std::make_unique<engine::App>(o);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    const size_t nl = in.find('\n');
    // Without a newline nl is npos, so the whole input becomes the method and the argument is
    // empty.
    const std::string method = in.substr(0, nl),
                      arg = nl == std::string::npos ? std::string() : in.substr(nl + 1);
    AndroidUtils bridge;
    bridge.ReceiveMessage(method, arg);
    // Whatever the message was, the height must stay within 0 to 284, a quarter of the 1136
    // screen.
    if (AppParam::FitHeight < 0 || AppParam::FitHeight > 1136 / 4) __builtin_trap();
    // AppParam is static, so it is put back before the next input.
    AppParam::ResetForNewRun();
    return 0;
}
