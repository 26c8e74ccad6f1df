#pragma once
#include "engine/scene.h"

namespace pebblix {

// Four minutes without a touch dim the screen, lower the frame rate and open the stop window; the next
// touch brings the system's brightness and full frame rate back. A component of "main", every frame.
class AutoBrightness : public engine::Component {
  public:
    static constexpr float kDimBrightness = 0.01f;
    static constexpr float kSystemBrightness = -1.0f;
    // Dimmed, the game runs at the phones' usual default rate; 0 would mean one frame a second here,
    // too slow to notice the touch that wakes it.
    static constexpr int kDimFrameRate = 30;
    static constexpr int kFrameRate = 60;

    float MaxTime_ = 240;  // seconds
    float Current_ = 0;    // seconds since the last touch
    bool isAuto = false;   // dimmed

    void Update() override;
    // One frame of `frameTime` seconds with `touching` fingers down.
    void Step(float frameTime, bool touching);
    // Undims on a touch and restarts the clock.
    void Touch(bool touching);
};

}  // namespace pebblix
