// Link board budgets: a rule search on the largest board < 5 µs; "is any pair linkable" on a full
// 9 × 13 board < 100 µs; a new board with shuffle and bombs < 1 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/PoolsMgr.h"
#include "core/TestSeams.h"
#include "core/TimeMgr.h"
#include "data/PrefsCacheMgr.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/store.h"
#include "link/LLLookLogic.h"
#include "link/LinkRandom.h"
#include "link/board/AStarCom.h"
#include "link/board/LLLBox.h"
#include "link/board/PoolExt.h"
#include "link/catalogue/ImgMgr.h"
#include "link/catalogue/LevelData.h"

namespace pebblix {
namespace {

constexpr int kW = 9, kH = 13;

struct Env {
    Env() {
        engine::Log::SetQuiet(true);
        cache.Awake();
        LinkRandom::Set(&rng);
        TestSeams::Get().starSum = [] { return 0; };
    }
    engine::KeyValueStore store{""};
    PrefsCacheMgr cache{&store};
    engine::Random rng{7};
};

Env& TheEnv() {
    static Env env;
    return env;
}

// A board of `percent` fill with pictures 0..20 at random.
std::vector<LLLBox*> RandomBoard(engine::Random& rng, int percent) {
    std::vector<LLLBox*> box;
    for (int y = 1; y <= kH; ++y)
        for (int x = 1; x <= kW; ++x)
            if (rng.Range(0, 100) < percent) box.push_back(PoolExt::GetLLLBox(9, rng.Range(0, 21), x, y));
    return box;
}

void Release(std::vector<LLLBox*>& box) {
    for (LLLBox* b : box) PoolsMgr::Reset(b);
    box.clear();
}

// The rule search on a half-empty 9 × 13 board, cycling through every pair of equal pictures
// (linkable or not), so that straight, bent and refused pairs all take their share.
void BM_RuleSearch9x13(benchmark::State& state) {
    TheEnv();
    engine::Random rng(11);
    std::vector<LLLBox*> box = RandomBoard(rng, static_cast<int>(state.range(0)));
    std::vector<IAstarBox*> boxs(box.begin(), box.end());
    std::vector<std::pair<LLLBox*, LLLBox*>> pairs;
    for (size_t i = 0; i < box.size(); ++i)
        for (size_t j = i + 1; j < box.size(); ++j)
            if (box[i]->ImgIndex_ == box[j]->ImgIndex_) pairs.emplace_back(box[i], box[j]);
    AStarCom search;
    std::vector<Point> points;
    size_t k = 0;
    int64_t linked = 0;
    for (auto _ : state) {
        const auto& [a, b] = pairs[k++ % pairs.size()];
        linked += search.FindPath(boxs, a, b, kW, kH, points, false);
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["linked%"] = 100.0 * static_cast<double>(linked) / static_cast<double>(state.iterations());
    Release(box);
}
BENCHMARK(BM_RuleSearch9x13)->Arg(20)->Arg(50)->Arg(80);

// Pictures arranged by local search so that no pair on a full board links: the playable-board test
// then has to try every pair of equal tiles.
std::vector<LLLBox*> FullBoardWithoutLink(LLLookLogic& logic) {
    engine::Random rng(3);
    std::vector<LLLBox*> box;
    for (int y = 1; y <= kH; ++y)
        for (int x = 1; x <= kW; ++x)
            box.push_back(PoolExt::GetLLLBox(9, static_cast<int>(box.size()) % 21, x, y));
    logic.Box_ = box;
    std::vector<Point> path;
    for (int step = 0; step < 200000 && logic.DrawLine(path); ++step) {
        // Swap a tile of the first linkable pair with a random tile.
        LLLBox* a = nullptr;
        for (LLLBox* b : box)
            if (b->X == path.front().X && b->Y == path.front().Y) a = b;
        std::swap(a->ImgIndex_,
                  box[static_cast<size_t>(rng.Range(0, static_cast<int>(box.size())))]->ImgIndex_);
    }
    return box;
}

void BM_DrawLineFull9x13(benchmark::State& state) {
    TheEnv();
    LLLookLogic logic;
    logic.MaxWidth_ = kW;
    logic.MaxHeight_ = kH;
    std::vector<Point> path;
    if (state.range(0) == 0) {
        engine::Random rng(5);
        logic.Box_ = RandomBoard(rng, 100);
    } else {
        logic.Box_ = FullBoardWithoutLink(logic);
    }
    bool any = false;
    for (auto _ : state) {
        any = logic.DrawLine(path);
        benchmark::DoNotOptimize(any);
    }
    state.SetLabel(state.range(0) == 0 ? "random pictures"
                                       : (any ? "worst case NOT reached" : "no pair links"));
    Release(logic.Box_);
}
BENCHMARK(BM_DrawLineFull9x13)->Arg(0)->Arg(1);

// A new 9 × 13 board (116 tiles): deal, shuffle until linkable, 4 bombs, 3 hammers, save.
void BM_NewBoard9x13(benchmark::State& state) {
    TheEnv();
    ShapeData shape;
    shape.ID_ = 9136;
    shape.Row_ = kW;
    shape.Col_ = kH;
    shape.Datas_.assign(kW * kH, 0);
    shape.Datas_[kW * 6 + 4] = 1;
    LevelData level;
    level.Time_ = 200;
    level.Boom_ = 4;
    level.Props_ = 3;
    LLLookLogic logic;
    int ms = 0;
    for (auto _ : state) {
        Vex::Time::TimeMgr::MsTime = ++ms;
        logic.Init(level, shape, nullptr, 500, true, false);  // no window: the old tiles go back to the pool
        benchmark::DoNotOptimize(logic.Box_.data());
    }
}
BENCHMARK(BM_NewBoard9x13)->Unit(benchmark::kMicrosecond);

// One board tick of a level in play on a full 9 × 13 board with 4 live bombs (the per-frame cost of
// the rules; the clock is held still so the level never ends).
void BM_BoardTick9x13(benchmark::State& state) {
    TheEnv();
    ShapeData shape;
    shape.Row_ = kW;
    shape.Col_ = kH;
    shape.Datas_.assign(kW * kH, 0);
    shape.Datas_[kW * 6 + 4] = 1;
    LevelData level;
    level.Time_ = 200;
    level.Boom_ = 4;
    LLLookLogic logic;
    Vex::Time::TimeMgr::MsTime = 1;
    logic.Init(level, shape, nullptr, 500, true, false);
    logic.TouchBox();
    for (auto _ : state) {
        logic.Update(0);
        benchmark::DoNotOptimize(logic.CurTime_);
    }
}
BENCHMARK(BM_BoardTick9x13);

// A whole 9 × 13 level played out: every pair the board's search finds, each match with its slide
// (level 6 turns through all four directions), its save and the no-move check after it.
void BM_PlayLevel9x13(benchmark::State& state) {
    TheEnv();
    ShapeData shape;
    shape.Row_ = kW;
    shape.Col_ = kH;
    shape.Datas_.assign(kW * kH, 0);
    shape.Datas_[kW * 6 + 4] = 1;
    LevelData level;
    level.Time_ = 600;
    LLLookLogic logic;
    int ms = 0;
    int64_t matches = 0;
    std::vector<Point> path;
    for (auto _ : state) {
        Vex::Time::TimeMgr::MsTime = ++ms;
        logic.Init(level, shape, nullptr, 6, true, false);
        while (logic.DrawLine(path)) {
            LLLBox *a = nullptr, *b = nullptr;
            for (LLLBox* t : logic.Box_) {
                if (t->X == path.front().X && t->Y == path.front().Y) a = t;
                if (t->X == path.back().X && t->Y == path.back().Y) b = t;
            }
            matches += logic.SelectPair(a, b);
            logic.Update(704);
        }
    }
    state.SetItemsProcessed(matches);
    state.SetLabel("items = matches");
}
BENCHMARK(BM_PlayLevel9x13)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pebblix

BENCHMARK_MAIN();
