// The headless backend: no display and no event source. SDL's software renderer draws into a
// memory surface, sound is silent but keeps its state, and scripts feed Input directly.
#include <SDL.h>

#include <chrono>
#include <thread>

#include "engine/log.h"
#include "engine/platform.h"
#include "engine/sdl/audio_backends.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/sdl/sdl_text.h"

namespace pebblix::engine {

namespace {

class HeadlessPlatform final : public Platform {
  public:
    HeadlessPlatform(const PlatformConfig& cfg, std::unique_ptr<sdl::SdlRenderer> renderer)
        : renderer_(std::move(renderer)),
          text_(*renderer_, cfg.fonts, cfg.bundledFontDir),
          start_(std::chrono::steady_clock::now()) {
        device_.deviceName = "headless";
        device_.deviceModel = "PC";
        device_.operatingSystem = SDL_GetPlatform();
        device_.graphicsDeviceName = "software";
        device_.systemLanguage = "English";  // fixed, so that runs do not depend on the machine's locale
        device_.countryCode = "US";
        device_.dataDir = cfg.dataDir;
        device_.screenWidth = renderer_->width();
        device_.screenHeight = renderer_->height();
    }

    Renderer& renderer() override { return *renderer_; }
    Audio& audio() override { return audio_; }
    TextRenderer& text() override { return text_; }
    const DeviceInfo& device() const override { return device_; }
    PlatformEvents PollEvents(Input&) override { return {}; }
    double NowSeconds() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    void SleepSeconds(double s) override {
        if (s > 0) std::this_thread::sleep_for(std::chrono::duration<double>(s));
    }
    bool headless() const override { return true; }
    bool OpenUrl(const std::string& url) override {
        Log::Info("headless: not opening " + url);
        return false;
    }

  private:
    std::unique_ptr<sdl::SdlRenderer> renderer_;  // first: the text renderer makes textures on it
    sdl::SdlTextRenderer text_;
    sdl::SilentAudio audio_;
    DeviceInfo device_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace

std::unique_ptr<Platform> CreateHeadlessPlatform(const PlatformConfig& cfg) {
    auto renderer = sdl::SdlRenderer::CreateForMemory(cfg.width, cfg.height);
    if (!renderer) {
        Log::Error("headless: no renderer");
        return nullptr;
    }
    return std::make_unique<HeadlessPlatform>(cfg, std::move(renderer));
}

}  // namespace pebblix::engine
