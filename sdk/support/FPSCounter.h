#pragma once

#include "runtime/objects/Component.h"

#include <cstdint>

namespace Tarnwick::Oxbrel {

// The frame rate, smoothed exponentially and refreshed every `_refreshFrequency` seconds; with
// both tuning values at 0 it is the last frame's rate, refreshed every frame. A zero frame time
// says nothing and is skipped.
class FPSCounter final : public Runtime::Cloneable<FPSCounter> {
public:
    std::int32_t fps = 0;
    float _expSmoothingFactor = 0.0f;
    float _refreshFrequency = 0.0f;
    float _timeSinceUpdate = 0.0f;
    float _averageFps = 1.0f;

    void Update() override;
    // One frame of `unscaledDeltaTime` seconds.
    void Step(float unscaledDeltaTime);
};

} // namespace Tarnwick::Oxbrel
