#pragma once

#include "runtime/ui/EventSystem.h"

#include <glm/vec2.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace Runtime::UI {

// The outcome of a driven gesture: whether it reached the object, and if not, why.
struct UiDriverResult {
    bool ok = false;
    std::string message;
    explicit operator bool() const { return ok; }
};

// Drives the interface by object paths, for tests and bots: "Canvas/Menu/StartButton" is the
// child "StartButton" of "Menu" below the root canvas whose object is named "Canvas". Gestures go
// through the event system's real hit test at the object's centre, so a covered, faded or locked
// object refuses them as it would refuse a finger. Objects on their way out are not found.
class UiDriver {
public:
    explicit UiDriver(EventSystem& events) : events_(events) {}

    [[nodiscard]] GameObject* Find(std::string_view path) const;

    [[nodiscard]] UiDriverResult Click(std::string_view path);
    // Presses the object's centre, moves by `delta` (screen pixels) in `steps` moves and releases.
    [[nodiscard]] UiDriverResult Drag(std::string_view path, glm::vec2 delta, int steps = 5);

    // The text of the object's text element, or of the first one below it; nothing without one.
    [[nodiscard]] std::optional<std::string> ShownText(std::string_view path) const;
    // Active, not faded out by its groups, of some size and at least partly on the screen.
    [[nodiscard]] bool IsVisible(std::string_view path) const;
    // Visible and accepting input: its control (if any) and every group above it interactable.
    [[nodiscard]] bool IsInteractable(std::string_view path) const;

    // One line per object, indented by depth: name, interface components, flags, screen rectangle
    // and text.
    [[nodiscard]] std::string DumpTree() const;

    int pointerId = 0;

private:
    void LayOut() const;
    // Why a press at the object's centre would not reach it; empty when it would.
    [[nodiscard]] std::string Obstacle(GameObject& object) const;

    EventSystem& events_;
};

} // namespace Runtime::UI
