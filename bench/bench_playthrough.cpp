// The longest frame of a scripted play-through: a first launch (splash, main window, the tutorial
// skipped), three link levels won through their result windows and coin flights, then a returning
// player's start, the main window and a level with its pause window. Every frame's CPU time
// (update and draw list; the headless renderer rasterizes only when read) is measured, so a hitch
// from lazy loading shows. Prints "frames: <what> <count> max <ms> ms" lines for bench/report.
// Needs the baked content: build `pebblix_assets` first.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/Game.h"
#include "engine/image_decode.h"
#include "engine/log.h"
#include "engine/perf.h"
#include "link/LLLookCtrl.h"
#include "link/LLLookViewHost.h"
#include "link/LLLookWnd.h"
#include "link/windows/GameOverWnd.h"
#include "link/windows/TimeTipWnd.h"
#include "meta/MainWnd.h"
#include "toolkit/GButton.h"
#include "toolkit/GComponent.h"

using namespace pebblix;

namespace {

struct Worst {
    double ms = 0;
    int64_t frame = 0;
    std::string where;
};

class Player {
  public:
    Player(const std::string& dataDir, const char* label) : label_(label) {
        GameOptions o;
        o.headless = true;
        o.width = 1080;
        o.height = 1920;
        o.dataDir = dataDir;
        o.seed = 7;
        o.settings.push_back("ads.demoEnabled=false");
        game_ = std::make_unique<Game>(o);
    }
    ~Player() {
        std::printf("frames: %s %lld max %.2f ms (frame %lld, %s)\n", label_, static_cast<long long>(frames_),
                    worst_.ms, static_cast<long long>(worst_.frame), worst_.where.c_str());
        std::sort(over_.begin(), over_.end(), [](const Worst& a, const Worst& b) { return a.ms > b.ms; });
        for (const Worst& w : over_)
            std::printf("  over 16 ms: %.2f ms at frame %lld (%s)\n", w.ms, static_cast<long long>(w.frame),
                        w.where.c_str());
        std::fflush(stdout);
    }

    void Frame() {
        auto& app = game_->app();
        // Frames here follow each other with no gap, but on a phone the worker threads decode during
        // the rest of each 1/60 s: give them that wall time while they have work.
        if (engine::ImageDecodeQueue::Shared().pending() > 0) {
            const double wait = app.options().fixedStep - (Wall() - lastFrameStart_);
            if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
        lastFrameStart_ = Wall();
        const double t0 = engine::ThreadCpuSeconds();
        app.Step(app.options().fixedStep);
        const double ms = (engine::ThreadCpuSeconds() - t0) * 1000.0;
        ++frames_;
        const Worst w{ms, frames_, where_};
        if (ms > worst_.ms) worst_ = w;
        if (ms > 16) over_.push_back(w);
    }
    void Run(double seconds) {
        const int n = static_cast<int>(seconds / game_->app().options().fixedStep + 0.5);
        for (int i = 0; i < n; ++i) Frame();
    }
    void TapObject(const toolkit::GObject* b) {
        if (!b) return;
        const engine::Vec2 p = b->LocalToGlobal({b->width() * 0.5f, b->height() * 0.5f});
        game_->app().input().Push(engine::PointerPhase::Began, p);
        Frame();
        game_->app().input().Push(engine::PointerPhase::Ended, p);
        Frame();
    }
    void At(std::string where) { where_ = std::move(where); }

    LLLookWnd* wnd() { return LLLookViewHost::inst() ? LLLookViewHost::inst()->Wnd() : nullptr; }
    LLLookLogic* logic() {
        auto* h = LLLookViewHost::inst();
        return h && h->Ctrl() ? &h->Ctrl()->Logic_ : nullptr;
    }

    // Links pairs the board's own search finds until the board is empty and the result is shown.
    bool WinBoard() {
        for (int guard = 0; guard < 300 && logic() && !logic()->Box_.empty(); ++guard) {
            if (TimeTipWnd::Exist()) {
                TapObject(TimeTipWnd::Instance()->Wnd()->GetChildByPath("dipanel.okBtn"));
                Run(0.6);
                continue;
            }
            std::vector<Point> points;
            if (!logic()->DrawLine(points) || points.size() < 2) {
                Run(0.5);
                continue;
            }
            TapObject(wnd()->FindBox(points.front().X, points.front().Y));
            TapObject(wnd()->FindBox(points.back().X, points.back().Y));
            Run(1.4);
        }
        for (int i = 0; i < 40 && !GameOverWnd::Exist(); ++i) Run(0.25);
        return GameOverWnd::Exist();
    }

  private:
    static double Wall() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    const char* label_;
    double lastFrameStart_ = 0;
    std::unique_ptr<Game> game_;
    int64_t frames_ = 0;
    Worst worst_;
    std::vector<Worst> over_;  // every frame over 16 ms
    std::string where_ = "start-up";
};

}  // namespace

int main() {
    engine::Log::SetQuiet(true);
    const auto dir =
        std::filesystem::temp_directory_path() / ("pebblix_playthrough_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    bool ok = true;
    {
        Player p(dir.string(), "link-first-launch");
        p.Run(3.0);
        p.At("tutorial");
        if (p.wnd()) p.TapObject(p.wnd()->Wnd()->GetChild("SKIPBtn"));
        p.Run(1.5);
        for (int lv = 1; lv <= 3 && ok; ++lv) {
            p.At("level " + std::to_string(lv));
            ok = p.WinBoard();
            p.At("result of level " + std::to_string(lv));
            p.Run(4.0);
            if (ok) p.TapObject(GameOverWnd::Instance()->Wnd()->GetChildByPath("dipanel.NextBtn"));
            p.At("coins after level " + std::to_string(lv));
            p.Run(4.0);
        }
    }
    {
        Player p(dir.string(), "link-returning");
        p.Run(3.0);
        p.At("main window");
        if (MainWnd::Exist() && MainWnd::Instance()->Wnd())
            p.TapObject(MainWnd::Instance()->Wnd()->GetChildByPath("root.LoginBtn"));
        p.At("level 4");
        p.Run(3.0);
        if (p.wnd()) {
            p.At("pause window");
            p.TapObject(p.wnd()->Wnd()->GetChild("pauseBtn"));
            p.Run(1.5);
        }
    }
    std::filesystem::remove_all(dir);
    if (!ok) std::fprintf(stderr, "bench_playthrough: a level was not won; the figures cover less\n");
    return ok ? 0 : 1;
}
