/*
 * Drives the tutorial finger as a chain of tweens, each starting the next from its completion.
 * OnTouch glides to the point, presses, plays the ring, waits, runs the callback and calls itself
 * with one tap fewer. OnTouchMove is built on it: the callback of a single tap does the drag,
 * whose end starts the next round. Every step shares the one pointer from Pointer() and the flag
 * isStop_.
 */
#include "ui/Finger.h"

#include "toolkit/GTween.h"
#include "ui/GuidePointer.h"

namespace pebblix {

namespace {
GuidePointer& Pointer() {
    static GuidePointer p;
    return p;
}
}  // namespace

void Finger::OnTouch(engine::Vec2 start, std::function<void()> callback, int PlayCount_) {
    if (PlayCount_ <= 0) return;
    isStop_ = false;
    GuidePointer& p = Pointer();
    toolkit::GObject* finger = p.Finger(PkgName_);
    InitQuan();
    if (!finger) return;
    p.BringToFront();
    toolkit::GTween::Kill(finger);
    finger->TweenScale({1.15f, 1.15f}, 0.1f);
    // A parked finger is at x −5000, so it jumps to the point at once; one already on screen
    // glides there.
    if (finger->x() < 1) finger->SetXY(start);
    finger->TweenMove(start, 0.3f).OnComplete([finger, start, callback, PlayCount_] {
        finger->TweenScale({1, 1}, 0.6f).OnComplete([finger, start, callback, PlayCount_] {
            PlayQuanTx(start);
            // One tap takes 0.3 + 0.6 + 0.2 = 1.1 s before the callback.
            toolkit::GTween::DelayedCall(0.2f).SetTarget(finger).OnComplete([start, callback, PlayCount_] {
                if (isStop_) return;
                if (callback) callback();
                // The callback may have stopped the finger.
                if (!isStop_) OnTouch(start, callback, PlayCount_ - 1);
            });
        });
    });
}

void Finger::OnTouchMove(engine::Vec2 start, engine::Vec2 end, float duration, int count, bool isStart) {
    // Checked before OnTouch, which clears isStop_: a repeat coming after Stop would otherwise
    // start the finger again. Only a first call may clear it.
    if (count <= 0 || (!isStart && isStop_)) return;
    OnTouch(
        start,
        [start, end, duration, count] {
            toolkit::GObject* finger = Pointer().Finger(PkgName_);
            if (!finger) return;
            finger->TweenMove(end, duration).OnComplete([start, end, duration, count] {
                OnTouchMove(start, end, duration, count - 1, false);
            });
        },
        1);
}

void Finger::PlayQuanTx(engine::Vec2 xy) {
    Pointer().PlayRing(PkgName_, xy);
}

void Finger::InitQuan() {
    Pointer().Ring(PkgName_);
}

void Finger::Stop() {
    isStop_ = true;
    Pointer().Park({-5000, -5000});
}

engine::Vec2 Finger::Position() {
    if (auto f = Pointer().finger.lock()) return f->xy();
    return {-5000, -5000};
}

}  // namespace pebblix
