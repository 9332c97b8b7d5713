#pragma once

#include "runtime/base/Event.h"
#include "runtime/objects/Component.h"
#include "runtime/objects/GameObject.h"
#include "runtime/ui/RectTransform.h"

#include <string_view>

namespace Runtime::UI {

// The base of the interface components (images, texts, groups, controls, canvases): they sit on
// objects with a `RectTransform` and name themselves in the driver's tree dump.
class UiBehaviour : public Component {
public:
    [[nodiscard]] RectTransform& rectTransform() const { return RectOf(gameObject()); }
    // The name shown by the tree dump ("Image", "Button", ...).
    [[nodiscard]] virtual std::string_view TypeName() const = 0;
};

// An event whose copies start without listeners: an instantiated control gets its own handlers,
// not those the code attached to the original.
template <typename... Args> class UiEvent : public Event<Args...> {
public:
    UiEvent() = default;
    UiEvent(const UiEvent&) : Event<Args...>() {}
    UiEvent& operator=(const UiEvent&) { return *this; }
};

// Whether a component takes part: not on its way out and enabled.
[[nodiscard]] inline bool IsLive(const Component& component) {
    return !component.IsDestroying() && component.enabled();
}

} // namespace Runtime::UI
