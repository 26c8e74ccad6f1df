#pragma once
#include <cstddef>
#include <vector>

namespace pebblix::toolkit {

// Something that advances with the UI clock while it is active (a playing transition, a scrolling
// list). It registers itself while it has work and unregisters when done or destroyed.
class ITickable {
  public:
    virtual ~ITickable() = default;
    // `dt` follows the engine's time scale, `unscaledDt` does not.
    virtual void Tick(double dt, double unscaledDt) = 0;
};

// The UI clock: tweens first, then everything registered, in registration order. The app's UI frame
// phase drives it through GRoot; tests call Tick themselves.
class Ticker {
  public:
    static void Add(ITickable* t);
    static void Remove(ITickable* t);
    static bool Contains(const ITickable* t);
    // Advances everything by `dt` seconds; `unscaledDt` < 0 means the same as `dt`.
    static void Tick(double dt, double unscaledDt = -1);
    static size_t activeCount();
};

}  // namespace pebblix::toolkit
