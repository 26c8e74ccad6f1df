/*
 * Runs timed changes of numbers, vectors, colours and doubles, reported through callbacks or
 * written to a GObject property. A GTween factory takes a GTweener from the pool or makes one,
 * puts it in g_active and returns it for chained setters. Tick calls Update, which turns elapsed
 * time into a fraction; Apply turns that into a value and ApplyToTarget writes it to the object. A
 * kill sets a flag, and the outermost Tick moves flagged tweens to the pool after its walk, so
 * callbacks can make or kill tweens meanwhile. The lists are globals without locks, so calls must
 * come from one thread.
 */
#include "toolkit/GTween.h"

#include <algorithm>
#include <cmath>

#include "toolkit/GObject.h"
#include "toolkit/GProgressBar.h"

namespace pebblix::toolkit {

namespace {
// Owns the live tweens in creation order. Holding pointers keeps a GTweener at its address when
// the vector grows, so references from Make survive later additions.
std::vector<std::unique_ptr<GTweener>> g_active;
std::vector<std::unique_ptr<GTweener>> g_pool;
bool g_ticking = false;

uint8_t Channel(float v) {
    // An easing that overshoots can leave 0..255. Without the clamp 260 would wrap to 4 in the
    // cast; here it becomes 255.
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0l, 255l));
}

// Small deterministic noise for shakes, so runs are repeatable.
float Noise(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    // Maps 16 bits of the seed to -1..1: 0 gives -1, and 65535 gives 65535 / 32767.5 - 1 = 1.
    return static_cast<float>((seed >> 8) & 0xffff) / 32767.5f - 1.f;
}
}  // namespace

Color TweenValue::color() const {
    return {Channel(x), Channel(y), Channel(z), Channel(w)};
}

void TweenValue::SetColor(Color c) {
    x = c.r, y = c.g, z = c.b, w = c.a;
}

void GTweener::Reset() {
    *this = GTweener();
}

GTweener& GTweener::SetDelay(float seconds) {
    delay_ = std::max(0.f, seconds);
    return *this;
}
GTweener& GTweener::SetDuration(float seconds) {
    duration_ = std::max(0.f, seconds);
    return *this;
}
GTweener& GTweener::SetEase(EaseType ease) {
    ease_ = ease;
    return *this;
}
GTweener& GTweener::SetRepeat(int times, bool yoyo) {
    repeat_ = times;
    yoyo_ = yoyo;
    return *this;
}
GTweener& GTweener::SetTimeScale(float scale) {
    // Scale 0 freezes the tween, its delay included, because the scale multiplies the time added
    // to elapsed_.
    timeScale_ = std::max(0.f, scale);
    return *this;
}
GTweener& GTweener::SetIgnoreEngineTimeScale(bool ignore) {
    ignoreEngineTimeScale_ = ignore;
    return *this;
}
GTweener& GTweener::SetSnapping(bool snap) {
    snapping_ = snap;
    return *this;
}
GTweener& GTweener::SetTarget(GObject* target, TweenPropType prop) {
    key_ = static_cast<const void*>(target);
    // A raw pointer that is written on later updates, so the object's tweens must be killed before
    // it is destroyed.
    object_ = target;
    prop_ = target ? prop : TweenPropType::None;
    return *this;
}
GTweener& GTweener::SetTarget(const void* key) {
    key_ = key;
    object_ = nullptr;
    prop_ = TweenPropType::None;
    return *this;
}
GTweener& GTweener::SetUserData(std::any data) {
    userData_ = std::move(data);
    return *this;
}
GTweener& GTweener::SetPaused(bool paused) {
    paused_ = paused;
    return *this;
}
GTweener& GTweener::OnStart(std::function<void(GTweener&)> fn) {
    onStart_ = std::move(fn);
    return *this;
}
GTweener& GTweener::OnUpdate(std::function<void(GTweener&)> fn) {
    onUpdate_ = std::move(fn);
    return *this;
}
GTweener& GTweener::OnComplete(std::function<void()> fn) {
    // Wrapping an empty function would make onComplete_ look set, and calling it would throw
    // std::bad_function_call.
    if (!fn) {
        onComplete_ = nullptr;
        return *this;
    }
    onComplete_ = [f = std::move(fn)](GTweener&) { f(); };
    return *this;
}
GTweener& GTweener::OnComplete(std::function<void(GTweener&)> fn) {
    onComplete_ = std::move(fn);
    return *this;
}

void GTweener::Apply(float fraction) {
    const TweenValue before = value_;
    if (kind_ == Kind::Shake) {
        // The range shrinks linearly, whatever the ease: with amplitude 10 and fraction 0.25 the
        // offsets stay within 7.5.
        const float amp = end_.w * (1 - fraction);
        if (fraction >= 1) {
            value_.x = start_.x, value_.y = start_.y;
        } else {
            value_.x = start_.x + Noise(shakeSeed_) * amp;
            value_.y = start_.y + Noise(shakeSeed_) * amp;
        }
    } else if (kind_ == Kind::Value) {
        const float e = Ease(ease_, fraction);
        for (int i = 0; i < dims_; ++i) {
            float v = Lerp(start_[i], end_[i], e);
            if (snapping_) v = std::round(v);
            value_[i] = v;
        }
        value_.d = start_.d + (end_.d - start_.d) * e;
        if (snapping_) value_.d = std::round(value_.d);
    }
    // The step since the last Apply, which a position shake adds to its object.
    for (int i = 0; i < 4; ++i) delta_[i] = value_[i] - before[i];
    delta_.d = value_.d - before.d;
    normalized_ = fraction;
}

void GTweener::ApplyToTarget() {
    GObject* o = object_;
    if (!o || prop_ == TweenPropType::None) return;
    const TweenValue& v = value_;
    switch (prop_) {
        case TweenPropType::X:
            o->SetX(v.x);
            break;
        case TweenPropType::Y:
            // Single-value tweens keep their number in x, whichever property they drive.
            o->SetY(v.x);
            break;
        case TweenPropType::Position:
            // A shake adds steps instead of setting a position, so moves made by other code are
            // kept. Values 100, 103, 98, 100 give steps 3, -5 and 2, which cancel out.
            if (kind_ == Kind::Shake)
                o->SetXY(o->x() + delta_.x, o->y() + delta_.y);
            else
                o->SetXY(v.x, v.y);
            break;
        case TweenPropType::Width:
            o->SetWidth(v.x);
            break;
        case TweenPropType::Height:
            o->SetHeight(v.x);
            break;
        case TweenPropType::Size:
            o->SetSize(v.x, v.y);
            break;
        case TweenPropType::ScaleX:
            o->SetScale(v.x, o->scaleY());
            break;
        case TweenPropType::ScaleY:
            o->SetScale(o->scaleX(), v.x);
            break;
        case TweenPropType::Scale:
            o->SetScale(v.x, v.y);
            break;
        case TweenPropType::Rotation:
            o->SetRotation(v.x);
            break;
        case TweenPropType::Alpha:
            o->SetAlpha(v.x);
            break;
        case TweenPropType::Progress:
            if (GProgressBar* bar = o->asProgress()) bar->UpdateDisplay(v.d);
            break;
        case TweenPropType::None:
            break;
    }
}

void GTweener::Finish() {
    // A yoyo with an even number of runs ends where it began.
    const bool backAtStart = yoyo_ && repeat_ > 0 && repeat_ % 2 == 1;
    Apply(backAtStart ? 0.f : 1.f);
    // Apply stored 0 if the yoyo ended at its start; a finished tween reports 1.
    normalized_ = 1;
    state_ = State::Done;
    ApplyToTarget();
    if (onUpdate_) onUpdate_(*this);
    // Set before onComplete_ runs, so inside the callback IsTweening no longer finds this tween
    // and killing it again does nothing.
    killed_ = true;
    if (onComplete_) {
        // Moved out first, so the callback runs once and its captures are released when this block
        // ends.
        auto fn = std::move(onComplete_);
        onComplete_ = nullptr;
        fn(*this);
    }
}

void GTweener::Update(double dt, double unscaledDt) {
    if (paused_ || killed_) return;
    elapsed_ += static_cast<float>((ignoreEngineTimeScale_ ? unscaledDt : dt) * timeScale_);
    if (state_ == State::Waiting) {
        if (elapsed_ < delay_) return;
        state_ = State::Running;
        if (onStart_) onStart_(*this);
        if (killed_) return;
    }
    // Time left over from the delay counts towards the first run: delay 0.5 and elapsed 0.6 give t
    // = 0.1.
    const float t = elapsed_ - delay_;
    // With duration 0.5 and repeat_ 2 the end comes at t = 1.5. A zero duration finishes even when
    // repeating for ever, which also keeps zero out of the divisions below.
    if (kind_ == Kind::Delay || duration_ <= 0 || (repeat_ >= 0 && t >= duration_ * (repeat_ + 1))) {
        Finish();
        return;
    }
    // For duration 0.5 and t = 0.7, cycle is 1 and fraction 0.4; a yoyo plays that run backwards,
    // at 0.6.
    const int cycle = static_cast<int>(t / duration_);
    float fraction = (t - cycle * duration_) / duration_;
    if (yoyo_ && cycle % 2 == 1) fraction = 1 - fraction;
    Apply(fraction);
    ApplyToTarget();
    if (onUpdate_) onUpdate_(*this);
}

void GTweener::Kill(bool complete) {
    if (killed_) return;
    if (complete) {
        // Completing a tween that is still in its delay calls onStart_ first, so the callbacks
        // keep their order. onStart_ may itself kill the tween, hence the check before Finish.
        if (state_ == State::Waiting) {
            state_ = State::Running;
            if (onStart_) onStart_(*this);
        }
        if (!killed_) Finish();
    }
    killed_ = true;
}

GTweener& GTween::Make() {
    std::unique_ptr<GTweener> t;
    if (!g_pool.empty()) {
        t = std::move(g_pool.back());
        g_pool.pop_back();
        t->Reset();
    } else {
        t = std::make_unique<GTweener>();
    }
    g_active.push_back(std::move(t));
    return *g_active.back();
}

GTweener& GTween::To(float start, float end, float duration) {
    GTweener& t = Make();
    t.dims_ = 1;
    // value_ begins at the start, so value() is right during the delay and the first delta is
    // measured from there. d mirrors x for Progress targets.
    t.start_.x = t.value_.x = start;
    t.end_.x = end;
    t.start_.d = t.value_.d = start;
    t.end_.d = end;
    t.duration_ = std::max(0.f, duration);
    return t;
}

GTweener& GTween::To(Vec2 start, Vec2 end, float duration) {
    GTweener& t = Make();
    t.dims_ = 2;
    t.start_.SetVec2(start);
    t.value_.SetVec2(start);
    t.end_.SetVec2(end);
    t.duration_ = std::max(0.f, duration);
    return t;
}

GTweener& GTween::ToColor(Color start, Color end, float duration) {
    GTweener& t = Make();
    t.dims_ = 4;
    t.start_.SetColor(start);
    t.value_.SetColor(start);
    t.end_.SetColor(end);
    t.duration_ = std::max(0.f, duration);
    return t;
}

GTweener& GTween::ToDouble(double start, double end, float duration) {
    GTweener& t = Make();
    t.dims_ = 1;
    // d keeps whole numbers that a float cannot, such as 16777217; x carries a rounded copy.
    t.start_.d = t.value_.d = start;
    t.end_.d = end;
    t.start_.x = t.value_.x = static_cast<float>(start);
    t.end_.x = static_cast<float>(end);
    t.duration_ = std::max(0.f, duration);
    return t;
}

GTweener& GTween::DelayedCall(float delay) {
    GTweener& t = Make();
    // Finishes at the first update that reaches the delay, so a delay of 0 still waits for a Tick.
    t.kind_ = GTweener::Kind::Delay;
    t.delay_ = std::max(0.f, delay);
    return t;
}

GTweener& GTween::Shake(Vec2 start, float amplitude, float duration) {
    GTweener& t = Make();
    t.kind_ = GTweener::Kind::Shake;
    t.dims_ = 2;
    t.start_.SetVec2(start);
    t.value_.SetVec2(start);
    t.end_.SetVec2(start);
    // A shake moves x and y, which leaves w free to carry the amplitude to Apply.
    t.end_.w = amplitude;
    t.duration_ = std::max(0.f, duration);
    t.ease_ = EaseType::Linear;
    return t;
}

bool GTween::IsTweening(const void* target, TweenPropType prop) {
    return GetTween(target, prop) != nullptr;
}

GTweener* GTween::GetTween(const void* target, TweenPropType prop) {
    // Tweens without a target have a null key, and a null search would match them.
    if (!target) return nullptr;
    for (const auto& t : g_active)
        if (!t->killed_ && t->key_ == target && (prop == TweenPropType::None || t->prop_ == prop))
            return t.get();
    return nullptr;
}

void GTween::Kill(const void* target, bool complete) {
    Kill(target, TweenPropType::None, complete);
}

void GTween::Kill(const void* target, TweenPropType prop, bool complete) {
    if (!target) return;
    // Completion callbacks may add tweens or empty the list through KillAll. The fixed count
    // spares new tweens for the same target, and the size check covers a shorter list.
    const size_t n = g_active.size();
    for (size_t i = 0; i < n && i < g_active.size(); ++i) {
        GTweener* t = g_active[i].get();
        if (!t->killed_ && t->key_ == target && (prop == TweenPropType::None || t->prop_ == prop))
            t->Kill(complete);
    }
}

void GTween::KillAll() {
    for (const auto& t : g_active) t->killed_ = true;
    // In a tick the tweens stay in place, since Tick is still walking the list and one of them may
    // be running the callback that led here.
    if (!g_ticking) {
        for (auto& t : g_active) g_pool.push_back(std::move(t));
        g_active.clear();
    }
}

void GTween::Tick(double dt, double unscaledDt) {
    if (g_active.empty()) return;
    // A Tick called from a callback advances the tweens but leaves the sweep to the outer one,
    // whose walk still relies on the slots.
    const bool outer = !g_ticking;
    g_ticking = true;
    const size_t n = g_active.size();  // tweens made during the walk start with the next tick
    for (size_t i = 0; i < n && i < g_active.size(); ++i) g_active[i]->Update(dt, unscaledDt);
    if (!outer) return;
    g_ticking = false;
    size_t keep = 0;
    for (size_t i = 0; i < g_active.size(); ++i) {
        // Compacts in place and keeps the order: with A, B, C and B killed, C moves to slot 1 and
        // the resize drops the emptied last slot.
        if (g_active[i]->killed_) {
            g_pool.push_back(std::move(g_active[i]));
        } else {
            if (keep != i) g_active[keep] = std::move(g_active[i]);
            ++keep;
        }
    }
    g_active.resize(keep);
}

size_t GTween::runningCount() {
    // Includes tweens that are waiting or paused; killed ones can still be listed until the sweep.
    return static_cast<size_t>(
        std::count_if(g_active.begin(), g_active.end(), [](const auto& t) { return !t->killed_; }));
}

}  // namespace pebblix::toolkit
