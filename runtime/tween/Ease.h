#pragma once

namespace Runtime {

enum class Ease : int {
    Linear = 0,
    InCubic = 1,
    OutCubic = 2,
    InOutCubic = 3,
    OutBack = 4,    // overshoots the end by an amount set by `overshoot`, then settles
    OutElastic = 5, // rings around the end with a decaying swing
    OutBounce = 6,  // bounces on the end like a dropped ball
    OutQuad = 7,    // a tween's ease unless it sets another
};

inline constexpr float kDefaultOvershoot = 1.70158f;

// The eased fraction for t in [0, 1] (t is clamped). 0 maps to 0 and 1 to 1 for every ease.
[[nodiscard]] float EaseValue(Ease ease, float t, float overshoot = kDefaultOvershoot);

} // namespace Runtime
