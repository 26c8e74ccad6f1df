#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/types.h"

namespace pebblix {

namespace toolkit {
class GComponent;
class GObject;
}  // namespace toolkit

// Helpers of the window layer: the shared touch switch, full-screen placement, coin flights and the
// start-up splash.
class UIUtils {
  public:
    static constexpr float kCoinFlightSeconds = 1.4f;
    // Played when a coin flight lands.
    static constexpr const char* kCoinSound = "获得金币";

    // While any lock is held the whole UI takes no taps. Everything that blocks input for a while (coin
    // flights, closing transitions) holds one, so the first to finish does not let taps through while
    // another still runs. A lock is released when its last copy goes.
    using TouchLock = std::shared_ptr<void>;
    static TouchLock LockTouch();
    static int TouchLockCount();
    // A new run starts unlocked; locks of an earlier run then release nothing.
    static void ResetTouchLocks();

    // Sizes a window to the screen below the notch and centres it on `AppParam::offxy`.
    static void PlaceFullScreen(toolkit::GObject* wnd);

    // Where coin flights into `wnd` land, in root coordinates, for one window kind ("GameOverWnd",
    // "RawardWnd", "MainWnd"); nothing while that window does not exist. Asked in that order.
    using GoldPosFn = std::function<std::optional<engine::Vec2>(toolkit::GComponent* wnd)>;
    static void SetGoldPos(std::string_view window, GoldPosFn fn);
    // The coin counter to fly to: the first window of the order above that exists, else the coin
    // button of `wnd` itself, else the top-left corner.
    static engine::Vec2 Pos(toolkit::GComponent* wnd);

    // Flies a coin (component "flycom" of "Game", optionally showing item `iconName` of "Game") from
    // `startPos` to `endPos` (root coordinates) in 1.4 s with the UI untouchable, then plays the coin
    // sound and calls `act`. A window `wnd` that is gone means no flight: the call-back runs at once.
    static void ShowCoin(std::function<void()> act, engine::Vec2 startPos, toolkit::GComponent* wnd,
                         std::string_view iconName = "");
    static void ShowCoin(std::function<void()> act, engine::Vec2 startPos, engine::Vec2 endPos,
                         toolkit::GComponent* wnd, std::string_view iconName = "");

    // Shows the shop window (set by the shop); coin buttons of the singleton windows open it.
    static inline std::function<void()> ShowShopWnd;
    static void ShowShop();

    // The pause windows' sliders "dipanel.SoundBtn" and "dipanel.MusicBtn" of `wnd` show the stored
    // sound and music volumes (0..100) and store what the player sets.
    static void BindVolumeSliders(toolkit::GComponent* wnd);

    // Starts decoding the pages of `urls` (components or images, "ui://Game/ShopWnd") when a finger
    // goes down on `button`. A tap lasts a tenth of a second or more, time for the worker to decode a
    // window's pages before the click builds it, and nothing is decoded for a window nobody opens.
    static void PrefetchOnPress(toolkit::GObject* button, std::vector<std::string> urls);

    // Start-up: loads "UI/Game", shows "SplashWnd" full screen and plays its "show"; at its end the
    // main window is shown (the start-up steps' showMainWindow) and the splash goes.
    static void ShowSplash();
    // The splash while it is on screen, else null.
    static toolkit::GComponent* Splash();
};

}  // namespace pebblix
