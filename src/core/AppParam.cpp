#include "core/AppParam.h"

#include "data/Localization.h"
#include "engine/app.h"

namespace pebblix {

namespace {
std::string g_lge = "en";
}

// The bridge's language state arrives with localization; until then the code is kept here.
std::string AppParam::Lge() {
    return g_lge;
}
void AppParam::SetLge(const std::string& code) {
    g_lge = code;
}

void AppParam::ResetForNewRun() {
    FitHeight = 0;
    ScreenWidth = 0;
    ScreenHeight = 0;
    offxy = {};
    ContentScale = 1.0f;
}

}  // namespace pebblix
