#pragma once
#include "engine/scene.h"

namespace pebblix {

// Drops to 30 frames a second after 50 s without a touch, back to 60 at the next touch.
class FrameCtrl : public engine::Component {
  public:
    int TargetFrameRate_ = 60;
    static inline bool Can30Rate_ = true;
    float TouchTime_ = 60;

    void Update() override;
    // One frame of `frameTime` seconds with `touching` fingers down; returns the frame rate applied.
    int Step(float frameTime, bool touching);
};

}  // namespace pebblix
