#include "core/AppParam.h"

#include "data/Localization.h"
#include "engine/app.h"

namespace pebblix {

std::string AppParam::Lge() {
    return LanguageState::Instance().GetLanguage();
}

void AppParam::SetLge(const std::string& code) {
    LanguageState::Instance().SetLanguage(code);
    // Han characters take the regional forms of the language in use.
    if (engine::App::HasCurrent()) engine::App::Current().text().SetLanguageHint(Lge());
}

void AppParam::ResetForNewRun() {
    FitHeight = 0;
    ScreenWidth = 0;
    ScreenHeight = 0;
    offxy = {};
    ContentScale = 1.0f;
}

}  // namespace pebblix
