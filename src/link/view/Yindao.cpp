/*
 * Animates the tutorial finger: it glides to a point, presses, ripples and then reports back. The
 * calls share one GuidePointer, so a new OnTouch takes over the finger from the previous one.
 * Touching_ covers the press when JustOnlyUse is set, and Stop clears it.
 */
#include "link/view/Yindao.h"

#include "toolkit/GTween.h"
#include "ui/GuidePointer.h"

namespace pebblix {

namespace {
constexpr const char* kPkg = "UtilsPkg";
GuidePointer& Pointer() {
    static GuidePointer p;
    return p;
}
}  // namespace

void Yindao::OnTouch(engine::Vec2 start, std::function<void()> callback, bool JustOnlyUse) {
    GuidePointer& p = Pointer();
    toolkit::GObject* finger = p.Finger(kPkg);
    p.Ring(kPkg);
    // Without a finger the callback still runs, so a caller waiting on it can go on.
    if (!finger) {
        if (callback) callback();
        return;
    }
    p.BringToFront();
    if (JustOnlyUse) Touching_ = true;
    toolkit::GTween::Kill(finger);
    finger->TweenScale({1.15f, 1.15f}, 0.1f);
    // Stop parks the finger at x -5000, so x below 1 means it is off screen. It is then set
    // straight on the point, with no glide or ripple.
    if (finger->x() < 1) {
        finger->SetXY(start);
        if (JustOnlyUse) Touching_ = false;
        if (callback) callback();
        return;
    }
    finger->TweenMove(start, 0.3f).OnComplete([finger, start, callback, JustOnlyUse] {
        finger->TweenScale({1, 1}, JustOnlyUse ? 1.0f : 0.6f)
            .OnComplete([finger, start, callback, JustOnlyUse] {
                PlayQuanTx(start);
                // With JustOnlyUse the glide takes 0.3 s, the press 1.0 s and this wait 0.2 s, so
                // Touching_ lasts about 1.5 s.
                toolkit::GTween::DelayedCall(0.2f).SetTarget(finger).OnComplete([callback, JustOnlyUse] {
                    if (JustOnlyUse) Touching_ = false;
                    if (callback) callback();
                });
            });
    });
}

void Yindao::PlayQuanTx(engine::Vec2 xy) {
    Pointer().PlayRing(kPkg, xy);
}

void Yindao::Stop() {
    Pointer().Park({-5000, -5000});
    // A press cut short is over.
    Touching_ = false;
}

engine::Vec2 Yindao::Position() {
    if (auto f = Pointer().finger.lock()) return f->xy();
    return {-5000, -5000};
}

bool Yindao::Shown() {
    auto f = Pointer().finger.lock();
    return f && !f->isDisposed() && f->x() >= 1;
}

}  // namespace pebblix
