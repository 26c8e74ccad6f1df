#include "engine/app.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "engine/log.h"
#include "engine/perf.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pebblix::engine {

namespace {
App* g_current = nullptr;
}

App& App::Current() {
    return *g_current;
}
bool App::HasCurrent() {
    return g_current != nullptr;
}

namespace {

// Texture pages and decode buffers are megabytes each and come and go with windows. glibc raises its
// mmap threshold to the largest block freed so far, after which such blocks are carved from the heap
// (and from the decode thread's arena) and stay resident once freed. A fixed threshold keeps them
// mapped on their own, so a dropped page gives its memory back at once.
void KeepLargeBlocksMapped() {
#if defined(__GLIBC__)
    static const bool done = mallopt(M_MMAP_THRESHOLD, 256 * 1024) != 0;
    (void)done;
#endif
}

// Memory freed in the middle of the heap (a window's textures, pictures kept for a motion that
// ended) stays with the process until glibc is asked to give its free pages back.
void ReturnFreePages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace

App::App(AppOptions options, std::unique_ptr<Platform> platform)
    : options_(std::move(options)), clock_(std::make_unique<Clock>()), resources_(options_.assetRoots) {
    KeepLargeBlocksMapped();
    dataDir_ = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
    std::error_code ec;
    if (!dataDir_.empty()) std::filesystem::create_directories(dataDir_, ec);
    if (ec) Log::Error("cannot create data directory " + dataDir_ + ": " + ec.message());
    Log::SetFile(dataDir_.empty() ? std::string()
                                  : (std::filesystem::path(dataDir_) / "pebblix.log").string());

    if (!platform) {
        PlatformConfig cfg;
        cfg.width = options_.width;
        cfg.height = options_.height;
        cfg.dataDir = dataDir_;
        // The game's own fonts travel with its content: the first asset root that has them.
        for (const std::string& root : resources_.roots()) {
            std::error_code fe;
            const auto dir = std::filesystem::path(root) / "fonts";
            if (std::filesystem::is_directory(dir, fe)) {
                cfg.bundledFontDir = dir.string();
                break;
            }
        }
        platform = options_.headless ? CreateHeadlessPlatform(cfg) : CreateWindowedPlatform(cfg);
        if (!platform && !options_.headless) {
            Log::Error("no window could be opened; running headless");
            options_.headless = true;
            platform = CreateHeadlessPlatform(cfg);
        }
        if (!platform) {
            // A surface of that size could not be made (out of memory): a small one still runs.
            Log::Error("no " + std::to_string(cfg.width) + "x" + std::to_string(cfg.height) +
                       " surface could be made; using 450x800");
            cfg.width = options_.width = 450;
            cfg.height = options_.height = 800;
            platform = CreateHeadlessPlatform(cfg);
        }
    }
    platform_ = std::move(platform);
    StartupTrace::Mark("platform");
    device_ = platform_->device();
    device_.dataDir = dataDir_;

    if (!resources_.rootExists())
        Log::Error("no asset root found (" + std::to_string(resources_.roots().size()) + " configured)");

    uint32_t seed = options_.seed;
    if (seed == 0) seed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    random_.Seed(seed);

    std::string storePath;
    if (!dataDir_.empty() && LockDataDir())
        storePath = (std::filesystem::path(dataDir_) / options_.storeFile).string();
    store_ = std::make_unique<KeyValueStore>(storePath);
    StartupTrace::Mark("store");
    web_ = std::make_unique<Web>();
    g_current = this;
}

App::~App() {
    Log::Info("frames: " + std::to_string(framesDrawn_) + " drawn, " + std::to_string(framesSkipped_) +
              " skipped (the same picture)");
    // The scene goes first: its components may still write to the store or cancel requests.
    scene_.Clear();
    hooks_.clear();
    delayed_.clear();
    store_->Save();
    store_.reset();  // closed before the lock goes, so the next game finds a finished file
    native_.reset();
    if (lockFd_ >= 0) close(lockFd_);
    if (g_current == this) g_current = nullptr;
}

bool App::LockDataDir() {
    const std::string path = (std::filesystem::path(dataDir_) / "pebblix.lock").string();
    lockFd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd_ < 0) {
        // Without a lock file (a read-only directory) the store cannot write either; it reports that.
        Log::Warn("cannot create " + path + ": " + std::strerror(errno));
        return true;
    }
    if (flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return true;
    close(lockFd_);
    lockFd_ = -1;
    dataDirInUse_ = true;
    Log::Error("the game is already running on the data directory " + dataDir_ +
               "; this one saves nothing and stops");
    return false;
}

int App::AddFrameHook(FramePhase phase, std::function<void(double)> fn) {
    hooks_.push_back({nextHook_, phase, std::move(fn)});
    return nextHook_++;
}

void App::RemoveFrameHook(int handle) {
    for (auto& h : hooks_)
        if (h.handle == handle) h.fn = nullptr;  // erased after the walk, so removal is safe inside a hook
}

void App::DelayedCall(double seconds, std::function<void()> fn) {
    delayed_.push_back({time_.time() + seconds, std::move(fn)});
}

int App::AddWakeSource(std::function<double()> secondsUntilDue) {
    wakeSources_.emplace_back(nextHook_, std::move(secondsUntilDue));
    return nextHook_++;
}

void App::RemoveWakeSource(int handle) {
    std::erase_if(wakeSources_, [handle](const auto& w) { return w.first == handle; });
}

double App::IdleSeconds() const {
    if (lastChanged_ || input_.touchCount() > 0) return 0;
    double wait = kIdleWait;
    const double scale = time_.timeScale();
    for (const Delayed& d : delayed_)
        wait = std::min(wait, scale > 0 ? (d.due - time_.time()) / scale : kIdleWait);
    for (const auto& w : wakeSources_)
        if (w.second) wait = std::min(wait, w.second());
    return std::max(0.0, wait);
}

void App::RunHooks(FramePhase phase, double dt) {
    for (size_t i = 0; i < hooks_.size(); ++i)
        if (hooks_[i].phase == phase && hooks_[i].fn) {
            auto fn = hooks_[i].fn;  // a hook may add hooks and reallocate the list
            fn(dt);
        }
}

void App::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    scene_.BroadcastPause(paused);
}

void App::SetFocused(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    scene_.BroadcastFocus(focused);
}

void App::Step(double dt) {
    PlatformEvents ev = platform_->PollEvents(input_);
    if (ev.quit) quit_ = true;
    if (ev.focusChange) SetFocused(ev.focusChange > 0);
    if (ev.pauseChange) SetPaused(ev.pauseChange > 0);

    time_.Advance(dt);
    platform_->audio().Advance(dt);
    if (native_) native_->Update(dt);
    nativeQueue_.Deliver(scene_);
    web_->Poll();
    input_.BeginFrame();

    scene_.Update();

    if (!delayed_.empty()) {
        const double now = time_.time();
        // Move due calls out first: a call may schedule new ones.
        std::vector<std::function<void()>> due;
        for (auto it = delayed_.begin(); it != delayed_.end();) {
            if (it->due <= now + 1e-9) {
                due.push_back(std::move(it->fn));
                it = delayed_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& fn : due) fn();
    }

    RunHooks(FramePhase::Ui, dt);
    RunHooks(FramePhase::Particles, dt);
    Renderer& r = platform_->renderer();
    r.Begin(Color{24, 28, 48, 255});
    RunHooks(FramePhase::Draw, dt);
    r.End();
    lastChanged_ = r.lastFrameChanged();
    if (lastChanged_) settled_ = false;
    ++(lastChanged_ ? framesDrawn_ : framesSkipped_);
    if (time_.frameCount() == 1) StartupTrace::Mark("first-frame");
    RunHooks(FramePhase::Late, dt);
    std::erase_if(hooks_, [](const Hook& h) { return !h.fn; });
}

int App::Run() {
    double last = platform_->NowSeconds();
    while (!quit_) {
        double now = platform_->NowSeconds();
        double dt = std::clamp(now - last, 0.0, 0.25);  // a stall (debugger, suspend) is not replayed
        last = now;
        Step(dt);
        const int fps = std::max(1, time_.targetFrameRate());
        // While the picture holds still, frames come no faster than the next thing due; an event
        // (a touch, the window) wakes the loop at once.
        const double frame = 1.0 / fps, idle = IdleSeconds();
        const double elapsed = platform_->NowSeconds() - now;
        if (idle > frame) {
            if (!settled_) Settle();
            platform_->WaitForEvents(idle - elapsed);
        } else if (frame > elapsed)
            platform_->SleepSeconds(frame - elapsed);
    }
    return exitCode_;
}

size_t App::Settle() {
    settled_ = true;
    ++settles_;
    const size_t bytes = platform_->renderer().Settle();
    ReturnFreePages();
    return bytes;
}

void App::RunFor(double seconds) {
    const double step = options_.fixedStep > 0 ? options_.fixedStep : 1.0 / 60.0;
    double done = 0;
    while (!quit_ && done + 1e-9 < seconds) {
        Step(step);
        done += step;
    }
}

}  // namespace pebblix::engine
