#include "engine/input.h"

namespace pebblix::engine {

void Input::Push(PointerPhase phase, Vec2 pos) {
    // Fold the device stream into one well-formed pointer: no move or end without a begin, no second begin.
    switch (phase) {
        case PointerPhase::Began:
            if (queuedDown_) return;
            queuedDown_ = true;
            break;
        case PointerPhase::Moved:
            if (!queuedDown_) return;
            break;
        case PointerPhase::Ended:
            if (!queuedDown_) return;
            queuedDown_ = false;
            break;
    }
    queued_.push_back({phase, pos});
}

void Input::BeginFrame() {
    frame_.swap(queued_);
    queued_.clear();
    back_ = queuedBack_;
    queuedBack_ = 0;
    for (auto& e : frame_) {
        pos_ = e.pos;
        down_ = e.phase != PointerPhase::Ended;
    }
}

}  // namespace pebblix::engine
