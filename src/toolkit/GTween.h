#pragma once
#include <any>
#include <functional>
#include <memory>
#include <vector>

#include "toolkit/Ease.h"
#include "toolkit/Geometry.h"

namespace pebblix::toolkit {

class GObject;

// Which property of a GObject target a tween drives. None: the tween only reports values (OnUpdate).
enum class TweenPropType {
    None,
    X,
    Y,
    Position,
    Width,
    Height,
    Size,
    ScaleX,
    ScaleY,
    Scale,
    Rotation,
    Alpha,
    Progress
};

struct TweenValue {
    float x = 0, y = 0, z = 0, w = 0;
    double d = 0;

    Vec2 vec2() const { return {x, y}; }
    void SetVec2(Vec2 v) { x = v.x, y = v.y; }
    Color color() const;
    void SetColor(Color c);
    float& operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    float operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
};

// One running tween, made by GTween. The pointer stays valid until the tween completes or is killed
// and the next tick has passed; do not keep it longer.
class GTweener {
  public:
    GTweener& SetDelay(float seconds);
    GTweener& SetDuration(float seconds);
    GTweener& SetEase(EaseType ease);
    // `times` extra runs after the first (-1 = for ever); `yoyo` runs every other one backwards.
    GTweener& SetRepeat(int times, bool yoyo = false);
    GTweener& SetTimeScale(float scale);
    // Runs on real time even while the game is slowed down or paused by the engine's time scale.
    GTweener& SetIgnoreEngineTimeScale(bool ignore);
    // Rounds the values to whole numbers.
    GTweener& SetSnapping(bool snap);
    GTweener& SetTarget(GObject* target, TweenPropType prop = TweenPropType::None);
    // Any other object, for Kill / IsTweening by key.
    GTweener& SetTarget(const void* key);
    GTweener& SetUserData(std::any data);
    GTweener& SetPaused(bool paused);
    GTweener& OnStart(std::function<void(GTweener&)> fn);
    GTweener& OnUpdate(std::function<void(GTweener&)> fn);
    GTweener& OnComplete(std::function<void()> fn);
    GTweener& OnComplete(std::function<void(GTweener&)> fn);

    const TweenValue& value() const { return value_; }
    const TweenValue& startValue() const { return start_; }
    const TweenValue& endValue() const { return end_; }
    const TweenValue& deltaValue() const { return delta_; }
    float delay() const { return delay_; }
    float duration() const { return duration_; }
    float normalizedTime() const { return normalized_; }
    bool completed() const { return state_ == State::Done; }
    const void* target() const { return key_; }
    TweenPropType propType() const { return prop_; }
    const std::any& userData() const { return userData_; }
    bool paused() const { return paused_; }

    // Stops the tween; with `complete` it first jumps to the end value and calls OnComplete.
    void Kill(bool complete = false);

  private:
    friend class GTween;
    enum class State { Waiting, Running, Done };
    enum class Kind { Value, Shake, Delay };
    void Reset();
    void Update(double dt, double unscaledDt);
    void Apply(float t);
    void ApplyToTarget();
    void Finish();

    Kind kind_ = Kind::Value;
    int dims_ = 1;
    TweenValue start_, end_, value_, delta_;
    float delay_ = 0, duration_ = 0, elapsed_ = 0, normalized_ = 0, timeScale_ = 1;
    EaseType ease_ = EaseType::QuadOut;
    int repeat_ = 0;
    bool yoyo_ = false, ignoreEngineTimeScale_ = false, snapping_ = false, paused_ = false, killed_ = false;
    State state_ = State::Waiting;
    const void* key_ = nullptr;
    GObject* object_ = nullptr;
    TweenPropType prop_ = TweenPropType::None;
    std::any userData_;
    std::function<void(GTweener&)> onStart_, onUpdate_, onComplete_;
    uint32_t shakeSeed_ = 1;
};

// Tweens of values and of object properties. Linear, sine, quad, cubic, quart, expo, circ, back,
// bounce and elastic easings; the default is quadOut.
class GTween {
  public:
    static GTweener& To(float start, float end, float duration);
    static GTweener& To(Vec2 start, Vec2 end, float duration);
    static GTweener& ToVec2(Vec2 start, Vec2 end, float duration) { return To(start, end, duration); }
    static GTweener& ToColor(Color start, Color end, float duration);
    static GTweener& ToDouble(double start, double end, float duration);
    // OnComplete runs after `delay` seconds.
    static GTweener& DelayedCall(float delay);
    // Values around `start` that die down over `duration`; ends on `start`.
    static GTweener& Shake(Vec2 start, float amplitude, float duration);

    // GObject overloads, so a derived pointer finds the same key as the GObject it is.
    static bool IsTweening(const GObject* target, TweenPropType prop = TweenPropType::None) {
        return IsTweening(static_cast<const void*>(target), prop);
    }
    static void Kill(const GObject* target, bool complete = false) {
        Kill(static_cast<const void*>(target), complete);
    }
    static bool IsTweening(const void* target, TweenPropType prop = TweenPropType::None);
    static GTweener* GetTween(const void* target, TweenPropType prop = TweenPropType::None);
    static void Kill(const void* target, bool complete = false);
    static void Kill(const void* target, TweenPropType prop, bool complete);
    static void KillAll();

    // Advances every tween; the Ticker calls this first in each UI tick.
    static void Tick(double dt, double unscaledDt);
    static size_t runningCount();

  private:
    static GTweener& Make();
};

}  // namespace pebblix::toolkit
