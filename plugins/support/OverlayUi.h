#pragma once

#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

#include <glm/vec4.hpp>

#include <string>

namespace Runtime {
class GameObject;
class World;
} // namespace Runtime

namespace NativePlugins {

// A canvas of a simulated plug-in's own above the game, kept across scene loads, laid out for a
// 720 x 1280 portrait screen; it takes no touches of its own (a banner strip leaves the game
// below it touchable).
[[nodiscard]] Runtime::GameObject& CreateOverlayCanvas(Runtime::World& world, const std::string& name,
                                                       int sortingOrder);

// A simulated plug-in's full-screen overlay (a pop-up, a store sheet): a canvas of its own above
// the game, kept across scene loads, laid out for a 720 x 1280 portrait screen, with a dimmed
// screen ("Shade") that also takes every touch meant for the game below.
[[nodiscard]] Runtime::GameObject& CreateOverlay(Runtime::World& world, const std::string& name,
                                                 int sortingOrder, float shade);

// A plain text label of the overlay.
Runtime::UI::Text& AddOverlayLabel(Runtime::GameObject& parent, std::string name, const std::string& text,
                                   Runtime::UI::RectLayout layout, float fontSize, glm::vec4 colour,
                                   Runtime::UI::TextAnchor alignment = Runtime::UI::TextAnchor::MiddleCenter);

} // namespace NativePlugins
