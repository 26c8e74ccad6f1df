// The message bus, the pools and the timer manager: time per operation and heap allocations per
// operation in steady state (which must be zero).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "core/MessageCenter.h"
#include "core/MessagerBase.h"
#include "core/Msg.h"
#include "core/PoolsMgr.h"
#include "core/TimeMgr.h"
#include "engine/log.h"

namespace {
bool g_counting = false;
int64_t g_allocs = 0;

void* CountedAlloc(std::size_t n) {
    if (g_counting) ++g_allocs;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) {
    return CountedAlloc(n);
}
void* operator new[](std::size_t n) {
    return CountedAlloc(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {
using namespace pebblix;

// Counts the allocations of the timed loop only; the set-up and a warm-up run before it.
class AllocScope {
  public:
    explicit AllocScope(benchmark::State& st) : st_(st), start_(g_allocs) { g_counting = true; }
    ~AllocScope() {
        g_counting = false;
        st_.counters["allocs_per_iter"] =
            st_.iterations() ? static_cast<double>(g_allocs - start_) / static_cast<double>(st_.iterations())
                             : 0;
    }

  private:
    benchmark::State& st_;
    int64_t start_;
};

class Shop : public MessagerBase {
  public:
    Shop() {
        Bind(MsgID::GetCoin, [this](IMsg*) -> IMsgRst* { return MsgRstInt::Get(coins); });
    }
    int coins = 1234;
};

void BM_SendWithRecycle(benchmark::State& st) {
    engine::Log::SetQuiet(true);
    {
        MessageCenter center;
        Shop shop;
        for (int i = 0; i < 1000; ++i) {
            Msg::Send(MsgID::GetCoin);
            center.OnUpdate(16);
        }
        AllocScope allocs(st);
        for (auto _ : st) {
            IMsgRst* r = Msg::Send(MsgID::GetCoin);
            benchmark::DoNotOptimize(r->I());
            center.OnUpdate(16);
        }
    }
    PoolsMgr::Shutdown();
}
BENCHMARK(BM_SendWithRecycle);

class Sound : public MessagerBase {
  public:
    Sound() {
        Bind(MsgID::PlayClipSound, [](IMsg*) -> IMsgRst* { return MsgRstInt::One(); });
    }
};

// The bus in the shape the game has it: twelve messagers, only the last binding the id sent, with
// a short string payload.
void BM_SendTwelveMessagers(benchmark::State& st) {
    engine::Log::SetQuiet(true);
    {
        MessageCenter center;
        std::vector<std::unique_ptr<Shop>> others(11);
        for (auto& m : others) m = std::make_unique<Shop>();
        Sound sound;
        for (int i = 0; i < 1000; ++i) {
            Msg::Send(MsgID::PlayClipSound, "click");
            center.OnUpdate(16);
        }
        AllocScope allocs(st);
        for (auto _ : st) {
            benchmark::DoNotOptimize(Msg::Send(MsgID::PlayClipSound, "click"));
            center.OnUpdate(16);
        }
    }
    PoolsMgr::Shutdown();
}
BENCHMARK(BM_SendTwelveMessagers);

void BM_PoolGetRelease(benchmark::State& st) {
    for (int i = 0; i < 100; ++i) PoolsMgr::Reset(PoolsMgr::Get<MsgInt>());
    {
        AllocScope allocs(st);
        for (auto _ : st) {
            MsgInt* m = PoolsMgr::Get<MsgInt>();
            benchmark::DoNotOptimize(m);
            PoolsMgr::Reset(m);
        }
    }
    PoolsMgr::Shutdown();
}
BENCHMARK(BM_PoolGetRelease);

void BM_PoolGetReleaseUntyped(benchmark::State& st) {
    for (int i = 0; i < 100; ++i) PoolsMgr::Reset(PoolsMgr::Get(PoolType::MsgRstInt));
    {
        AllocScope allocs(st);
        for (auto _ : st) {
            IPool* m = PoolsMgr::Get(PoolType::MsgRstInt);
            benchmark::DoNotOptimize(m);
            PoolsMgr::Reset(m);
        }
    }
    PoolsMgr::Shutdown();
}
BENCHMARK(BM_PoolGetReleaseUntyped);

// One frame of the timer manager with 100 interval timers of assorted periods (about six fire per
// frame) and the manager tick on the step clock.
void BM_TimeMgrFrame100Timers(benchmark::State& st) {
    using namespace pebblix::Vex::Time;
    TimeMgr mgr;
    mgr.Awake();
    int fired = 0, ticked = 0;
    for (int i = 0; i < 100; ++i)
        TimeMgr::AddInterEvent([&fired](int, float) { ++fired; }, 16 * (1 + i % 32));
    mgr.AddEvent(TimeState::Index, [&ticked](int t, float) { ticked += t; });
    double t = 0;
    for (int i = 0; i < 1000; ++i) mgr.Tick((t += 1.0 / 60.0));
    fired = 0;
    {
        AllocScope allocs(st);
        for (auto _ : st) mgr.Tick((t += 1.0 / 60.0));
    }
    benchmark::DoNotOptimize(fired + ticked);
    st.counters["fired_per_frame"] =
        benchmark::Counter(static_cast<double>(fired), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TimeMgrFrame100Timers);

}  // namespace

BENCHMARK_MAIN();
