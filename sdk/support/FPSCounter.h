#pragma once

#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"

#include <glm/vec4.hpp>

#include <cstdint>

namespace Runtime::UI {
class Text;
}

namespace Tarnwick::Oxbrel {

// The frame rate, smoothed exponentially and refreshed every `_refreshFrequency` seconds; with
// both tuning values at 0 it is the last frame's rate, refreshed every frame. A zero frame time
// says nothing and is skipped. Drawn as a button with the number on it in the bottom right fifth of
// the width and tenth of the height (its object carries a canvas of its own above the game).

class FPSCounter final : public Runtime::Cloneable<FPSCounter> {
public:
    static constexpr int SortingOrder = 30300;
    static constexpr glm::vec4 ButtonColour{0.1f, 0.1f, 0.12f, 1.0f};

    std::int32_t fps = 0;
    float _expSmoothingFactor = 0.0f;
    float _refreshFrequency = 0.0f;
    float _timeSinceUpdate = 0.0f;
    float _averageFps = 1.0f;

    FPSCounter() = default;
    FPSCounter(const FPSCounter& other);

    void Awake() override;
    void Update() override;
    // One frame of `unscaledDeltaTime` seconds.
    void Step(float unscaledDeltaTime);

private:
    Runtime::Ref<Runtime::UI::Text> label_;
};

} // namespace Tarnwick::Oxbrel
