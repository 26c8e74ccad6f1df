// The windowed backend: an SDL window (portrait, resizable, HiDPI), an SDL_Renderer (GPU, else SDL's
// software renderer), SDL_mixer sound and SDL's event queue folded into the single pointer.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/sdl/audio_backends.h"
#include "engine/sdl/platform_common.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/sdl/sdl_text.h"
#include "engine/sdl/sdl_util.h"

namespace pebblix::engine {

namespace {

// SDL counts initialisations per subsystem, so the same mask goes to SDL_InitSubSystem and to each
// matching SDL_QuitSubSystem, in the failure paths of CreateWindowedPlatform and in the
// destructor.
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;

#if defined(__ANDROID__) || defined(__IPHONEOS__)
constexpr bool kPhone = true;
#else
constexpr bool kPhone = false;
#endif

// Owns the window, renderer, sound and text, and turns SDL's queue into PlatformEvents for the
// caller and pointer or back pushes for Input. Mouse and touch share one pointer: whichever goes
// down first owns it until its release, tracked by mouseDown_ and fingerDown_, which are never
// both set. Positions reach Input in renderer pixels, so the scales from UpdateScale must be
// current.
class WindowedPlatform final : public Platform {
  public:
    // Takes over the window and a renderer already created for it; the destructor gives both back.
    // The text renderer is built on the renderer, which therefore has to outlive it.
    WindowedPlatform(const PlatformConfig& cfg, SDL_Window* window,
                     std::unique_ptr<sdl::SdlRenderer> renderer)
        : window_(window), renderer_(std::move(renderer)) {
        audio_ = sdl::CreateMixerAudio();
        text_ = std::make_unique<sdl::SdlTextRenderer>(*renderer_, cfg.fonts);
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer_->sdl(), &info);
        device_.deviceName = kPhone ? "phone" : "desktop";
        device_.deviceModel = kPhone ? SDL_GetPlatform() : "PC";
        device_.operatingSystem = SDL_GetPlatform();
        device_.graphicsDeviceName = info.name ? info.name : "unknown";
        device_.systemLanguage = sdl::SystemLanguageName();
        device_.countryCode = sdl::SystemCountryCode();
        device_.dataDir = cfg.dataDir;
        title_ = cfg.title;
        // Fills in the screen size and mouse scale now, without waiting for a size event; the log
        // line below also reads the refreshed size.
        UpdateScale();
        text_->SetLanguageHint(device_.systemLanguage);
        Log::Info("window: " + std::to_string(renderer_->width()) + "x" +
                  std::to_string(renderer_->height()) + " pixels, renderer " + device_.graphicsDeviceName);
    }

    ~WindowedPlatform() override {
        text_.reset();  // fonts and sound before the renderer, the renderer before the window
        audio_.reset();
        renderer_.reset();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(kSubsystems);
    }

    Renderer& renderer() override { return *renderer_; }
    Audio& audio() override { return *audio_; }
    TextRenderer& text() override { return *text_; }
    const DeviceInfo& device() const override { return device_; }
    bool headless() const override { return false; }

    double NowSeconds() const override {
        // The counter starts at an arbitrary point, so only the difference between two calls means
        // anything.
        return static_cast<double>(SDL_GetPerformanceCounter()) /
               static_cast<double>(SDL_GetPerformanceFrequency());
    }

    void SleepSeconds(double s) override {
        // Cut down to whole milliseconds: 0.0165 s waits 16 ms, and 0.0009 s becomes SDL_Delay(0).
        // The test also keeps negative values away from the unsigned conversion, which is
        // undefined for them.
        if (s > 0) SDL_Delay(static_cast<Uint32>(s * 1000.0));
    }

    bool OpenUrl(const std::string& url) override {
        if (SDL_OpenURL(url.c_str()) == 0) return true;
        Log::Warn("cannot open " + url + ": " + SDL_GetError());
        return false;
    }

    bool SetClipboardText(const std::string& text) override {
        if (SDL_SetClipboardText(text.c_str()) == 0) return true;
        Log::Warn(std::string("clipboard: ") + SDL_GetError());
        return false;
    }

    std::string ClipboardText() const override {
        // SDL hands over an allocated string that has to be released with SDL_free, so the text is
        // copied out first.
        char* t = SDL_GetClipboardText();
        std::string out = t ? t : "";
        SDL_free(t);
        return out;
    }

    void SetTitle(const std::string& title) override {
        title_ = title;
        SDL_SetWindowTitle(window_, title.c_str());
    }

    // Drains the whole queue in one call. Pointer and back events go to Input in order of arrival,
    // while quit, pause and focus are gathered in the result. There the last change wins: a pause
    // followed by a resume within one call reports only -1.
    PlatformEvents PollEvents(Input& input) override {
        PlatformEvents ev;
        SDL_Event e;
        const Uint32 windowId = SDL_GetWindowID(window_);
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                case SDL_APP_TERMINATING:
                    ev.quit = true;
                    break;
                case SDL_APP_WILLENTERBACKGROUND:
                    ev.pauseChange = +1;
                    break;
                case SDL_APP_DIDENTERFOREGROUND:
                    ev.pauseChange = -1;
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.windowID == windowId) OnWindowEvent(e.window, input, ev);
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    // Touches also arrive as synthetic mouse events (which == SDL_TOUCH_MOUSEID): the
                    // finger events below already carry them.
                    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                        fingerDown_)
                        break;
                    // From here until the release the mouse owns the pointer: motion and button-up
                    // are passed on only while this is set, and finger presses are refused.
                    mouseDown_ = true;
                    Push(input, PointerPhase::Began, MousePos(e.button.x, e.button.y));
                    break;
                case SDL_MOUSEMOTION:
                    // Motion counts only while the button is held, so plain hovering produces no
                    // pointer events.
                    if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
                    Push(input, PointerPhase::Moved, MousePos(e.motion.x, e.motion.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    // A release needs a press that was accepted. After ReleasePointer has already
                    // ended the press, a late button-up stops here and Input gets no second Ended.
                    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                        !mouseDown_)
                        break;
                    mouseDown_ = false;
                    Push(input, PointerPhase::Ended, MousePos(e.button.x, e.button.y));
                    break;
                case SDL_FINGERDOWN:
                    // Mouse-made touches (SDL_MOUSE_TOUCHID) duplicate the mouse; a second finger is ignored.
                    if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || fingerDown_ || mouseDown_) break;
                    fingerDown_ = true;
                    // Motion and release must carry this id. A second finger stays ignored even
                    // after the first one lifts, because only a new SDL_FINGERDOWN can claim the
                    // pointer.
                    finger_ = e.tfinger.fingerId;
                    Push(input, PointerPhase::Began, TouchPos(e.tfinger.x, e.tfinger.y));
                    break;
                case SDL_FINGERMOTION:
                    // fingerDown_ has to be checked as well as the id, since finger_ keeps its old
                    // value after the release.
                    if (!fingerDown_ || e.tfinger.touchId == SDL_MOUSE_TOUCHID ||
                        e.tfinger.fingerId != finger_)
                        break;
                    Push(input, PointerPhase::Moved, TouchPos(e.tfinger.x, e.tfinger.y));
                    break;
                case SDL_FINGERUP:
                    if (!fingerDown_ || e.tfinger.touchId == SDL_MOUSE_TOUCHID ||
                        e.tfinger.fingerId != finger_)
                        break;
                    fingerDown_ = false;
                    Push(input, PointerPhase::Ended, TouchPos(e.tfinger.x, e.tfinger.y));
                    break;
                case SDL_KEYDOWN:
                    // Key repeats are skipped, so holding the key gives one back action, not a
                    // stream of them.
                    if (!e.key.repeat && (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE ||
                                          e.key.keysym.scancode == SDL_SCANCODE_AC_BACK))
                        input.PushBack();
                    break;
                case SDL_RENDER_DEVICE_RESET:
                    sdl::WarnOnce("device-reset",
                                  "window: the graphics device was reset; textures may be lost");
                    break;
                default:
                    break;
            }
        }
        return ev;
    }

  private:
    void OnWindowEvent(const SDL_WindowEvent& w, Input& input, PlatformEvents& ev) {
        switch (w.event) {
            case SDL_WINDOWEVENT_CLOSE:
                ev.quit = true;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                ev.focusChange = +1;
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                ev.focusChange = -1;
                ReleasePointer(input);  // the button-up may never come
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                // A desktop window out of sight is a game in the background.
                minimized_ = true;
                ev.pauseChange = +1;
                ReleasePointer(input);
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                // Both events also arrive for windows that were never minimized, for example when
                // the user maximizes one. The flag makes sure a resume is reported only after a
                // minimize.
                if (minimized_) ev.pauseChange = -1;
                minimized_ = false;
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Another display can have a different pixel density, which changes the pixel size
            // even when the window size stays the same.
            case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                UpdateScale();
                break;
            default:
                break;
        }
    }

    // Computes pixels per window unit: a 540x960 window drawn at 1080x1920 gives 2.0 on both axes,
    // so a mouse at (100, 50) maps to (200, 100). RefreshSize comes first because the width and
    // height are read from the renderer afterwards. A zero window size falls back to 1.
    void UpdateScale() {
        renderer_->RefreshSize();
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        scaleX_ = ww > 0 ? static_cast<float>(renderer_->width()) / static_cast<float>(ww) : 1.0f;
        scaleY_ = wh > 0 ? static_cast<float>(renderer_->height()) / static_cast<float>(wh) : 1.0f;
        device_.screenWidth = renderer_->width();
        device_.screenHeight = renderer_->height();
    }

    Vec2 MousePos(int x, int y) const {
        return Vec2(static_cast<float>(x) * scaleX_, static_cast<float>(y) * scaleY_);
    }
    // SDL gives finger positions as fractions of the window, so they are multiplied by the full
    // pixel size and not by the scale: 0.5 on a 1080 pixel width is 540.
    Vec2 TouchPos(float x, float y) const {
        return Vec2(x * static_cast<float>(renderer_->width()), y * static_cast<float>(renderer_->height()));
    }

    // Remembers the position so that ReleasePointer can end a press where it was last seen.
    void Push(Input& input, PointerPhase phase, Vec2 pos) {
        last_ = pos;
        input.Push(phase, pos);
    }

    // Ends a held press without waiting for SDL, and does nothing when none is held. Clearing both
    // flags makes the handlers drop the real release if it still comes.
    void ReleasePointer(Input& input) {
        if (mouseDown_ || fingerDown_) input.Push(PointerPhase::Ended, last_);
        mouseDown_ = fingerDown_ = false;
    }

    SDL_Window* window_;
    std::unique_ptr<sdl::SdlRenderer> renderer_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<sdl::SdlTextRenderer> text_;
    DeviceInfo device_;
    float scaleX_ = 1, scaleY_ = 1;
    bool mouseDown_ = false, fingerDown_ = false, minimized_ = false;
    SDL_FingerID finger_ = 0;
    Vec2 last_;
};

// The requested size, shrunk (keeping the portrait shape) to fit the display's usable area.
void FitToDisplay(int& w, int& h) {
    SDL_Rect usable;
    // Without usable bounds the requested size stands.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    // The 1.0 keeps the window from growing. For 1080x1920 on a usable 1920x1040 the limits are
    // 1.69 and 0.498, so k is 0.498 and the result 538x956. Both w and h must be positive, which
    // the caller ensures.
    const double k = std::min({1.0, usable.w * 0.95 / w, usable.h * 0.92 / h});
    if (k < 1.0) {
        w = std::max(1, static_cast<int>(w * k));
        h = std::max(1, static_cast<int>(h * k));
    }
}

}  // namespace

// Returns null when any step fails, after undoing the steps before it. The hints come first
// because SDL reads several of them while starting video or creating the window and renderer.
std::unique_ptr<Platform> CreateWindowedPlatform(const PlatformConfig& cfg) {
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");  // the back key comes to the game as a key
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");              // the app loop paces itself
    SDL_SetHint(SDL_HINT_APP_NAME, cfg.title.c_str());
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        sdl::LogSdlError("window: SDL video cannot start");
        return nullptr;
    }
    // Without a display SDL falls back to drivers that draw where nobody sees; those count as
    // "no display" unless asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // A driver named through the environment or a hint is accepted even if it shows nothing:
    // "dummy" by request goes on, "dummy" as SDL's own fallback ends in null.
    const bool chosen =
        SDL_getenv("SDL_VIDEODRIVER") != nullptr || SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr;
    if (!chosen && (driver == "offscreen" || driver == "dummy" || driver == "evdev")) {
        Log::Error("window: no display (SDL found only its '" + driver + "' video driver)");
        SDL_QuitSubSystem(kSubsystems);
        return nullptr;
    }
    int w = std::max(1, cfg.width), h = std::max(1, cfg.height);
    // With high DPI allowed the drawable can have more pixels than the window has units, which is
    // why mouse positions need scaling.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (kPhone)
        flags |= SDL_WINDOW_FULLSCREEN;
    else
        FitToDisplay(w, h);
    SDL_Window* window =
        SDL_CreateWindow(cfg.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window) {
        sdl::LogSdlError("window: cannot create the window");
        SDL_QuitSubSystem(kSubsystems);
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window, 180, 320);
    // Three attempts, from most to least capable: accelerated with render targets, accelerated
    // without, then software. The -1 lets SDL take the first driver that supports the flags.
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!r) {
        // The error text is read before the next attempt can replace it.
        Log::Warn(std::string("window: no accelerated renderer (") + SDL_GetError() +
                  "); drawing in software");
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r) {
        sdl::LogSdlError("window: cannot create a renderer");
        // No platform object owns the window yet, so it is destroyed by hand, before the video
        // subsystem goes.
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(kSubsystems);
        return nullptr;
    }
    // From here the platform's destructor is responsible for the window and the subsystems.
    return std::make_unique<WindowedPlatform>(cfg, window, sdl::SdlRenderer::CreateForWindow(r));
}

}  // namespace pebblix::engine
