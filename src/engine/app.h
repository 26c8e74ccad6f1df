#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/native.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "engine/time.h"
#include "engine/web.h"

namespace pebblix::engine {

struct AppOptions {
    bool headless = false;
    std::vector<std::string> assetRoots;  // first match wins
    std::string dataDir;                  // "" = the platform's data directory
    int width = 450;                      // window size in pixels (portrait)
    int height = 800;
    uint32_t seed = 0;              // 0 = seed from the clock
    double fixedStep = 1.0 / 60.0;  // headless frame step, seconds
    std::string storeFile = "prefs.db";
};

// Phases of a frame after the scene's components have run. The toolkit, particles and the game's
// drawing hook in here, so the engine needs no knowledge of them.
enum class FramePhase { Ui, Particles, Draw, Late };

// The running game: platform, clocks, scene, store and services. One exists at a time; game code
// reaches it through App::Current().
class App {
  public:
    explicit App(AppOptions options, std::unique_ptr<Platform> platform = nullptr);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    static App& Current();
    static bool HasCurrent();

    const AppOptions& options() const { return options_; }
    Platform& platform() { return *platform_; }
    Renderer& renderer() { return platform_->renderer(); }
    Audio& audio() { return platform_->audio(); }
    TextRenderer& text() { return platform_->text(); }
    const DeviceInfo& device() const { return device_; }
    DeviceInfo& mutableDevice() { return device_; }
    Time& time() { return time_; }
    Clock& clock() { return *clock_; }
    void SetClock(std::unique_ptr<Clock> c) { clock_ = std::move(c); }
    Scene& scene() { return scene_; }
    Input& input() { return input_; }
    KeyValueStore& store() { return *store_; }
    Resources& resources() { return resources_; }
    Random& random() { return random_; }
    Web& web() { return *web_; }
    NativeQueue& nativeQueue() { return nativeQueue_; }
    NativePart* native() { return native_.get(); }
    void SetNative(std::unique_ptr<NativePart> n) { native_ = std::move(n); }
    const std::string& dataDir() const { return dataDir_; }
    // Another running game holds the data directory: this one keeps its store in memory only and
    // should stop at once, so that the two never overwrite each other's progress.
    bool dataDirInUse() const { return dataDirInUse_; }

    // One frame of `dt` real seconds: events → native answers → input → scene Update →
    // delayed calls → UI → particles → draw → present.
    void Step(double dt);
    // Windowed: measures frames and runs until the window closes or Quit(). Returns the exit code.
    int Run();
    // Headless: fixed steps for `seconds` of virtual time (stops early on Quit()).
    void RunFor(double seconds);
    void Quit(int code = 0) { quit_ = true, exitCode_ = code; }
    bool quitting() const { return quit_; }

    int AddFrameHook(FramePhase phase, std::function<void(double dt)> fn);
    void RemoveFrameHook(int handle);
    // Runs `fn` once after `seconds` of game time (before the UI phase of that frame).
    void DelayedCall(double seconds, std::function<void()> fn);

    // Idle: when a frame drew the same picture as the one before, the windowed loop sleeps until
    // an event arrives, the next delayed call is due or at most kIdleWait. A wake source says how
    // many seconds remain until it needs frames again (0: it is animating now; infinity: never).
    static constexpr double kIdleWait = 0.1;
    int AddWakeSource(std::function<double()> secondsUntilDue);
    void RemoveWakeSource(int handle);
    // Seconds the loop may sleep after this frame (0 while anything moves or the picture changed).
    double IdleSeconds() const;
    // The picture holds still and the loop is going to sleep: the renderer lets go of what only a
    // moving picture needs and the heap gives its free pages back to the system. Run does this
    // once a still spell, as it first sleeps (headless runs never sleep). Returns the renderer's
    // bytes let go.
    size_t Settle();
    int64_t settles() const { return settles_; }
    // Frames drawn and presented, frames skipped because they drew the same picture.
    int64_t framesDrawn() const { return framesDrawn_; }
    int64_t framesSkipped() const { return framesSkipped_; }

    // Simulates the app going to the background and back (also fed by the platform).
    void SetPaused(bool paused);
    void SetFocused(bool focused);
    bool paused() const { return paused_; }

  private:
    struct Hook {
        int handle;
        FramePhase phase;
        std::function<void(double)> fn;
    };
    struct Delayed {
        double due;
        std::function<void()> fn;
    };
    void RunHooks(FramePhase phase, double dt);
    bool LockDataDir();

    AppOptions options_;
    std::unique_ptr<Platform> platform_;
    DeviceInfo device_;
    std::string dataDir_;
    Time time_;
    std::unique_ptr<Clock> clock_;
    Input input_;
    std::unique_ptr<KeyValueStore> store_;
    Resources resources_;
    Random random_;
    std::unique_ptr<Web> web_;
    NativeQueue nativeQueue_;
    std::unique_ptr<NativePart> native_;
    Scene scene_;  // last member but one: destroyed before the services it uses
    std::vector<Hook> hooks_;
    std::vector<Delayed> delayed_;
    std::vector<std::pair<int, std::function<double()>>> wakeSources_;
    int64_t framesDrawn_ = 0, framesSkipped_ = 0;
    bool lastChanged_ = true;
    bool settled_ = false;  // since the picture last changed
    int64_t settles_ = 0;
    int nextHook_ = 1;
    bool quit_ = false, paused_ = false, focused_ = true;
    int exitCode_ = 0;
    int lockFd_ = -1;  // held for the whole run: one game per data directory
    bool dataDirInUse_ = false;
};

}  // namespace pebblix::engine
