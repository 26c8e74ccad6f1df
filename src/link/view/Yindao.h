#pragma once
#include <functional>

#include "engine/types.h"

namespace pebblix {

// The link tutorial's pointing finger ("Guide" of "UtilsPkg") with its ripple ("fasan"). Positions
// are UI root coordinates; the finger's tip goes there.
class Yindao {
  public:
    // Moves the finger to `start`, presses, ripples and then calls `callback`. With `JustOnlyUse`,
    // Touching() is true until the press is over.
    static void OnTouch(engine::Vec2 start, std::function<void()> callback, bool JustOnlyUse = false);
    static void PlayQuanTx(engine::Vec2 xy);
    // Stops the finger and parks it off screen.
    static void Stop();
    static bool Touching() { return Touching_; }
    // Where the fingertip is (UI root coordinates); x below 1 while parked.
    static engine::Vec2 Position();
    static bool Shown();

  private:
    static inline bool Touching_ = false;
};

}  // namespace pebblix
