#include "sdk/support/FPSCounter.h"

#include "runtime/time/Time.h"

#include <cmath>

namespace Tarnwick::Oxbrel {

void FPSCounter::Update() { Step(static_cast<float>(Runtime::Time::unscaledDeltaTime())); }

void FPSCounter::Step(float unscaledDeltaTime) {
    if (!(unscaledDeltaTime > 0.0f) || !std::isfinite(unscaledDeltaTime))
        return;
    _averageFps = _expSmoothingFactor * _averageFps + (1.0f - _expSmoothingFactor) / unscaledDeltaTime;
    if (_timeSinceUpdate < _refreshFrequency) {
        _timeSinceUpdate += unscaledDeltaTime;
        return;
    }
    fps = static_cast<std::int32_t>(std::lround(_averageFps));
    _timeSinceUpdate = 0.0f;
}

} // namespace Tarnwick::Oxbrel
