#include "toolkit/GSlider.h"

#include <algorithm>
#include <cmath>

#include "toolkit/GRoot.h"

namespace pebblix::toolkit {

GSlider::GSlider() {
    SetOpaque(true);
}

void GSlider::ConstructFromChildren() {
    // The bar's full size is read once: later the bar shows a fraction of it.
    if (constructed_) return;
    constructed_ = true;
    bar_ = GetChild("bar");
    barV_ = GetChild("bar_v");
    grip_ = GetChild("grip");
    title_ = GetChild("title");
    if (bar_) barMaxW_ = bar_->width(), barStartX_ = bar_->x();
    if (barV_) barMaxH_ = barV_->height(), barStartY_ = barV_->y();
    UpdateDisplay();
}

void GSlider::SetValue(double v) {
    value_ = std::clamp(v, min_, std::max(min_, max_));
    if (wholeNumbers_) value_ = std::round(value_);
    UpdateDisplay();
}

void GSlider::SetMin(double v) {
    min_ = v;
    SetValue(value_);
}

void GSlider::SetMax(double v) {
    max_ = v;
    SetValue(value_);
}

void GSlider::SetWholeNumbers(bool w) {
    wholeNumbers_ = w;
    SetValue(value_);
}

void GSlider::SetTitleType(ProgressTitleType t) {
    titleType_ = t;
    UpdateDisplay();
}

void GSlider::UpdateDisplay() {
    const double span = max_ - min_;
    const float ratio = span > 0 ? static_cast<float>(std::clamp((value_ - min_) / span, 0.0, 1.0)) : 0.f;
    if (title_) title_->SetText(FormatProgressTitle(titleType_, value_, min_, max_));
    if (bar_) bar_->SetWidth(std::round(barMaxW_ * ratio));
    if (barV_) barV_->SetHeight(std::round(barMaxH_ * ratio));
    if (grip_) {
        if (bar_)
            grip_->SetX(std::round(barStartX_ + barMaxW_ * ratio - grip_->width() / 2));
        else if (barV_)
            grip_->SetY(std::round(barStartY_ + barMaxH_ * ratio - grip_->height() / 2));
    }
}

float GSlider::RatioAt(Vec2 screen) const {
    const Vec2 p = GlobalToLocal(screen);
    if (bar_ || !barV_) return barMaxW_ > 0 ? (p.x - grabOffset_ - barStartX_) / barMaxW_ : 0.f;
    return barMaxH_ > 0 ? (p.y - grabOffset_ - barStartY_) / barMaxH_ : 0.f;
}

void GSlider::SetFromPointer(Vec2 screen) {
    const float ratio = std::clamp(RatioAt(screen), 0.f, 1.f);
    double v = min_ + (max_ - min_) * ratio;
    if (wholeNumbers_) v = std::round(v);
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
        grabOffset_ =
            bar_ || !barV_ ? p.x - (barStartX_ + barMaxW_ * ratio) : p.y - (barStartY_ + barMaxH_ * ratio);
    } else {
        SetFromPointer(ctx.position);
    }
}

void GSlider::HandleTouchMove(EventContext& ctx) {
    if (!dragging_) return;
    if (GRoot* r = root()) r->CancelClick();
    SetFromPointer(ctx.position);
}

void GSlider::HandleTouchEnd(EventContext&) {
    if (!dragging_) return;
    dragging_ = false;
    EventContext c;
    c.sender = c.initiator = this;
    onGripTouchEnd.Call(c);
}

void GSlider::OnSizeChanged(float dw, float dh) {
    GComponent::OnSizeChanged(dw, dh);
    barMaxW_ += dw;
    barMaxH_ += dh;
    UpdateDisplay();
}

}  // namespace pebblix::toolkit
