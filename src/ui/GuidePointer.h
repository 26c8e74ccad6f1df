#pragma once
#include <memory>
#include <string>

#include "engine/types.h"
#include "toolkit/GObject.h"

namespace pebblix {

// The finger and ripple objects shared by Yindao and Finger. They live under the UI root; the weak
// references let a new run (a fresh UI tree) build its own.
struct GuidePointer {
    std::weak_ptr<toolkit::GObject> finger;
    std::weak_ptr<toolkit::GObject> ring;

    // The finger, built on first use (null when the package or the root is missing).
    toolkit::GObject* Finger(const char* pkg);
    toolkit::GObject* Ring(const char* pkg);
    // Both in front of every window.
    void BringToFront();
    // The ring's "show" at `xy`, unless it is playing.
    void PlayRing(const char* pkg, engine::Vec2 xy);
    void Park(engine::Vec2 where);
};

}  // namespace pebblix
