#pragma once
#include <functional>

#include "engine/types.h"

namespace pebblix {

// A second pointing finger of the same look, for the block-puzzle tutorial: taps a point a number of
// times, or drags from one point to another again and again until stopped.
class Finger {
  public:
    static constexpr const char* PkgName_ = "UtilsPkg";

    // Taps `start` `PlayCount_` times, calling `callback` after each tap; nothing for a count of 0.
    static void OnTouch(engine::Vec2 start, std::function<void()> callback, int PlayCount_ = 1);
    // A press at `start`, a move to `end` in `duration` s, `count` times (999: until stopped).
    static void OnTouchMove(engine::Vec2 start, engine::Vec2 end, float duration, int count = 1,
                            bool isStart = true);
    static void PlayQuanTx(engine::Vec2 xy);
    static void InitQuan();
    // Stops the finger (the next repeat does not come) and parks it off screen.
    static void Stop();
    static bool isStop() { return isStop_; }
    static engine::Vec2 Position();

  private:
    static inline bool isStop_ = false;
};

}  // namespace pebblix
