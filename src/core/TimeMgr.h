#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene.h"

namespace pebblix::Vex::Time {

enum class TimeState : uint8_t { InterTimer = 1, Index = 16, Float = 32, Share = 64 };

using CallBackIntFloat = std::function<void(int, float)>;

class TimeEvent;

class TimeEventBase {
  public:
    virtual ~TimeEventBase() = default;
    virtual TimeEvent* AsEvent() { return nullptr; }

    TimeState Type = TimeState::InterTimer;
    CallBackIntFloat Back;                // may be empty
    std::shared_ptr<TimeEventBase> Next;  // the next event of the same kind
};

class TimeEvent : public TimeEventBase {
  public:
    // LastTime starts at the manager's current time.
    TimeEvent(CallBackIntFloat callback, TimeState type, int inter = 0, int loop = -1, int mid = 0);
    TimeEvent* AsEvent() override { return this; }

    // Stops an interval timer: it is unlinked at its next due time without firing. Safe to call
    // again, or after the timer has gone.
    void Destroy() {
        loop = 0;
        curLoop = 0;
    }

    double LastTime = 0;  // ms of game time; double so that long sessions keep millisecond steps
    int Interval = 0;
    int oldInterval = 0;
    int loop = -1;  // firings of an interval timer; -1 = until destroyed
    int curLoop = 0;
    int SumIndex = 0;  // Index head: 16 ms steps handed out so far
};

// The game clock. Each frame it reads the game time and calls its callbacks, one chain per kind:
// interval timers, the 16 ms step clock (Index), raw frame time (Float) and a smoothed frame time
// that pays back hitches in 80 ms pieces (Share).
class TimeMgr : public engine::Component {
  public:
    static constexpr int Interval = 16;  // ms per Index step
    static constexpr int Number = 5;     // Share pays back at most Number * Interval ms a frame

    TimeMgr() = default;
    ~TimeMgr() override;
    TimeMgr(const TimeMgr&) = delete;
    TimeMgr& operator=(const TimeMgr&) = delete;

    static TimeMgr* Instance;
    static int MsTime;  // game time in whole ms

    // Becomes the instance and creates the interval chain. Tests call it on a free-standing manager.
    void Awake() override;
    void Update() override;
    // One frame at `gameTimeSeconds` of game time.
    void Tick(double gameTimeSeconds);

    void AddEvent(TimeState inter, CallBackIntFloat callback);
    // A timer firing every `interTime` ms, `loop` times (-1: until destroyed). Without a manager
    // the timer is returned unlinked and never fires.
    static std::shared_ptr<TimeEvent> AddInterEvent(CallBackIntFloat callback, int interTime, int loop = -1);

    // Takes the wall clock now; later timestamps follow game time from here.
    void SetTimesTamp();
    int sTimestamp() const;

    double currentTime = 0;  // game time, ms
    double msTimestamp = 0;  // Unix ms derived from game time

  private:
    void Append(std::shared_ptr<TimeEvent> ev);
    void RunInterval(TimeEvent& head, size_t chain);
    void RunIndex(TimeEvent& head);
    void RunFloat(TimeEvent& head);
    void RunShare(TimeEvent& head);
    void CallChain(TimeEventBase& head, int t1, float t2);
    void Clear();

    std::vector<std::shared_ptr<TimeEventBase>> mgr_;  // chain heads in order of first registration
    std::vector<TimeEventBase*> tails_;                // last event of each chain, so adding is O(1)
    double ms = 0;
    double startTime = 0;
};

}  // namespace pebblix::Vex::Time
