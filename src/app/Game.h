#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Config.h"
#include "core/MainScript.h"
#include "core/MgrCtrl.h"
#include "engine/app.h"
#include "engine/run_scope.h"
#include "ui/UIServices.h"

namespace pebblix {

class UserSDKMgr;
namespace sdk {
class DesktopNative;
class DesktopAnalytics;
}  // namespace sdk
namespace toolkit {
class GRoot;
}

struct GameOptions {
    bool headless = false;
    std::string dataDir;                  // "" = the platform's data directory
    std::vector<std::string> assetRoots;  // "" = the build's generated assets over the sources
    uint32_t seed = 0;
    std::string lang;                   // language code to start in, "" = stored or system
    int width = 0, height = 0;          // window or surface pixels; 0 = default
    std::vector<std::string> settings;  // "key=value" config overrides
    double fixedStep = 1.0 / 60.0;      // headless frame step
};

// The whole game on one engine app: configuration, the native stand-in and the start-up scene.
// Destroying it tears the run down completely, so tests can start fresh games in one process.
class Game {
  public:
    explicit Game(GameOptions options);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    engine::App& app() { return *app_; }
    const Config& config() const { return config_; }
    sdk::DesktopNative* native() { return native_; }
    sdk::DesktopAnalytics* analytics() { return analytics_.get(); }
    toolkit::GRoot* uiRoot() { return uiRoot_.get(); }
    const GameOptions& options() const { return options_; }
    // Settings (--set) that were refused, one message each.
    const std::vector<std::string>& settingErrors() const { return settingErrors_; }

    // Design coordinates (640 x 1136 layout) to screen pixels and back.
    engine::Vec2 DesignToScreen(engine::Vec2 p) const;
    engine::Vec2 ScreenToDesign(engine::Vec2 p) const;

    static std::vector<std::string> DefaultAssetRoots();

    // Window or surface sizes the game lays out sanely: each side 100 to 8192 pixels, the long side at
    // most four times the short one. False with `error` saying why.
    static constexpr int kMinSide = 100, kMaxSide = 8192, kMaxAspect = 4;
    static bool CheckSize(int width, int height, std::string& error);

  private:
    void LoadConfig();
    void BuildScene();
    MainScript::InitSteps StartupSteps();
    static std::vector<MgrCtrl::Factory> Managers();
    // The desktop test store: products and prices from the configuration, its confirmation dialog.
    void InstallStore();
    void InstallGameServices();

    // First member, so it ends last: the run's state that no object owns goes with it.
    engine::RunScope run_;
    GameOptions options_;
    Config config_;
    UIServices services_;
    std::unique_ptr<UserSDKMgr> userSdk_;
    std::unique_ptr<sdk::DesktopAnalytics> analytics_;
    std::unique_ptr<engine::App> app_;
    std::shared_ptr<toolkit::GRoot> uiRoot_;
    sdk::DesktopNative* native_ = nullptr;
    std::vector<std::string> settingErrors_;
};

}  // namespace pebblix
