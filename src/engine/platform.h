#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/device.h"
#include "engine/render.h"
#include "engine/text.h"

namespace pebblix::engine {

class Input;

struct PlatformEvents {
    bool quit = false;
    int focusChange = 0;  // +1 gained, -1 lost, 0 none
    int pauseChange = 0;  // +1 paused (backgrounded), -1 resumed
};

// What a backend supplies: a drawing surface, sound, events and the device description.
// Windowed: SDL window + SDL_Renderer + SDL_mixer. Headless: software rendering into memory, silent audio.
class Platform {
  public:
    virtual ~Platform() = default;
    virtual Renderer& renderer() = 0;
    virtual Audio& audio() = 0;
    virtual TextRenderer& text() = 0;
    virtual const DeviceInfo& device() const = 0;
    // Reads pending window and input events, feeding pointer events into `input`.
    virtual PlatformEvents PollEvents(Input& input) = 0;
    // Seconds on a monotonic clock (the windowed loop measures frames with it).
    virtual double NowSeconds() const = 0;
    virtual void SleepSeconds(double s) = 0;
    // Sleeps up to `s` seconds, waking early when an event arrives (which stays queued).
    virtual void WaitForEvents(double s) { SleepSeconds(s); }
    virtual bool headless() const = 0;
    // Opens a URL in the system browser or mail client; false where impossible.
    virtual bool OpenUrl(const std::string& url) = 0;
    // The system clipboard; without one (headless) a clipboard of the process.
    virtual bool SetClipboardText(const std::string& text) {
        clipboard_ = text;
        return true;
    }
    virtual std::string ClipboardText() const { return clipboard_; }
    // The window's title (where the desktop shows an app's badge).
    virtual void SetTitle(const std::string& title) { title_ = title; }
    const std::string& title() const { return title_; }

  protected:
    std::string title_ = "Pebblix";

  private:
    std::string clipboard_;
};

struct PlatformConfig {
    int width = kDesignWidth;  // window or surface size in pixels
    int height = kDesignHeight;
    std::string title = "Pebblix";
    std::string dataDir;
    // Font files of the text chain, first match wins; empty = the game's own fonts in
    // `bundledFontDir`, then the Noto fonts of the system.
    std::vector<std::string> fonts;
    std::string bundledFontDir;
};

// Null when the backend cannot start (no display, say); the reason is logged.
std::unique_ptr<Platform> CreateWindowedPlatform(const PlatformConfig& cfg);
std::unique_ptr<Platform> CreateHeadlessPlatform(const PlatformConfig& cfg);

// The player's data directory of the platform (SDL_GetPrefPath); created if missing.
std::string DefaultDataDir();

}  // namespace pebblix::engine
