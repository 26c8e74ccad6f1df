#pragma once
#include <vector>

#include "engine/types.h"

namespace pebblix {

// Quadratic Bézier curves in the UI plane (flight paths lie in it, so points are 2D).
class BezierUtils {
  public:
    // `segmentNum` points: point k (k = 1 … segmentNum) is the curve at t = k ÷ segmentNum, so the start
    // is left out and the end is the last point. Fewer than one segment is logged and taken as one.
    static std::vector<engine::Vec2> GetBeizerList(engine::Vec2 startPoint, engine::Vec2 controlPoint,
                                                   engine::Vec2 endPoint, int segmentNum);
    // (1 − t)² p0 + 2t(1 − t) p1 + t² p2.
    static engine::Vec2 CalculateCubicBezierPoint(float t, engine::Vec2 p0, engine::Vec2 p1, engine::Vec2 p2);
};

}  // namespace pebblix
