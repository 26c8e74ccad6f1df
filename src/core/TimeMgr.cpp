#include "core/TimeMgr.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "engine/app.h"
#include "engine/log.h"

namespace pebblix::Vex::Time {

TimeMgr* TimeMgr::Instance = nullptr;
int TimeMgr::MsTime = 0;

namespace {
// Lag (in 16 ms steps) from which Share stops paying back and jumps to now: a suspended app.
constexpr int kShareDropSteps = 301;
// Lag from which Share pays back in pieces instead of passing it whole.
constexpr int kSharePieceSteps = TimeMgr::Number + 1;

// Wraps like a 32-bit clock instead of overflowing after 24 days.
int WrapToInt(double v) {
    return static_cast<int>(static_cast<int64_t>(v));
}
}  // namespace

TimeEvent::TimeEvent(CallBackIntFloat callback, TimeState type, int inter, int loop_, int mid)
    : Interval(inter), oldInterval(inter), loop(loop_), SumIndex(mid) {
    Back = std::move(callback);
    Type = type;
    LastTime = TimeMgr::Instance ? TimeMgr::Instance->currentTime : 0;
}

TimeMgr::~TimeMgr() {
    Clear();
    if (Instance == this) Instance = nullptr;
}

// Unlinks the chains one event at a time: a long chain freed by its head would recurse once per event.
void TimeMgr::Clear() {
    for (auto& head : mgr_) {
        std::shared_ptr<TimeEventBase> cur = std::move(head);
        while (cur) cur = std::move(cur->Next);
    }
    mgr_.clear();
    tails_.clear();
}

void TimeMgr::Awake() {
    Instance = this;
    Clear();
    if (engine::App::HasCurrent()) {
        engine::App& app = engine::App::Current();
        app.time().SetTargetFrameRate(60);
        // Created mid-run, the first frame must not see the whole run so far as elapsed time.
        currentTime = app.time().time() * 1000.0;
        MsTime = WrapToInt(currentTime);
    }
    SetTimesTamp();
    msTimestamp = ms;
    AddInterEvent(nullptr, 2147483647, 1);  // the interval chain's head; never fires
}

void TimeMgr::Update() {
    if (engine::App::HasCurrent()) Tick(engine::App::Current().time().time());
}

void TimeMgr::SetTimesTamp() {
    double now;
    if (engine::App::HasCurrent()) {
        now = engine::App::Current().clock().NowUnixMs();
    } else {
        using namespace std::chrono;
        now =
            static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
    }
    ms = std::round(now);
    startTime = currentTime;
}

int TimeMgr::sTimestamp() const {
    return WrapToInt(msTimestamp * 0.001);
}

void TimeMgr::Append(std::shared_ptr<TimeEvent> ev) {
    for (size_t i = 0; i < mgr_.size(); ++i) {
        if (mgr_[i]->Type != ev->Type) continue;
        TimeEventBase* tail = tails_[i];
        while (tail->Next) tail = tail->Next.get();
        tails_[i] = ev.get();
        tail->Next = std::move(ev);
        return;
    }
    tails_.push_back(ev.get());
    mgr_.push_back(std::move(ev));
}

void TimeMgr::AddEvent(TimeState inter, CallBackIntFloat callback) {
    auto ev = std::make_shared<TimeEvent>(std::move(callback), inter, 0, -1, 0);
    ev->LastTime = currentTime;
    Append(std::move(ev));
}

std::shared_ptr<TimeEvent> TimeMgr::AddInterEvent(CallBackIntFloat callback, int interTime, int loop) {
    auto ev = std::make_shared<TimeEvent>(std::move(callback), TimeState::InterTimer, interTime, loop, 0);
    if (!Instance) {
        engine::Log::Error("TimeMgr: interval timer added before the timer manager exists");
        return ev;
    }
    ev->LastTime = Instance->currentTime;
    Instance->Append(ev);
    return ev;
}

void TimeMgr::Tick(double gameTimeSeconds) {
    currentTime = gameTimeSeconds * 1000.0;
    MsTime = WrapToInt(currentTime);
    msTimestamp = ms + (currentTime - startTime);

    // Heads added by callbacks wait for the next frame.
    const size_t count = mgr_.size();
    for (size_t i = 0; i < count; ++i) {
        TimeEvent* head = mgr_[i]->AsEvent();
        if (!head) continue;
        switch (head->Type) {
            case TimeState::InterTimer:
                RunInterval(*head, i);
                break;
            case TimeState::Index:
                RunIndex(*head);
                break;
            case TimeState::Float:
                RunFloat(*head);
                break;
            case TimeState::Share:
                RunShare(*head);
                break;
        }
    }
}

// Links are re-read after every callback, so timers appended meanwhile are reached this frame.
void TimeMgr::RunInterval(TimeEvent& head, size_t chain) {
    TimeEventBase* prev = &head;
    while (TimeEventBase* cur = prev->Next.get()) {
        TimeEvent* ev = cur->AsEvent();
        if (!ev || currentTime - ev->LastTime < ev->Interval) {
            prev = cur;
            continue;
        }
        // One period per frame: a late timer catches up over the following frames.
        ev->LastTime += ev->Interval;
        if (!ev->Back) {
            prev = cur;
            continue;
        }
        if (ev->loop != -1) {
            const int taken = ev->curLoop++;
            if (taken >= ev->loop) {
                std::shared_ptr<TimeEventBase> gone = std::move(prev->Next);
                prev->Next = std::move(gone->Next);
                if (!prev->Next) tails_[chain] = prev;
                continue;  // `gone` dies here, unless its owner still holds it
            }
        }
        ev->Back(0, static_cast<float>(currentTime));
        prev = cur;
    }
}

void TimeMgr::RunIndex(TimeEvent& head) {
    const double elapsed = currentTime - head.LastTime;
    const int steps = static_cast<int>(std::floor(elapsed * 0.0625));
    head.SumIndex += steps;
    head.LastTime += static_cast<double>(steps) * Interval;  // the remainder carries over
    CallChain(head, steps * Interval, 0);
}

void TimeMgr::RunFloat(TimeEvent& head) {
    const double elapsed = currentTime - head.LastTime;
    head.LastTime = currentTime;
    CallChain(head, 0, static_cast<float>(elapsed));
}

void TimeMgr::RunShare(TimeEvent& head) {
    const double elapsed = currentTime - head.LastTime;
    const int steps = static_cast<int>(std::floor(elapsed * 0.0625));
    if (steps >= kShareDropSteps) {
        head.LastTime = currentTime;
        CallChain(head, 0, static_cast<float>(elapsed));
    } else if (steps >= kSharePieceSteps) {
        const int piece = Number * Interval;
        head.LastTime += piece;
        CallChain(head, 0, static_cast<float>(piece));
    } else {
        head.LastTime = currentTime;
        CallChain(head, 0, static_cast<float>(elapsed));
    }
}

void TimeMgr::CallChain(TimeEventBase& head, int t1, float t2) {
    for (TimeEventBase* ev = &head; ev; ev = ev->Next.get())
        if (ev->Back) ev->Back(t1, t2);
}

}  // namespace pebblix::Vex::Time
