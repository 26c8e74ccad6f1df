// One frame of the block game at its busiest: a 3 × 3 dropped into a cross clears six lines at once, so
// 51 cells burst in rings, each with its crash effect and a star flying to the star bar, under the praise
// and the shake. Update + draw-list build, headless, 1080 x 1920. Budget: 2 ms like the link frame.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/Game.h"
#include "blocks/Els1010.h"
#include "blocks/ElsAddOneCtrl.h"
#include "blocks/ElsAddOneWnd.h"
#include "blocks/ElsGroupUI.h"
#include "blocks/ElsPanelUI.h"
#include "blocks/ElsUnitUI.h"
#include "core/Msg.h"
#include "engine/app.h"
#include "engine/log.h"

namespace {

using namespace pebblix;
using engine::Vec2;

// Rows 4–6 and columns 4–6 filled around a 3 × 3 hole, three 3 × 3 pieces offered.
void Stage(ElsAddOneWnd* w) {
    w->DataReset(false, ElsAddOneWnd::BoxMax_);
    const int kinds[3] = {13, 13, 13};
    Els1010::inst->Ctrl()->Get3Block(kinds);
    Msg::Send(MsgID::Refash1010Group);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            const bool col = x >= 4 && x <= 6, row = y >= 4 && y <= 6;
            if ((col || row) && !(col && row))
                w->PanelUI()->Cell(x, y)->SetStatus(ElsStatus::FILL, (x + y) % 8);
        }
}

void Drop(Game& game, ElsAddOneWnd* w) {
    engine::App& app = game.app();
    const double dt = app.options().fixedStep;
    ElsGroupUI* g = w->GetGroup(1);
    if (!g) return;
    const Vec2 to = w->PanelUI()->CellPos(4, 4) - g->BigOffSetData() - ElsGroupUI::TouchOffSetY_;
    auto screen = [&](Vec2 p) { return game.DesignToScreen(w->PanelToRoot(p)); };
    const Vec2 from = w->SlotPos(1);
    app.input().Push(engine::PointerPhase::Began, screen(from));
    app.RunFor(dt);
    for (int i = 1; i <= 10; ++i) {
        app.input().Push(engine::PointerPhase::Moved, screen(from + (to - from) * (i / 10.0f)));
        app.RunFor(dt);
    }
    app.input().Push(engine::PointerPhase::Moved, screen(to + Vec2{1.5f, 0}));
    app.RunFor(dt);
    app.input().Push(engine::PointerPhase::Ended, screen(to));
    app.RunFor(0.4);  // the landing: the clear starts now
}

void BM_BlocksFrameDuringSixLineClear(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    GameOptions o;
    o.headless = true;
    o.width = 1080;
    o.height = 1920;
    o.seed = 7;
    // The consent is answered, as a returning player's is: the question would take the drags.
    o.settings = {"dev.blocks=true", "display.frameCtrl=false", "native.consent=PERSONALIZED"};
    // A data directory of its own, so no stored game or answer of the machine's player changes the run.
    const auto dir =
        std::filesystem::temp_directory_path() / ("pebblix-bench-blocks-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    o.dataDir = dir.string();
    auto game = std::make_unique<Game>(o);
    engine::App& app = game->app();
    const double dt = app.options().fixedStep;
    app.RunFor(3.0);
    ElsAddOneWnd* w = Els1010::inst ? Els1010::inst->Wnd() : nullptr;
    if (!w || !w->Exist()) {
        state.SkipWithError("no block window");
        return;
    }
    int frames = 0, lines = 0;
    for (auto _ : state) {
        // A new six-line clear every 50 frames: bursts, stars and praise are on screen all the time.
        if (frames++ % 50 == 0) {
            state.PauseTiming();
            const int before = Els1010::inst->Params()->score;
            Stage(w);
            app.RunFor(dt);
            Drop(*game, w);
            lines += Els1010::inst->Params()->score - before == 9 + 210;
            state.ResumeTiming();
        }
        app.Step(dt);
    }
    state.counters["six_line_clears"] = lines;
    game.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_BlocksFrameDuringSixLineClear)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
