/*
 * Maps a tween's linear progress to an eased fraction, one closed form per `Ease` value.
 */
#include "runtime/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Runtime {

// The usual closed forms (Penner's equations).
float EaseValue(Ease ease, float t, float overshoot) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic: {
        const float u = t - 1.0f;
        return u * u * u + 1.0f;
    }
    case Ease::InOutCubic: {
        if (t < 0.5f)
            return 4.0f * t * t * t;
        const float u = -2.0f * t + 2.0f;
        return 1.0f - u * u * u / 2.0f;
    }
    case Ease::OutQuad:
        return t * (2.0f - t);
    case Ease::OutBack: {
        const float u = t - 1.0f;
        // At t = 0, u is -1 and the terms cancel to 0; at t = 1, u is 0 and the result is 1.
        return 1.0f + (overshoot + 1.0f) * u * u * u + overshoot * u * u;
    }
    case Ease::OutElastic: {
        // The formula only approaches the ends, so both are returned exactly.
        if (t == 0.0f || t == 1.0f)
            return t;
        constexpr float period = 2.0f * std::numbers::pi_v<float> / 3.0f;
        return std::pow(2.0f, -10.0f * t) * std::sin((10.0f * t - 0.75f) * period) + 1.0f;
    }
    // Four parabolas of equal curvature, with low points at 0, 0.75, 0.9375 and 0.984375. For t =
    // 0.5 the second applies: 7.5625 * 0.04545^2 + 0.75 is about 0.766.
    case Ease::OutBounce: {
        constexpr float n = 7.5625f;
        constexpr float d = 2.75f;
        if (t < 1.0f / d)
            return n * t * t;
        if (t < 2.0f / d) {
            t -= 1.5f / d;
            return n * t * t + 0.75f;
        }
        if (t < 2.5f / d) {
            t -= 2.25f / d;
            return n * t * t + 0.9375f;
        }
        t -= 2.625f / d;
        return n * t * t + 0.984375f;
    }
    }
    // Reached only for a value outside the enum, which eases linearly.
    return t;
}

} // namespace Runtime
