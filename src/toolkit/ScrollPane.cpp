/*
 * Turns touches, animated scrolls and inertia into one position, which Apply writes to the owner
 * as a content offset and reports through onScroll. A touch runs from begin through moves to end;
 * a drag then becomes inertia, which Tick carries on until Settle reports onScrollEnd. The pane is
 * registered with Ticker while touched or moving, and its clock advances only in Tick. Clamp and
 * maxPos set the range, which a bouncing drag or coast may leave for a while.
 */
#include "toolkit/ScrollPane.h"

#include <algorithm>
#include <cmath>

#include "toolkit/Ease.h"
#include "toolkit/GComponent.h"
#include "toolkit/GRoot.h"
#include "toolkit/UIConfig.h"

namespace pebblix::toolkit {

namespace {
constexpr float kDecelerationPerSecond = 0.135f;  // velocity left after one second of coasting
constexpr float kStopSpeed = 20;                  // design units per second
constexpr float kSpringRate = 12;                 // how fast an overshoot springs back (1/s)
}  // namespace

ScrollPane::ScrollPane(GComponent& owner) : owner_(owner) {}

ScrollPane::~ScrollPane() {
    // The ticker was given this pointer, so it must be withdrawn before the object goes.
    Ticker::Remove(this);
}

void ScrollPane::SetDirections(bool vertical, bool horizontal) {
    vertical_ = vertical;
    horizontal_ = horizontal;
}

Vec2 ScrollPane::contentSize() const {
    if (hasContentSize_) return contentSize_;
    const Rect b = owner_.ChildrenBounds();
    // Measured from the content origin to the far edge: bounds at x = 10, 90 wide, give 100.
    return {std::max(0.f, b.x + b.w), std::max(0.f, b.y + b.h)};
}

void ScrollPane::SetContentSize(Vec2 s) {
    hasContentSize_ = true;
    contentSize_ = s;
    // A drag or motion in progress is left alone, as it works with the new range on its next step.
    if (!dragging_ && state_ == State::Idle) {
        const Vec2 c = Clamp(pos_);
        if (c != pos_) Apply(c);
    }
}

Vec2 ScrollPane::viewSize() const {
    return owner_.size();
}

Vec2 ScrollPane::maxPos() const {
    const Vec2 c = contentSize(), v = viewSize();
    // A direction that is switched off has a range of 0, so Clamp holds it at 0.
    return {horizontal_ ? std::max(0.f, c.x - v.x) : 0.f, vertical_ ? std::max(0.f, c.y - v.y) : 0.f};
}

Vec2 ScrollPane::Clamp(Vec2 p) const {
    const Vec2 m = maxPos();
    return {std::clamp(p.x, 0.f, m.x), std::clamp(p.y, 0.f, m.y)};
}

void ScrollPane::Apply(Vec2 p) {
    if (p == pos_) return;
    pos_ = p;
    // Only the offset is rounded. pos_ keeps its fraction, so slow movement adds up instead of
    // being rounded away.
    owner_.SetContentOffset({-std::round(p.x), -std::round(p.y)});
    owner_.HandleScroll();
    EventContext c;
    c.sender = c.initiator = &owner_;
    onScroll.Call(c);
}

void ScrollPane::SetPos(Vec2 p, bool animated) {
    p = Clamp(p);
    dragging_ = false;
    if (!animated) {
        state_ = State::Idle;
        Ticker::Remove(this);
        Apply(p);
        return;
    }
    state_ = State::Animating;
    animFrom_ = pos_;
    animTo_ = p;
    animTime_ = 0;
    Ticker::Add(this);
}

float ScrollPane::percY() const {
    // Content that fits the view has no range, and the division is avoided.
    const float m = maxPos().y;
    return m > 0 ? pos_.y / m : 0.f;
}

void ScrollPane::SetPercY(float p, bool animated) {
    SetPosY(maxPos().y * std::clamp(p, 0.f, 1.f), animated);
}

void ScrollPane::ScrollToView(const Rect& r, bool animated, bool setFirst) {
    const Vec2 view = viewSize();
    Vec2 p = pos_;
    // With a view 100 high at position 0, a rectangle at 150 that is 30 high gives 150 + 30 - 100
    // = 80, just enough to show it. One taller than the view is aligned by its top. SetPos clamps
    // the result.
    if (vertical_) {
        if (setFirst || r.y < p.y || r.h > view.y)
            p.y = r.y;
        else if (r.y + r.h > p.y + view.y)
            p.y = r.y + r.h - view.y;
    }
    if (horizontal_) {
        if (setFirst || r.x < p.x || r.w > view.x)
            p.x = r.x;
        else if (r.x + r.w > p.x + view.x)
            p.x = r.x + r.w - view.x;
    }
    SetPos(p, animated);
}

void ScrollPane::Stop() {
    touching_ = dragging_ = false;
    state_ = State::Idle;
    Ticker::Remove(this);
    const Vec2 c = Clamp(pos_);
    if (c != pos_) Apply(c);
}

void ScrollPane::Release() {
    touching_ = dragging_ = false;
    state_ = State::Idle;
    Ticker::Remove(this);
    onScroll.Clear();
    onScrollEnd.Clear();
}

Vec2 ScrollPane::ToLocalDelta(Vec2 d) const {
    // Only the linear part applies to a distance: at a scale of 2, 10 units on screen are 5 in the
    // content.
    return owner_.MatrixToGlobal().Inverse().ApplyVector(d);
}

void ScrollPane::OnTouchBegin(EventContext& ctx) {
    // A touch on a coasting list only stops it; it is no tap on an item.
    if (state_ != State::Idle)
        if (GRoot* r = owner_.root()) r->CancelClick();
    touching_ = true;
    dragging_ = false;
    state_ = State::Idle;  // a touch catches a coasting list
    touchStart_ = ctx.position;
    // Moves are measured from this anchor rather than added up, so errors do not accumulate.
    posStart_ = lastPos_ = pos_;
    velocity_ = {};
    lastMove_ = clock_;
    Ticker::Add(this);  // keeps the clock for the velocity
}

void ScrollPane::OnTouchMove(EventContext& ctx) {
    if (!touching_) return;
    const Vec2 screenDelta = ctx.position - touchStart_;
    if (!dragging_) {
        const float along =
            (vertical_ ? std::abs(screenDelta.y) : 0.f) + (horizontal_ ? std::abs(screenDelta.x) : 0.f);
        // Movement across a direction that does not scroll is not counted, so it cannot start a
        // drag.
        if (along < UIConfig::dragThreshold) return;
        dragging_ = true;
        if (GRoot* r = owner_.root()) r->CancelClick();
    }
    const Vec2 d = ToLocalDelta(screenDelta);
    // Content follows the finger, so the position runs against it: from 100, a finger moving up by
    // 30 gives 130.
    Vec2 p = {horizontal_ ? posStart_.x - d.x : pos_.x, vertical_ ? posStart_.y - d.y : pos_.y};
    const Vec2 m = maxPos();
    auto band = [this](float v, float hi) {
        if (!bounce_) return std::clamp(v, 0.f, hi);
        if (v < 0) return v * 0.5f;  // past the edge the content follows at half speed
        // With hi = 200, a raw position of 240 shows as 220.
        if (v > hi) return hi + (v - hi) * 0.5f;
        return v;
    };
    p = {band(p.x, m.x), band(p.y, m.y)};
    const double dt = clock_ - lastMove_;
    // Several moves can arrive between two ticks, when the clock stands still. They are skipped to
    // avoid dividing by zero, and lastPos_ stays, so the next sample covers their distance too.
    if (dt > 1e-4) {
        const Vec2 v = (p - lastPos_) * static_cast<float>(1.0 / dt);
        // Smoothing damps a single jerky sample: from rest, a measured 1000 counts as 700.
        velocity_ = velocity_ * 0.3f + v * 0.7f;
        lastPos_ = p;
        lastMove_ = clock_;
    }
    Apply(p);
}

void ScrollPane::OnTouchEnd(EventContext&) {
    if (!touching_) return;
    touching_ = false;
    const bool wasDragging = dragging_;
    dragging_ = false;
    if (!wasDragging) {
        Ticker::Remove(this);
        return;
    }
    // A finger that rested before lifting leaves no speed.
    if (clock_ - lastMove_ > 0.1) velocity_ = {};
    // Entered even without speed, so that an overshoot springs back and onScrollEnd is still
    // reported.
    state_ = State::Inertia;
    Ticker::Add(this);
}

void ScrollPane::OnViewResized() {
    if (!dragging_ && state_ == State::Idle) {
        // A larger view shortens the range: content of 500 in a view growing from 200 to 300
        // lowers the maximum from 300 to 200.
        const Vec2 c = Clamp(pos_);
        if (c != pos_) Apply(c);
    }
}

void ScrollPane::Settle() {
    // State and ticker are settled before the listener runs, so a scroll it starts is not
    // cancelled here.
    state_ = State::Idle;
    Ticker::Remove(this);
    EventContext c;
    c.sender = c.initiator = &owner_;
    onScrollEnd.Call(c);
}

void ScrollPane::Tick(double, double unscaledDt) {
    const float dt = static_cast<float>(unscaledDt);
    // Advances in every state, because a drag measures its speed with this clock while the state
    // is Idle.
    clock_ += unscaledDt;
    if (state_ == State::Animating) {
        animTime_ += dt;
        const float t = animDuration_ > 0 ? std::min(1.f, animTime_ / animDuration_) : 1.f;
        const float e = Ease(EaseType::QuadOut, t);
        Apply({Lerp(animFrom_.x, animTo_.x, e), Lerp(animFrom_.y, animTo_.y, e)});
        if (t >= 1) Settle();
        return;
    }
    if (state_ != State::Inertia) return;
    Vec2 p = pos_ + velocity_ * dt;
    const Vec2 m = maxPos();
    // The power makes coasting independent of frame rate: two steps of half a second keep 0.367
    // each, together 0.135.
    const float keep = std::pow(kDecelerationPerSecond, dt);
    velocity_ = velocity_ * keep;
    bool outside = false;
    auto spring = [&](float& v, float& vel, float hi) {
        if (v >= 0 && v <= hi) return;
        outside = true;
        if (!bounce_) {
            v = std::clamp(v, 0.f, hi);
            vel = 0;
            return;
        }
        const float edge = v < 0 ? 0.f : hi;
        vel *= std::pow(0.001f, dt);  // an overshoot loses its speed fast
        // Closes a fixed share of the gap: at 60 frames a second 12 / 60 = 0.2, so an overshoot of
        // 50 drops to 40. The limit of 1 stops a long frame from jumping past the edge.
        v += (edge - v) * std::min(1.f, kSpringRate * dt);
        // The gap only shrinks by a share, so the last half unit is snapped.
        if (std::abs(edge - v) < 0.5f) v = edge;
    };
    spring(p.x, velocity_.x, m.x);
    spring(p.y, velocity_.y, m.y);
    Apply(p);
    const float speed = std::hypot(velocity_.x, velocity_.y);
    // outside describes the position before the spring, so it is still true on the tick that
    // reaches the edge; the second test catches that case.
    if (speed < kStopSpeed && !outside)
        Settle();
    else if (speed < kStopSpeed && outside && Clamp(pos_) == pos_)
        Settle();
}

}  // namespace pebblix::toolkit
