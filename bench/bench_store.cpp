// The preference cache flushes once a second on the main thread, and the store opens during start-up:
// both have to stay far inside a frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/log.h"
#include "engine/store.h"

namespace {

namespace fs = std::filesystem;
using pebblix::engine::KeyValueStore;

struct TempDb {
    fs::path dir = fs::temp_directory_path() / ("pebblix-bench-store-" + std::to_string(getpid()));
    TempDb() {
        pebblix::engine::Log::SetQuiet(true);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~TempDb() { fs::remove_all(dir); }
    std::string path() const { return (dir / "prefs.db").string(); }
};

void Fill(KeyValueStore& s, int keys) {
    for (int i = 0; i < keys; ++i) {
        if (i % 4 == 0)
            s.SetString("BoxData" + std::to_string(i), std::string(600, 'b'));  // a saved board
        else
            s.SetInt("key" + std::to_string(i), i);
    }
    s.Save();
}

// A save of `range(0)` changed keys in a store of 2000.
void BM_SaveBatch(benchmark::State& state) {
    TempDb db;
    KeyValueStore s(db.path());
    Fill(s, 2000);
    const int changed = static_cast<int>(state.range(0));
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < changed; ++i) s.SetInt("key" + std::to_string(i * 4 + 1), round + i);
        if (!s.Save()) state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * changed);
}
BENCHMARK(BM_SaveBatch)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// Opening, checking and loading a store of `range(0)` keys, as at start-up.
void BM_Open(benchmark::State& state) {
    TempDb db;
    {
        KeyValueStore s(db.path());
        Fill(s, static_cast<int>(state.range(0)));
    }
    for (auto _ : state) {
        KeyValueStore s(db.path());
        benchmark::DoNotOptimize(s.GetInt("key1"));
    }
}
BENCHMARK(BM_Open)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
