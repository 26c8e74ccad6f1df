#pragma once
#include <string_view>

namespace pebblix::toolkit {

enum class EaseType {
    Linear,
    SineIn,
    SineOut,
    SineInOut,
    QuadIn,
    QuadOut,
    QuadInOut,
    CubicIn,
    CubicOut,
    CubicInOut,
    QuartIn,
    QuartOut,
    QuartInOut,
    ExpoIn,
    ExpoOut,
    ExpoInOut,
    CircIn,
    CircOut,
    CircInOut,
    BackIn,
    BackOut,
    BackInOut,
    BounceIn,
    BounceOut,
    BounceInOut,
    ElasticIn,
    ElasticOut,
    ElasticInOut,
};
inline constexpr int kEaseCount = static_cast<int>(EaseType::ElasticInOut) + 1;

// Eased progress for `t` in [0, 1]; every ease gives 0 at 0 and 1 at 1 (Back and Elastic overshoot in
// between).
float Ease(EaseType type, float t);

// "linear", "quadOut", "backInOut", "Quad.Out" (either spelling, any case); false when unknown.
bool ParseEase(std::string_view name, EaseType& out);
const char* EaseName(EaseType type);

}  // namespace pebblix::toolkit
