#include "ui/UIBeizer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/log.h"
#include "toolkit/GObject.h"
#include "toolkit/GTween.h"

namespace pebblix {

namespace {
// `path` holds the start and then the points; `v` counts steps done (fractions inside a step).
engine::Vec2 PointAt(const std::vector<engine::Vec2>& path, float v) {
    const int steps = static_cast<int>(path.size()) - 1;
    if (steps <= 0) return path.front();
    const int k = std::clamp(static_cast<int>(std::floor(v)), 0, steps - 1);
    const float f = std::clamp(v - static_cast<float>(k), 0.0f, 1.0f);
    const engine::Vec2 a = path[static_cast<size_t>(k)], b = path[static_cast<size_t>(k) + 1];
    return a + (b - a) * f;
}
}  // namespace

void UIBeizer::FlySigle(toolkit::GObject* go, const std::vector<engine::Vec2>& points, int index,
                        std::function<void()> cb, float sp) {
    if (!go || go->isDisposed()) {
        engine::Log::Error("UIBeizer.FlySigle: there is no object to fly");
        return;
    }
    if (index < 0 || index >= static_cast<int>(points.size())) {
        engine::Log::Error("UIBeizer.FlySigle: step " + std::to_string(index) + " of a path of " +
                           std::to_string(points.size()) + " points");
        return;
    }
    if (!(sp >= 0)) sp = 0;
    // One tween for the whole flight, so that no step loses the rest of the frame it ended in and the
    // flight lasts exactly its steps × sp.
    auto path = std::make_shared<std::vector<engine::Vec2>>();
    path->reserve(points.size() - static_cast<size_t>(index) + 1);
    path->push_back(go->xy());
    path->insert(path->end(), points.begin() + index, points.end());
    const int steps = static_cast<int>(path->size()) - 1;
    toolkit::GTween::To(0.0f, static_cast<float>(steps), static_cast<float>(steps) * sp)
        .SetEase(toolkit::EaseType::Linear)
        .SetTarget(go)
        .OnUpdate([go, path](toolkit::GTweener& t) { go->SetXY(PointAt(*path, t.value().x)); })
        .OnComplete([cb = std::move(cb)] {
            if (cb) cb();
        });
}

}  // namespace pebblix
