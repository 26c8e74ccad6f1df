#pragma once
#include <cstdint>
#include <string_view>

namespace pebblix::engine {

// The start-up timeline (`--trace-startup`): one line per phase on stderr,
// `startup: <phase> <ms> ms`, in wall-clock milliseconds since the process started (the dynamic
// linker's share included where the operating system tells when that was). Each phase prints once.
class StartupTrace {
  public:
    static void Enable(bool on);
    static bool enabled();
    static void Mark(std::string_view phase);
    // Wall-clock milliseconds since the process started.
    static double SinceProcessStartMs();
};

// The process's resident memory in bytes (0 where the operating system does not say).
uint64_t ResidentBytes();
// CPU seconds the calling thread has used (0 where the operating system does not say).
double ThreadCpuSeconds();

}  // namespace pebblix::engine
