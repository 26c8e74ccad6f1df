#include "meta/AutoBrightness.h"

#include "core/Msg.h"
#include "engine/app.h"
#include "platform/SDKUtils.h"

namespace pebblix {

namespace {
void SetFrameRate(int fps) {
    if (engine::App::HasCurrent()) engine::App::Current().time().SetTargetFrameRate(fps);
}
void SetBrightness(float v) {
    if (ISDKUtils* sdk = SDKUtils::inst()) sdk->SetApplicationBrightnessTo(v);
}
}  // namespace

void AutoBrightness::Step(float frameTime, bool touching) {
    Current_ += frameTime;
    if (Current_ > MaxTime_ && !isAuto) {
        Current_ = 0;
        isAuto = true;
        SetBrightness(kDimBrightness);
        SetFrameRate(kDimFrameRate);
        Msg::AnalyticsLog("Brightness", "触发降低屏幕亮度");
        Msg::Send(MsgID::OpenStopWnd);
    }
    Touch(touching);
    // The frame controller picks its own rate every frame; dimmed, this one holds.
    if (isAuto) SetFrameRate(kDimFrameRate);
}

void AutoBrightness::Touch(bool touching) {
    if (!touching) return;
    if (isAuto) {
        isAuto = false;
        SetBrightness(kSystemBrightness);
        SetFrameRate(kFrameRate);
    }
    Current_ = 0;
}

void AutoBrightness::Update() {
    auto& app = engine::App::Current();
    // A press and release inside one frame is a touch too.
    Step(static_cast<float>(app.time().unscaledDeltaTime()),
         app.input().touchCount() > 0 || !app.input().events().empty());
}

}  // namespace pebblix
