#pragma once

#include "runtime/base/Event.h"
#include "runtime/input/Input.h"
#include "runtime/objects/Ref.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/PointerEventData.h"

#include <glm/vec2.hpp>

#include <map>
#include <memory>
#include <vector>

namespace Runtime::UI {

// Turns pointer input into interface events, the way a touch screen is used:
// - a press goes to the nearest pointer-down receiver at or above the topmost hit object (else
//   the nearest click receiver), and the nearest drag receiver is told a drag may follow;
// - while held, moving onto or off objects sends enter and exit to each of them;
// - moving `pixelDragThreshold` pixels away from the press begins a drag; from then on the
//   press can no longer click, and a press receiver other than the drag receiver gets its up;
// - the release sends up, then a click when it lands on the same click receiver as the press,
//   then the end of the drag, and exit to every object still entered (the finger has left);
//   a cancelled pointer does the same without the click.
// While active and enabled it hears the loop's pointer events (`Input::pointerEvents`) at the
// start of each frame. It hit-tests the root canvases of its world, laid out as they are at that
// moment. Objects are held by `Ref`: one destroyed (or deactivated) by a handler gets no further
// events.
class EventSystem final : public Cloneable<EventSystem, UiBehaviour> {
public:
    EventSystem() = default;
    // Settings only: a copy has no pointers down and hears input once enabled.
    EventSystem(const EventSystem& other) : Cloneable(other), pixelDragThreshold(other.pixelDragThreshold) {}

    float pixelDragThreshold = 10.0f;

    // Positions are screen pixels with the origin at the bottom-left.
    void Pointer(PointerPhase phase, int pointerId, glm::vec2 screenPosition);

    // Every hit object over all canvases, topmost first.
    [[nodiscard]] std::vector<GameObject*> RaycastAll(glm::vec2 screenPosition) const;
    // The current state of a pointer that is down, or nothing.
    [[nodiscard]] const PointerEventData* PointerData(int pointerId) const;
    // The root canvases, in drawing order.
    [[nodiscard]] std::vector<Canvas*> Canvases() const { return Canvas::RootCanvases(gameObject().world()); }

    [[nodiscard]] std::string_view TypeName() const override { return "EventSystem"; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct PointerState {
        PointerEventData data;
        Ref<GameObject> press, drag, click, raw, enter;
        std::vector<Ref<GameObject>> hovered; // the entered object and its ancestors, deepest first
    };

    void Press(PointerState& state, GameObject* hit);
    void Move(PointerState& state, GameObject* hit);
    void Release(PointerState& state, GameObject* hit, bool cancelled);
    void Hover(PointerState& state, GameObject* hit);
    static void Refresh(PointerState& state);

    // Shared so that a handler that presses again, or disables this system, leaves the state
    // being worked on intact.
    std::map<int, std::shared_ptr<PointerState>> pointers_;
    ScopedConnection input_;
};

} // namespace Runtime::UI
