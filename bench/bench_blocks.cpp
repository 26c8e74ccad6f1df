// Block game budgets: the idle hint's search over the four slots and the game-over test on a crowded
// board each < 50 µs; a whole simulated game of 500 placements for scale.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "blocks/ElsAddOneCtrl.h"
#include "blocks/ElsGroupBase.h"
#include "blocks/ElsGroupUI.h"
#include "blocks/ElsPanelUI.h"
#include "blocks/ElsParams.h"
#include "blocks/ElsRandom.h"
#include "blocks/ElsUnitUI.h"
#include "core/MessageCenter.h"
#include "core/PoolsMgr.h"
#include "data/PrefsCacheMgr.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/store.h"

namespace pebblix {
namespace {

struct Env {
    Env() {
        engine::Log::SetQuiet(true);
        cache.Awake();
    }
    engine::KeyValueStore store{""};
    PrefsCacheMgr cache{&store};
    MessageCenter center;
};

Env& TheEnv() {
    static Env env;
    return env;
}

// About two cells in three filled, at random, without a full line.
void Crowd(ElsPanelUI& b, uint32_t seed) {
    engine::Random rng(seed);
    b.ResetTiles();
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            if (rng.Value() < 0.66f) b.Cell(x, y)->SetStatus(ElsStatus::FILL);
    for (int i = 0; i < 10; ++i) b.Cell(i, i)->SetStatus(ElsStatus::NONE);
}

const std::array<StepTable, 4> kSlots = {ElsGroupBase::OffsetsOf(13)[0], ElsGroupBase::OffsetsOf(5)[1],
                                         ElsGroupBase::OffsetsOf(19)[0], ElsGroupBase::OffsetsOf(15)[2]};

void BM_HintSearchOverFourSlots(benchmark::State& state) {
    TheEnv();
    ElsPanelUI board(nullptr, {0, 0});
    Crowd(board, 3);
    int found = 0;
    for (auto _ : state) {
        for (StepTable s : kSlots) {
            int n = 0;
            auto cells = board.AllConfirm(s, n);
            found += n;
            benchmark::DoNotOptimize(cells.data());
        }
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_HintSearchOverFourSlots)->Unit(benchmark::kMicrosecond);

// The game-over test in its worst case: four pieces that fit nowhere, every anchor tried.
void BM_GameOverTestCrowded(benchmark::State& state) {
    TheEnv();
    ElsPanelUI board(nullptr, {0, 0});
    Crowd(board, 5);
    std::array<ElsGroupBase*, 4> pieces{};
    const int kinds[4] = {13, 5, 19, 15};
    for (int i = 0; i < 4; ++i) pieces[static_cast<size_t>(i)] = ElsGroupBase::Get(kinds[i]);
    int stuck = 0;
    for (auto _ : state) {
        int count = 0;
        for (ElsGroupBase* p : pieces) count += ElsAddOneCtrl::CheckCanPush(p) == -1;
        stuck += count == 4;
    }
    benchmark::DoNotOptimize(stuck);
    for (ElsGroupBase* p : pieces) PoolsMgr::Reset(p);
}
BENCHMARK(BM_GameOverTestCrowded)->Unit(benchmark::kMicrosecond);

// 500 placements by the rules: deal, place the first piece that fits where the hint would, clear
// full lines, score, refill; a stuck board starts over.
void BM_SimulatedGame500Placements(benchmark::State& state) {
    TheEnv();
    ElsPanelUI board(nullptr, {0, 0});
    ElsParams params;
    ElsAddOneCtrl ctrl(&params);
    std::vector<ElsUnitUI*> lines;
    int games = 0;
    for (auto _ : state) {
        board.ResetTiles();
        params.Reset();
        ctrl.Reset();
        for (int placed = 0; placed < 500;) {
            ctrl.RefashButtom(-1);
            int slot = -1;
            std::vector<ElsUnitUI*> cells;
            for (int i = 0; i < 4 && slot < 0; ++i) {
                ElsGroupBase* g = ctrl.Group(i);
                if (!g) continue;
                int n = 0;
                cells = board.AllConfirm(g->OffSet(), n);
                if (n > 0) slot = i;
            }
            if (slot < 0) {
                ++games;
                board.ResetTiles();
                ctrl.Reset();
                continue;
            }
            for (ElsUnitUI* c : cells) c->SetStatus(ElsStatus::FILL, ctrl.Group(slot)->ColorIndex_);
            lines.clear();
            const int n = board.GetBomBlock_(lines);
            for (ElsUnitUI* c : lines) c->SetNone();
            params.SetScore(static_cast<int>(cells.size()) + 10 * ElsGroupUI::GetSum(n));
            ctrl.RefashButtom(slot);
            ++placed;
        }
    }
    state.counters["restarts_per_game"] = benchmark::Counter(games, benchmark::Counter::kAvgIterations);
    state.counters["final_score"] = params.score;
}
BENCHMARK(BM_SimulatedGame500Placements)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pebblix

BENCHMARK_MAIN();
