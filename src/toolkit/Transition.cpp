/*
 * Plays a list of timed items against a clock of its own. Play sets the clock to minus the delay
 * and registers with the Ticker; a Tick moves the clock and calls Advance, which starts the items
 * whose time has come, updates the running ones and, when a run is over, begins the next or
 * completes. Nested transitions run on their own Ticker entry and report back through a callback.
 * Since hooks and callbacks can stop or replay this object in mid-pass, Play and Stop change
 * playId_, and code further up the stack compares it before going on.
 */
#include "toolkit/Transition.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/log.h"
#include "toolkit/GComponent.h"
#include "toolkit/UIConfig.h"

namespace pebblix::toolkit {

namespace {
// Types whose value runs from "from" to "to"; the others act once or have their own handling in
// StartItem and UpdateItem. A new value type also needs its cases in ReadValue and ApplyValue.
bool Tweened(TransitionItemType t) {
    switch (t) {
        case TransitionItemType::XY:
        case TransitionItemType::Size:
        case TransitionItemType::Scale:
        case TransitionItemType::Alpha:
        case TransitionItemType::Rotation:
        case TransitionItemType::Color:
        case TransitionItemType::Pivot:
            return true;
        default:
            return false;
    }
}

// Sixteen bits of the stepped seed are scaled to -1..1: 0 gives -1, and 65535 gives 65535 /
// 32767.5 - 1 = 1.
float Noise(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>((seed >> 8) & 0xffff) / 32767.5f - 1.f;
}

// Should an ease take the interpolated value past its ends, 262.4 becomes 255 and -3 becomes 0
// instead of wrapping round in the byte.
uint8_t Channel(float v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0l, 255l));
}
}  // namespace

Transition::Transition(GComponent* owner, std::string name) : owner_(owner), name_(std::move(name)) {}

Transition::~Transition() {
    Ticker::Remove(this);
}

TransitionItem& Transition::AddItem(TransitionItem item) {
    items_.push_back(std::move(item));
    return items_.back();
}

// The target is cached weakly, so a child that was destroyed or disposed is looked up again by its
// path, and one added after loading is found the first time it is needed.
GObject* Transition::Resolve(TransitionItem& it) {
    if (auto p = it.resolved.lock(); p && !p->isDisposed()) return p.get();
    GObject* o = it.target.empty() ? static_cast<GObject*>(owner_) : owner_->GetChildByPath(it.target);
    if (o) it.resolved = o->weak_from_this();
    return o;
}

// An endlessly repeated nested transition counts as one run here, so the total stays finite: start
// 1, nested length 0.5 and times 3 give 2.5, times -1 gives 1.5.
float Transition::ItemEnd(const TransitionItem& it) const {
    if (it.type == TransitionItemType::Transition) {
        const GObject* o = it.target.empty() ? owner_ : owner_->GetChildByPath(it.target);
        const GComponent* c = o ? const_cast<GObject*>(o)->asCom() : nullptr;
        const Transition* nested = c ? c->GetTransition(it.transition) : nullptr;
        if (!nested || nested == this) return it.time;
        return it.time + nested->totalDuration() * static_cast<float>(std::max(1, it.times));
    }
    return it.time + it.duration;
}

float Transition::totalDuration() const {
    float total = 0;
    for (const TransitionItem& it : items_) total = std::max(total, ItemEnd(it));
    return total;
}

void Transition::SetAutoPlay(bool on, int times, float delay) {
    autoPlay_ = on;
    autoPlayTimes_ = times;
    autoPlayDelay_ = delay;
}

void Transition::SetHook(const std::string& label, std::function<void()> fn) {
    for (auto& h : hooks_)
        if (h.first == label) {
            h.second = std::move(fn);
            return;
        }
    hooks_.emplace_back(label, std::move(fn));
}

void Transition::OnOwnerStage(bool onStage) {
    if (!autoPlay_) return;
    if (onStage)
        Play({}, autoPlayTimes_, autoPlayDelay_);
    else
        Stop(false, false);
}

std::array<float, 4> Transition::ReadValue(const TransitionItem& it, GObject& o) const {
    switch (it.type) {
        case TransitionItemType::XY:
            return {o.x(), o.y(), 0, 0};
        case TransitionItemType::Size:
            return {o.width(), o.height(), 0, 0};
        case TransitionItemType::Scale:
            return {o.scaleX(), o.scaleY(), 0, 0};
        case TransitionItemType::Alpha:
            return {o.alpha(), 0, 0, 0};
        case TransitionItemType::Rotation:
            return {o.rotation(), 0, 0, 0};
        case TransitionItemType::Pivot:
            return {o.pivotX(), o.pivotY(), 0, 0};
        case TransitionItemType::Color: {
            const Color c = o.color();
            return {float(c.r), float(c.g), float(c.b), float(c.a)};
        }
        default:
            return {};
    }
}

void Transition::ApplyValue(TransitionItem& it, GObject& o, const std::array<float, 4>& v) {
    // The timeline drives these values; gears must not take them as the page's own.
    const bool locked = o.gearLocked_;
    o.gearLocked_ = true;
    switch (it.type) {
        case TransitionItemType::XY:
            o.SetXY(v[0], v[1]);
            break;
        case TransitionItemType::Size:
            o.SetSize(v[0], v[1]);
            break;
        case TransitionItemType::Scale:
            o.SetScale(v[0], v[1]);
            break;
        case TransitionItemType::Alpha:
            o.SetAlpha(v[0]);
            break;
        case TransitionItemType::Rotation:
            o.SetRotation(v[0]);
            break;
        case TransitionItemType::Pivot:
            o.SetPivot(v[0], v[1], o.pivotAsAnchor());
            break;
        case TransitionItemType::Color:
            o.SetColor({Channel(v[0]), Channel(v[1]), Channel(v[2]), Channel(v[3])});
            break;
        default:
            break;
    }
    o.gearLocked_ = locked;
}

void Transition::Play(std::function<void()> onComplete, int times, float delay) {
    if (playing_) Stop(true, true);
    if (!owner_) return;
    onComplete_ = std::move(onComplete);
    // 0 is taken as one run; a negative count is not decremented in Advance and so repeats until
    // Stop.
    timesLeft_ = times == 0 ? 1 : times;
    // The delay is time below zero on the same clock, so timeScale_ stretches it too: a delay of 1
    // at scale 2 lasts half a second.
    elapsed_ = -std::max(0.f, delay);
    playing_ = true;
    runStarted_ = false;
    ++playId_;
    Ticker::Add(this);
    if (elapsed_ >= 0) {
        // The start state shows at once, not one frame late.
        StartRun();
        Advance();
    }
}

void Transition::StartRun() {
    runStarted_ = true;
    for (TransitionItem& it : items_) {
        it.started = it.done = false;
        it.shakeOffset = {};
    }
    // Each property's first keyframe puts its start value in place at once, so a delayed entrance does
    // not show its end state first.
    std::map<std::pair<std::string, int>, const TransitionItem*> first;
    for (const TransitionItem& it : items_) {
        if (!Tweened(it.type)) continue;
        auto key = std::make_pair(it.target, static_cast<int>(it.type));
        auto f = first.find(key);
        if (f == first.end() || it.time < f->second->time) first[key] = &it;
    }
    for (auto& [key, cit] : first) {
        TransitionItem& it = const_cast<TransitionItem&>(*cit);
        // An item at time 0 is started by the Advance that follows and sets its own value. An
        // alpha item at 0.5 with a "from" of 0 puts alpha to 0 now, not half a second later.
        if (it.time <= 0 || !it.from) continue;
        if (GObject* o = Resolve(it)) ApplyValue(it, *o, *it.from);
    }
}

void Transition::StartItem(TransitionItem& it) {
    it.started = true;
    if (!it.label.empty())
        for (auto& [label, fn] : hooks_)
            if (label == it.label && fn) {
                // The copy keeps the function alive while it runs, even if it replaces itself
                // through SetHook.
                auto call = fn;
                call();
            }
    if (it.type == TransitionItemType::Sound) {
        PlaySound(it.sound, it.volume);
        it.done = true;
        return;
    }
    GObject* o = Resolve(it);
    if (!o) {
        if (!it.warned) {
            it.warned = true;
            engine::Log::Warn("UI: transition \"" + name_ + "\" of \"" + owner_->name() + "\": no child \"" +
                              it.target + "\"");
        }
        it.done = true;
        return;
    }
    switch (it.type) {
        case TransitionItemType::Visible: {
            const bool locked = o->gearLocked_;
            o->gearLocked_ = true;
            o->SetVisible(it.visible);
            o->gearLocked_ = locked;
            it.done = true;
            return;
        }
        case TransitionItemType::Transition: {
            GComponent* c = o->asCom();
            Transition* nested = c ? c->GetTransition(it.transition) : nullptr;
            if (!nested || nested == this) {
                if (!it.warned) {
                    it.warned = true;
                    engine::Log::Warn("UI: transition \"" + name_ + "\": \"" + it.target +
                                      "\" has no transition \"" + it.transition + "\"");
                }
                it.done = true;
                return;
            }
            // The item is remembered by index because AddItem can move the vector's storage, and
            // the play by its id, so that a nested run ending after this play was stopped or
            // restarted does not mark an item of the new one.
            const size_t index = static_cast<size_t>(&it - items_.data());
            const uint32_t id = playId_;
            nested->Play(
                [this, index, id] {
                    if (id == playId_ && index < items_.size()) items_[index].done = true;
                },
                it.times);
            return;
        }
        case TransitionItemType::Shake:
            return;
        default:
            break;
    }
    // Read at the item's own start, not at Play, so an item without "from" continues from where an
    // earlier item left the target.
    it.startValue = it.from ? *it.from : ReadValue(it, *o);
    if (it.duration <= 0) {
        ApplyValue(it, *o, it.to);
        it.done = true;
    }
}

void Transition::UpdateItem(TransitionItem& it) {
    if (it.type == TransitionItemType::Transition) return;  // its completion marks it done
    GObject* o = Resolve(it);
    if (!o) {
        it.done = true;
        return;
    }
    const float frac =
        it.duration > 0 ? std::clamp(static_cast<float>(elapsed_ - it.time) / it.duration, 0.f, 1.f) : 1.f;
    if (it.type == TransitionItemType::Shake) {
        Vec2 next;
        if (frac < 1) {
            // The swing shrinks evenly to nothing: amplitude 3 gives up to 3 at the start and up
            // to 1.5 halfway.
            const float amp = it.amplitude * (1 - frac);
            next = {Noise(shakeSeed_) * amp, Noise(shakeSeed_) * amp};
        }
        // The last offset is taken out before the new one goes in, so offsets do not pile up; the
        // final step adds a zero offset.
        o->SetXY(o->x() - it.shakeOffset.x + next.x, o->y() - it.shakeOffset.y + next.y);
        it.shakeOffset = next;
        if (frac >= 1) it.done = true;
        return;
    }
    const float e = Ease(it.ease, frac);
    std::array<float, 4> v;
    for (int i = 0; i < 4; ++i) v[i] = Lerp(it.startValue[i], it.to[i], e);
    ApplyValue(it, *o, v);
    if (frac >= 1) it.done = true;
}

void Transition::EndItem(TransitionItem& it) {
    if (it.done) return;
    it.done = true;
    if (it.type == TransitionItemType::Sound) return;
    GObject* o = Resolve(it);
    if (!o) return;
    switch (it.type) {
        case TransitionItemType::Visible:
            o->SetVisible(it.visible);
            break;
        case TransitionItemType::Shake:
            o->SetXY(o->x() - it.shakeOffset.x, o->y() - it.shakeOffset.y);
            it.shakeOffset = {};
            break;
        case TransitionItemType::Transition:
            if (GComponent* c = o->asCom())
                if (Transition* nested = c->GetTransition(it.transition); nested && nested != this)
                    nested->Stop(true, false);
            break;
        default:
            ApplyValue(it, *o, it.to);
            break;
    }
}

void Transition::Advance() {
    // A callback below may dispose the component, and this transition with it.
    auto keep = owner_->weak_from_this().lock();
    const uint32_t id = playId_;
    // One long tick can hold several runs: with a total of 0.5 and 1.2 elapsed, two runs finish
    // and the third starts 0.2 in. The bound stops very short timelines from holding up the frame;
    // the time left waits for the next tick.
    for (int guard = 0; guard < 1000; ++guard) {
        bool allDone = true;
        for (size_t i = 0; i < items_.size(); ++i) {
            TransitionItem& it = items_[i];
            if (it.done) continue;
            if (!it.started) {
                if (elapsed_ + 1e-6 < it.time) {
                    allDone = false;
                    continue;
                }
                StartItem(it);
                // StartItem may have run a hook that stopped or replayed this transition; going on
                // would work on the items of another play.
                if (id != playId_ || !playing_) return;
            }
            if (!it.done) UpdateItem(it);
            if (!it.done) allDone = false;
        }
        const float total = totalDuration();
        // An item whose target is missing is done at once, yet the run still lasts its full
        // length, so a loop keeps its pace.
        if (!allDone || elapsed_ + 1e-6 < total) return;
        if (timesLeft_ > 0) --timesLeft_;
        if (timesLeft_ == 0) {
            Complete();
            return;
        }
        // Another run, carrying the time left over; an empty timeline runs once a tick.
        elapsed_ = total > 0 ? std::max(0.0, elapsed_ - total) : 0;
        StartRun();
        if (total <= 0) return;
    }
}

void Transition::Tick(double dt, double unscaledDt) {
    if (!playing_ || paused_) return;
    elapsed_ += (ignoreEngineTimeScale_ ? unscaledDt : dt) * timeScale_;
    if (elapsed_ < 0) return;
    if (!runStarted_) StartRun();
    Advance();
}

void Transition::Complete() {
    // State is cleared and the callback moved out before the call, so the callback may call Play
    // on this transition and have its own completion kept.
    playing_ = false;
    Ticker::Remove(this);
    auto cb = std::move(onComplete_);
    onComplete_ = nullptr;
    if (cb) cb();
}

void Transition::Stop(bool setToComplete, bool processCallback) {
    if (!playing_) return;
    playing_ = false;
    ++playId_;
    Ticker::Remove(this);
    auto keep = owner_->weak_from_this().lock();
    for (TransitionItem& it : items_) {
        if (it.done) continue;
        if (setToComplete) {
            // A nested transition that never began is left alone and a sound not yet due stays
            // silent; the other unfinished items take their end state even if they had not
            // started.
            if (it.started || it.type != TransitionItemType::Transition) EndItem(it);
        } else if (it.started && it.type == TransitionItemType::Shake) {
            EndItem(it);  // never leave an object shaken off its place
        } else if (it.started && it.type == TransitionItemType::Transition) {
            if (GObject* o = Resolve(it))
                if (GComponent* c = o->asCom())
                    if (Transition* nested = c->GetTransition(it.transition); nested && nested != this)
                        nested->Stop(false, false);
        }
    }
    auto cb = std::move(onComplete_);
    onComplete_ = nullptr;
    if (processCallback && cb) cb();
}

}  // namespace pebblix::toolkit
