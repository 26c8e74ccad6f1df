/*
 * Turns presses and drags along a bar into a value between min_ and max_, and moves the grip to
 * match. A touch is read as a fraction of the bar's full length, scaled to the range and stored;
 * UpdateDisplay then redraws the fill and centres the grip on its end. Moves and touch ends count
 * only after a begin has set dragging_.
 */
#include "toolkit/GSlider.h"

#include <algorithm>
#include <cmath>

#include "toolkit/GRoot.h"

namespace pebblix::toolkit {

GSlider::GSlider() {
    SetOpaque(true);
}

void GSlider::FoundChildren() {
    grip_ = GetChild("grip");
    UpdateDisplay();
}

void GSlider::SetValue(double v) {
    // The inner max keeps the bounds in order, since std::clamp is undefined when the upper one is
    // below the lower.
    value_ = std::clamp(v, min_, std::max(min_, max_));
    if (wholeNumbers_) value_ = std::round(value_);
    UpdateDisplay();
}

void GSlider::SetWholeNumbers(bool w) {
    wholeNumbers_ = w;
    SetValue(value_);
}

void GSlider::UpdateDisplay() {
    const float ratio = fill_.Show(value_, min_, max_, titleType_);
    if (grip_) {
        if (fill_.bar)
            grip_->SetX(std::round(fill_.startX + fill_.maxW * ratio - grip_->width() / 2));
        else if (fill_.barV)
            grip_->SetY(std::round(fill_.startY + fill_.maxH * ratio - grip_->height() / 2));
    }
}

float GSlider::RatioAt(Vec2 screen) const {
    const Vec2 p = GlobalToLocal(screen);
    if (fill_.bar || !fill_.barV)
        return fill_.maxW > 0 ? (p.x - grabOffset_ - fill_.startX) / fill_.maxW : 0.f;
    return fill_.maxH > 0 ? (p.y - grabOffset_ - fill_.startY) / fill_.maxH : 0.f;
}

void GSlider::SetFromPointer(Vec2 screen) {
    const float ratio = std::clamp(RatioAt(screen), 0.f, 1.f);
    double v = min_ + (max_ - min_) * ratio;
    if (wholeNumbers_) v = std::round(v);
    // Compared after rounding, so listeners run once per step: over 0 to 10 in whole numbers,
    // fractions 0.36 and 0.44 both give 4.
    if (v == value_) return;
    value_ = v;
    UpdateDisplay();
    EventContext c;
    c.sender = c.initiator = this;
    onChanged.Call(c);
}

void GSlider::HandleTouchBegin(EventContext& ctx) {
    // The slider owns this touch: a list around it must not scroll.
    ctx.StopPropagation();
    const bool onGrip = grip_ && ctx.initiator && (ctx.initiator == grip_ || [&] {
                            for (GObject* o = ctx.initiator; o; o = o->parent())
                                if (o == grip_) return true;
                            return false;
                        }());
    if (!onGrip && !changeOnClick_) return;
    dragging_ = true;
    grabOffset_ = 0;
    if (onGrip) {
        // Keep the grip where the finger took it.
        const Vec2 p = GlobalToLocal(ctx.position);
        const double span = max_ - min_;
        const float ratio = span > 0 ? static_cast<float>((value_ - min_) / span) : 0.f;
        // The finger's distance from the fill's end, which RatioAt subtracts. With startX 0, maxW
        // 200 and half the range filled, a press at 106 stores 6, so moving to 126 gives 0.6, not
        // 0.63.
        grabOffset_ = fill_.bar || !fill_.barV ? p.x - (fill_.startX + fill_.maxW * ratio)
                                               : p.y - (fill_.startY + fill_.maxH * ratio);
    } else {
        SetFromPointer(ctx.position);
    }
}

void GSlider::HandleTouchMove(EventContext& ctx) {
    if (!dragging_) return;
    if (GRoot* r = root()) r->CancelClick();
    SetFromPointer(ctx.position);
}

// A press on the bar sets dragging_ too, so onGripTouchEnd also follows touches that never met the
// grip.
void GSlider::HandleTouchEnd(EventContext&) {
    if (!dragging_) return;
    dragging_ = false;
    EventContext c;
    c.sender = c.initiator = this;
    onGripTouchEnd.Call(c);
}

}  // namespace pebblix::toolkit
