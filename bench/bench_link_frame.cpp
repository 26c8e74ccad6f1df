// One frame of the link game at its busiest: a full 9 x 13 board during a match, with the line on
// show and a path's worth of stars flying to the bar. Update + draw-list build, headless, 1080 x 1920.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/Game.h"
#include "engine/app.h"
#include "engine/log.h"
#include "link/LLLookCtrl.h"
#include "link/LLLookViewHost.h"
#include "link/LLLookWnd.h"
#include "link/board/LLLBox.h"
#include "toolkit/GButton.h"

namespace {

using namespace pebblix;

void BM_LinkFrameDuringMatch(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    GameOptions o;
    o.headless = true;
    o.width = 1080;
    o.height = 1920;
    o.seed = 7;
    o.settings = {"dev.level=139", "display.frameCtrl=false"};  // 9 x 13 with bombs and hammers
    auto game = std::make_unique<Game>(o);
    engine::App& app = game->app();
    const double dt = app.options().fixedStep;
    app.RunFor(3.0);
    LLLookWnd* w = LLLookViewHost::inst() ? LLLookViewHost::inst()->Wnd() : nullptr;
    if (!w) {
        state.SkipWithError("no game window");
        return;
    }
    LLLookLogic& logic = LLLookViewHost::inst()->Ctrl()->Logic_;
    int frames = 0;
    for (auto _ : state) {
        // A new match every 40 frames keeps lines and flying stars on screen all the time.
        if (frames++ % 40 == 0) {
            state.PauseTiming();
            std::vector<Point> path;
            if (logic.Box_.size() < 40) LLLookViewHost::inst()->Ctrl()->ReStart();
            app.RunFor(dt);
            if (logic.DrawLine(path) && path.size() >= 2) {
                w->SelectBox(w->FindBox(path.front().X, path.front().Y));
                w->SelectBox(w->FindBox(path.back().X, path.back().Y));
            }
            state.ResumeTiming();
        }
        app.Step(dt);
    }
    state.counters["stars"] = static_cast<double>(w->FlyingStars());
    state.counters["tiles"] = static_cast<double>(w->BoxComs().size());
    game.reset();
}
BENCHMARK(BM_LinkFrameDuringMatch)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
