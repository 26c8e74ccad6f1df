#pragma once
#include <vector>

#include "engine/types.h"

namespace pebblix::engine {

enum class PointerPhase { Began, Moved, Ended };

struct PointerEvent {
    PointerPhase phase;
    Vec2 pos;  // screen pixels, y down
};

// Mouse and touch folded into one pointer (multi-touch is off: a second finger is ignored).
class Input {
  public:
    // Backends and scripts feed events; they are handed out at the next frame.
    void Push(PointerPhase phase, Vec2 pos);
    // The "back" key (Escape on a desktop, the Android back key).
    void PushBack() { ++queuedBack_; }
    // Called by the app at the start of a frame: moves queued events into this frame's list.
    void BeginFrame();

    const std::vector<PointerEvent>& events() const { return frame_; }
    bool isDown() const { return down_; }
    int touchCount() const { return down_ ? 1 : 0; }
    Vec2 position() const { return pos_; }
    // Back presses handed out this frame.
    int backPresses() const { return back_; }

  private:
    std::vector<PointerEvent> queued_, frame_;
    bool down_ = false, queuedDown_ = false;
    int queuedBack_ = 0, back_ = 0;
    Vec2 pos_;
};

}  // namespace pebblix::engine
