/*
 * Samples a curve with one control point, a quadratic Bezier, into a list of points for something
 * to move along.
 */
#include "ui/BezierUtils.h"

#include <string>

#include "engine/log.h"

namespace pebblix {

std::vector<engine::Vec2> BezierUtils::GetBeizerList(engine::Vec2 startPoint, engine::Vec2 controlPoint,
                                                     engine::Vec2 endPoint, int segmentNum) {
    if (segmentNum < 1) {
        engine::Log::Warn("BezierUtils: " + std::to_string(segmentNum) + " segments; using one");
        segmentNum = 1;
    }
    std::vector<engine::Vec2> points;
    points.reserve(static_cast<size_t>(segmentNum));
    for (int k = 1; k <= segmentNum; ++k) {
        // Counting from 1 leaves out the start point and ends exactly on the end point: 4 segments
        // give t = 0.25, 0.5, 0.75 and 1.
        const float t = static_cast<float>(k) / static_cast<float>(segmentNum);
        points.push_back(CalculateCubicBezierPoint(t, startPoint, controlPoint, endPoint));
    }
    return points;
}

engine::Vec2 BezierUtils::CalculateCubicBezierPoint(float t, engine::Vec2 p0, engine::Vec2 p1,
                                                    engine::Vec2 p2) {
    const float u = 1 - t;
    // The weights add up to 1; at t = 0.5 they are 0.25, 0.5 and 0.25.
    return p0 * (u * u) + p1 * (2 * t * u) + p2 * (t * t);
}

}  // namespace pebblix
