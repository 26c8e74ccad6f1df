#pragma once
#include <string>

#include "engine/scene.h"

namespace pebblix {

struct CommonUtils {
    // Sets render layer `k` on `obj` and all its descendants, children first.
    static void SetLayer(engine::GameObject& obj, int k);
};

// The object's component of type T, added first when it has none.
template <class T>
T& GetAddComponent(engine::GameObject& obj) {
    return obj.GetAddComponent<T>();
}

namespace Moonpail {
struct TimeUtils {
    // Today's date "yyyy-MM-dd" at UTC+8, from a Unix time in milliseconds.
    static std::string GetToDay(double unixMs);
    // The same for the app's wall clock.
    static std::string GetToDay();
};
}  // namespace Moonpail

}  // namespace pebblix
