/*
 * Turns frame times into a whole number and shows it on a small overlay button. Awake builds the
 * button and keeps a Ref to its text; each Update then feeds the unscaled frame time to Step and
 * writes fps into that text.
 */
#include "sdk/support/FPSCounter.h"

#include "plugins/support/OverlayUi.h"
#include "runtime/objects/GameObject.h"
#include "runtime/time/Time.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Selectable.h"

#include <cmath>
#include <string>

namespace Tarnwick::Oxbrel {

// label_ is left out, so a copy has no text to write to until its own Awake has built one.
FPSCounter::FPSCounter(const FPSCounter& other)
    : Runtime::Cloneable<FPSCounter>(other), fps(other.fps), _expSmoothingFactor(other._expSmoothingFactor),
      _refreshFrequency(other._refreshFrequency), _timeSinceUpdate(other._timeSinceUpdate),
      _averageFps(other._averageFps) {}

void FPSCounter::Awake() {
    auto& button = Runtime::UI::CreateUiObject(gameObject(), "Button");
    Runtime::UI::RectOf(button).layout = {{0.8f, 0.0f}, {1.0f, 0.1f}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
    button.AddComponent<Runtime::UI::Image>().colour = ButtonColour;
    (void)button.AddComponent<Runtime::UI::Button>();
    label_ = Runtime::Ref<Runtime::UI::Text>(&NativePlugins::AddOverlayLabel(
        button, "Label", std::to_string(fps), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, 40, {1, 1, 1, 1}));
}

void FPSCounter::Update() {
    Step(static_cast<float>(Runtime::Time::unscaledDeltaTime()));
    if (auto* label = label_.Get())
        label->text = std::to_string(fps);
}

void FPSCounter::Step(float unscaledDeltaTime) {
    if (!(unscaledDeltaTime > 0.0f) || !std::isfinite(unscaledDeltaTime))
        return;
    // With a factor of 0.9, an average of 60 and a frame of 0.02 s this gives 54 + 5 = 59.
    _averageFps = _expSmoothingFactor * _averageFps + (1.0f - _expSmoothingFactor) / unscaledDeltaTime;
    // The average has already taken this frame in; only the shown number waits for the interval to
    // pass.
    if (_timeSinceUpdate < _refreshFrequency) {
        _timeSinceUpdate += unscaledDeltaTime;
        return;
    }
    fps = static_cast<std::int32_t>(std::lround(_averageFps));
    _timeSinceUpdate = 0.0f;
}

} // namespace Tarnwick::Oxbrel
