#pragma once
#include <functional>
#include <vector>

#include "engine/types.h"

namespace pebblix {

namespace toolkit {
class GObject;
}

// Flights of a UI object along a list of points.
class UIBeizer {
  public:
    // Moves `go` (in its parent's coordinates) in straight, linear steps of `sp` seconds each: first
    // to points[index], then on through the rest, then calls `cb`. A flight over n points from index 0
    // lasts n × sp seconds. A missing object or a bad index is logged and the flight does not start;
    // disposing `go` ends the flight without the callback.
    static void FlySigle(toolkit::GObject* go, const std::vector<engine::Vec2>& points, int index,
                         std::function<void()> cb, float sp = 0.02f);
};

}  // namespace pebblix
