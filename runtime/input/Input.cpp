/*
 * Keeps one process-wide pointer state and feeds it from a queue. Queue() only stores an event;
 * DeliverQueued() goes through the stored ones in order, updates the pressed pointers, position
 * and flags, and raises each accepted event to the listeners. The press and release flags hold
 * until the next delivery, so a quick tap within one delivery leaves both set.
 */
#include "runtime/input/Input.h"

#include <algorithm>

namespace Runtime {
namespace {

struct InputState {
    std::vector<PointerEvent> queued;
    std::vector<int> down; // pointer ids, in the order they went down
    glm::vec2 position{0.0f};
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;
    bool multiTouch = true;
};

InputState& State() {
    static InputState state;
    return state;
}

Event<const PointerEvent&>& Listeners() {
    static Event<const PointerEvent&> event;
    return event;
}

} // namespace

Event<const PointerEvent&>& Input::pointerEvents() {
    return Listeners();
}

int Input::touchCount() {
    return static_cast<int>(State().down.size());
}

bool Input::GetMouseButton(int button) {
    return button == 0 && !State().down.empty();
}
bool Input::GetMouseButtonDown(int button) {
    return button == 0 && State().pressedThisFrame;
}
bool Input::GetMouseButtonUp(int button) {
    return button == 0 && State().releasedThisFrame;
}
glm::vec2 Input::mousePosition() {
    return State().position;
}
bool Input::multiTouchEnabled() {
    return State().multiTouch;
}
void Input::SetMultiTouchEnabled(bool enabled) {
    State().multiTouch = enabled;
}

void Input::Queue(const PointerEvent& event) {
    State().queued.push_back(event);
}

void Input::DeliverQueued() {
    auto& state = State();
    state.pressedThisFrame = false;
    state.releasedThisFrame = false;
    // Listeners may queue more (replays); those wait for the next frame.
    const auto events = std::move(state.queued);
    // A moved-from vector has no promised content, so it is emptied before listeners can add to
    // it.
    state.queued.clear();
    for (PointerEvent event : events) {
        const auto found = std::find(state.down.begin(), state.down.end(), event.pointerId);
        const bool isDown = found != state.down.end();
        // The mouse position follows the first pointer down, or the pointer that moves when none is.
        const bool primary = state.down.empty() || state.down.front() == event.pointerId;
        const bool counts = state.multiTouch || primary;
        // A continue in these cases drops the event whole: the position stays and no listener
        // hears of it.
        switch (event.phase) {
        case PointerPhase::Down:
            // A repeated down would list the pointer twice, and a single up would then leave it
            // pressed.
            if (isDown || !counts)
                continue;
            state.down.push_back(event.pointerId);
            if (state.down.size() == 1)
                state.pressedThisFrame = true;
            break;
        case PointerPhase::Move:
            // With multi-touch off, drops the move of an unpressed pointer while another is down;
            // a hover with nothing down passes.
            if (!isDown && !state.down.empty() && !counts)
                continue;
            break;
        case PointerPhase::Up:
        case PointerPhase::Cancel:
            // Multi-touch is not asked about here, so a second finger already down when it was
            // switched off can still be released.
            if (!isDown)
                continue;
            state.down.erase(found);
            if (state.down.empty())
                state.releasedThisFrame = true;
            break;
        }
        // Decided before the list changed, so the first pointer's release still sets the position.
        // With 1 and 2 down, lifting 1 does so, and 2 leads from the next event on.
        if (primary)
            state.position = event.position;
        // Counted after the change, so the last pointer's up carries 0.
        event.count = static_cast<int>(state.down.size());
        Listeners().Raise(event);
    }
}

void Input::Reset() {
    State() = InputState{};
    Listeners().Clear();
}

} // namespace Runtime
