#include "engine/perf.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

#if defined(__linux__)
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#endif

namespace pebblix::engine {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Taken during static initialisation: the earliest moment our own code runs.
const SteadyClock::time_point g_staticInit = SteadyClock::now();

bool g_enabled = false;

double MsSince(SteadyClock::time_point t) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - t).count();
}

// How long before static initialisation the process began: exec, the dynamic linker, the
// libraries' constructors. A launcher that knows exactly (the benchmark script) passes its own
// steady-clock reading in PEBBLIX_LAUNCH_NS; otherwise Linux's process start time (in clock
// ticks of 10 ms) is the estimate.
double PreInitMs() {
    const double initNs = static_cast<double>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(g_staticInit.time_since_epoch()).count());
    if (const char* launch = std::getenv("PEBBLIX_LAUNCH_NS")) {
        char* end = nullptr;
        const double ns = std::strtod(launch, &end);
        if (end != launch && ns > 0 && ns <= initNs) return (initNs - ns) / 1e6;
    }
#if defined(__linux__)
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');  // the command name may hold spaces
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string f;
    // Field 22 of the file is the start time; the state is field 3.
    for (int i = 3; i < 22 && fields >> f; ++i) {
    }
    unsigned long long ticks = 0;
    if (!(fields >> ticks)) return 0;
    const long hz = sysconf(_SC_CLK_TCK);
    timespec boot{};
    if (hz <= 0 || clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return 0;
    const double startMs = static_cast<double>(ticks) * 1000.0 / static_cast<double>(hz);
    const double nowMs = static_cast<double>(boot.tv_sec) * 1000.0 + static_cast<double>(boot.tv_nsec) / 1e6;
    const double before = nowMs - startMs - MsSince(g_staticInit);
    return before > 0 && before < 10000 ? before : 0;
#else
    return 0;
#endif
}

}  // namespace

void StartupTrace::Enable(bool on) {
    g_enabled = on;
}

bool StartupTrace::enabled() {
    return g_enabled;
}

double StartupTrace::SinceProcessStartMs() {
    static const double preInit = PreInitMs();
    return preInit + MsSince(g_staticInit);
}

void StartupTrace::Mark(std::string_view phase) {
    if (!g_enabled) return;
    static std::mutex m;
    static std::set<std::string, std::less<>> seen;
    const double ms = SinceProcessStartMs();
    std::lock_guard lock(m);
    if (!seen.emplace(phase).second) return;
    std::fprintf(stderr, "startup: %.*s %.1f ms\n", static_cast<int>(phase.size()), phase.data(), ms);
    std::fflush(stderr);
}

uint64_t ResidentBytes() {
#if defined(__linux__)
    std::ifstream in("/proc/self/statm");
    unsigned long long size = 0, resident = 0;
    if (!(in >> size >> resident)) return 0;
    return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
#else
    return 0;
#endif
}

double ThreadCpuSeconds() {
#if defined(__linux__)
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
#else
    return 0;
#endif
}

}  // namespace pebblix::engine
