#pragma once
#include <string>

#include "engine/types.h"

namespace pebblix {

// Application-wide constants and the screen geometry settled once at start-up.
struct AppParam {
    static constexpr int CoinTopLayer = 8;  // coin flights above everything
    static constexpr int TopLayer = 4;      // effects drawn over windows
    static constexpr int UILayer = 5;       // the normal UI layer
    static constexpr int OpenNewGame = 20;  // level from which the block game is offered
    static constexpr int OpenDepositLv = 8;
    static constexpr int OpenThubLv = 10;

    static inline int FitHeight = 0;
    static inline int ScreenWidth = 0;
    static inline int ScreenHeight = 0;
    static inline engine::Vec2 offxy{};
    // The UI content scale factor (screen pixels per design unit), set with the content scaling.
    static inline float ContentScale = 1.0f;
    // The platform's API level once the native part has told it (-1 before); the bridge sets it.
    static inline int VersionNum = -1;

    static int GUIBaseWidth() { return static_cast<int>(ScreenWidth / ContentScale); }
    static int GUIBaseHeight() { return static_cast<int>(ScreenHeight / ContentScale); }

    // The current language code. Defined with the language state (data/Localization.cpp), which
    // holds it; anything that asks for it stands on that layer.
    static std::string Lge();
    static void SetLge(const std::string& code);

    // Back to the values of a fresh process (each test app starts from them).
    static void ResetForNewRun();
};

}  // namespace pebblix
