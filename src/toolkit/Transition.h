#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/Ease.h"
#include "toolkit/Geometry.h"
#include "toolkit/Ticker.h"

namespace pebblix::toolkit {

class GComponent;
class GObject;

enum class TransitionItemType {
    XY,
    Size,
    Scale,
    Alpha,
    Rotation,
    Color,
    Visible,
    Pivot,
    Sound,
    Shake,
    Transition
};

// One entry of a timeline. Values hold up to four numbers (x, y; a colour as r, g, b, a in 0..255).
struct TransitionItem {
    TransitionItemType type = TransitionItemType::XY;
    std::string target;  // child name or "a.b" path; "" = the component itself
    float time = 0;      // start, seconds from the beginning of the timeline
    float duration = 0;  // 0 = set at `time`
    EaseType ease = EaseType::QuadOut;
    std::optional<std::array<float, 4>> from;  // none = the target's value when the item starts
    std::array<float, 4> to{};
    bool visible = true;     // Visible
    std::string sound;       // Sound
    float volume = 1;        // Sound
    float amplitude = 3;     // Shake
    std::string transition;  // Transition: the target's transition to play
    int times = 1;           // Transition
    std::string label;       // SetHook runs a callback when this item starts

    // Playing state.
    bool started = false, done = false;
    std::array<float, 4> startValue{};
    std::weak_ptr<GObject> resolved;
    Vec2 shakeOffset;
    bool warned = false;
};

// A named timeline of a component: moves, sizes, fades, turns, recolours, shows and hides children,
// plays sounds, shakes and runs the transitions of child components.
class Transition final : public ITickable {
  public:
    Transition(GComponent* owner, std::string name);
    ~Transition() override;
    Transition(const Transition&) = delete;
    Transition& operator=(const Transition&) = delete;

    const std::string& name() const { return name_; }
    GComponent* owner() const { return owner_; }
    TransitionItem& AddItem(TransitionItem item);
    const std::vector<TransitionItem>& items() const { return items_; }

    // Plays `times` runs (-1 = until stopped) after `delay` seconds; `onComplete` runs once when the
    // last run ends. Playing again while playing first completes the current play (callback included).
    void Play(std::function<void()> onComplete = {}, int times = 1, float delay = 0);
    // Ends a play: `setToComplete` puts every item at its end value, `processCallback` runs the
    // completion callback.
    void Stop(bool setToComplete = true, bool processCallback = false);
    bool playing() const { return playing_; }
    void SetPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    bool ignoreEngineTimeScale() const { return ignoreEngineTimeScale_; }
    void SetIgnoreEngineTimeScale(bool v) { ignoreEngineTimeScale_ = v; }
    // Length of one run.
    float totalDuration() const;

    // Plays by itself whenever the component comes onto the stage (and stops when it leaves).
    void SetAutoPlay(bool on, int times = 1, float delay = 0);
    bool autoPlay() const { return autoPlay_; }
    void SetHook(const std::string& label, std::function<void()> fn);

    void OnOwnerStage(bool onStage);
    void Tick(double dt, double unscaledDt) override;

  private:
    void StartRun();
    void Advance();
    void StartItem(TransitionItem& it);
    void UpdateItem(TransitionItem& it);
    void EndItem(TransitionItem& it);
    GObject* Resolve(TransitionItem& it);
    void ApplyValue(TransitionItem& it, GObject& target, const std::array<float, 4>& v);
    std::array<float, 4> ReadValue(const TransitionItem& it, GObject& target) const;
    float ItemEnd(const TransitionItem& it) const;
    void Complete();

    GComponent* owner_;
    std::string name_;
    std::vector<TransitionItem> items_;
    std::vector<std::pair<std::string, std::function<void()>>> hooks_;
    std::function<void()> onComplete_;
    double elapsed_ = 0;
    float timeScale_ = 1;
    int timesLeft_ = 0;
    bool playing_ = false, paused_ = false, runStarted_ = false, ignoreEngineTimeScale_ = false;
    bool autoPlay_ = false;
    int autoPlayTimes_ = 1;
    float autoPlayDelay_ = 0;
    uint32_t playId_ = 0;
    uint32_t shakeSeed_ = 7;
};

}  // namespace pebblix::toolkit
