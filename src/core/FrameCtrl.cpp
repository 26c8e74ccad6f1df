/*
 * Feeds frame time and touch state into an idle countdown and applies the resulting frame rate.
 */
#include "core/FrameCtrl.h"

#include "engine/app.h"

namespace pebblix {

int FrameCtrl::Step(float frameTime, bool touching) {
    TouchTime_ -= frameTime;
    TargetFrameRate_ = (!touching && Can30Rate_ && TouchTime_ < 0) ? 30 : 60;
    // Only this refill is 50; the very first countdown starts at 60.
    if (touching) TouchTime_ = 50;
    return TargetFrameRate_;
}

void FrameCtrl::Update() {
    auto& app = engine::App::Current();
    app.time().SetTargetFrameRate(
        Step(static_cast<float>(app.time().deltaTime()), app.input().touchCount() > 0));
}

}  // namespace pebblix
