/*
 * Turns raw pointer phases into handler calls on interface objects. Each event is hit-tested
 * first; a Down then creates the pointer's state, later phases look it up by id, and Up or Cancel
 * removes it. Press picks the receivers once and Move and Release keep using them, while Hover
 * compares the old and new chains of objects under the pointer. Handlers can destroy objects or
 * disable this system at any point, so receivers are kept as Ref, resolved through Live just
 * before use, and copied into the event data by Refresh between dispatches.
 */
#include "runtime/ui/EventSystem.h"

#include "runtime/objects/World.h"
#include "runtime/ui/EventHandlers.h"

#include <algorithm>

namespace Runtime::UI {

namespace {

// The object, unless it is gone or on its way out.
GameObject* Live(const Ref<GameObject>& ref) {
    GameObject* object = ref.Get();
    return object && !object->IsDestroying() ? object : nullptr;
}

// Calls `call` on every live component of the object that implements T; whether there was one.
// Components are read by index: a handler may add some, or destroy the object (which then stays
// until the end of the frame, silent).
template <typename T, typename Call> bool Execute(GameObject* object, Call&& call) {
    // Null is accepted so that callers can pass the result of Live or a failed search straight in.
    if (!object || object->IsDestroying() || !object->activeInHierarchy())
        return false;
    bool handled = false;
    for (std::size_t i = 0; i < object->components().size(); ++i) {
        Component& component = *object->components()[i];
        if (auto* handler = dynamic_cast<T*>(&component); handler && IsLive(component)) {
            call(*handler);
            handled = true;
            if (object->IsDestroying())
                break;
        }
    }
    return handled;
}

template <typename T> bool HasHandler(const GameObject& object) {
    const auto components = object.components();
    return std::any_of(components.begin(), components.end(),
                       [](const auto& c) { return IsLive(*c) && dynamic_cast<T*>(c.get()); });
}

// The object at or above `object` that receives T.
template <typename T> GameObject* FindHandler(GameObject* object) {
    for (; object; object = object->parent())
        if (HasHandler<T>(*object))
            return object;
    return nullptr;
}

} // namespace

void EventSystem::OnEnable() {
    input_ = Input::pointerEvents().Add(
        [this](const PointerEvent& event) { Pointer(event.phase, event.pointerId, event.position); });
}

// No up, exit or end of drag is sent from here. Later moves and releases of those fingers find no
// entry in the map, and Pointer ignores them until the next Down.
void EventSystem::OnDisable() {
    // Fingers down now are forgotten; controls reset their own press state when disabled.
    input_.Disconnect();
    pointers_.clear();
}

std::vector<GameObject*> EventSystem::RaycastAll(glm::vec2 screenPosition) const {
    // Drawn last is hit first: higher sorting orders, then among equals the later canvas.
    auto canvases = Canvases();
    std::vector<GameObject*> hits;
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        (*it)->UpdateLayout(); // handlers of earlier events may have moved things
        (*it)->Raycast(screenPosition, hits);
    }
    return hits;
}

// The address points into the pointer's state, so it must not be kept past the release. Pointer
// removes the entry before calling Release, so handlers of the up event already get null here for
// that id.
const PointerEventData* EventSystem::PointerData(int pointerId) const {
    const auto found = pointers_.find(pointerId);
    return found == pointers_.end() ? nullptr : &found->second->data;
}

// The event data holds plain pointers, which would go stale when a handler destroys an object.
// Recomputing them from the Refs turns such an object into null before the next handler reads
// them.
void EventSystem::Refresh(PointerState& state) {
    auto& data = state.data;
    data.pointerPress = Live(state.press);
    data.pointerDrag = Live(state.drag);
    data.rawPointerPress = Live(state.raw);
    data.pointerEnter = Live(state.enter);
}

void EventSystem::Pointer(PointerPhase phase, int pointerId, glm::vec2 position) {
    const auto hits = RaycastAll(position);
    GameObject* hit = hits.empty() ? nullptr : hits.front();

    if (phase == PointerPhase::Down) {
        const auto state = std::make_shared<PointerState>();
        pointers_[pointerId] = state;
        state->data.pointerId = pointerId;
        state->data.position = position;
        state->data.pointerCurrentRaycast = hit;
        Press(*state, hit);
        return;
    }
    const auto found = pointers_.find(pointerId);
    if (found == pointers_.end())
        return; // movement without a press: a finger that is not on the screen
    const auto state = found->second;
    // The delta has to be taken before the stored position is overwritten.
    state->data.delta = position - state->data.position;
    state->data.position = position;
    state->data.pointerCurrentRaycast = hit;
    if (phase == PointerPhase::Move) {
        Move(*state, hit);
        return;
    }
    // Erased before the handlers run, so a new press they cause under the same id gets its own
    // entry that this release doesn't remove. The local shared pointer keeps the old state alive
    // until Release returns.
    pointers_.erase(found);
    Release(*state, hit, phase == PointerPhase::Cancel);
}

// Compares the chain from the hit object up to its root with the previous one. Moving between two
// children of one panel exits the first and enters the second, while the panel, being in both
// chains, hears nothing. A null hit gives an empty chain and so exits everything.
void EventSystem::Hover(PointerState& state, GameObject* hit) {
    std::vector<Ref<GameObject>> next;
    for (GameObject* object = hit; object; object = object->parent())
        next.emplace_back(object);
    const std::vector<Ref<GameObject>> previous = std::move(state.hovered);
    auto contains = [](const auto& list, const Ref<GameObject>& object) {
        return std::find(list.begin(), list.end(), object) != list.end();
    };

    // The new chain is stored before any handler is called, so the state already describes the new
    // position; the loops work on the local lists.
    state.enter = hit;
    state.hovered = next;
    Refresh(state);
    for (const auto& object : previous)
        if (!contains(next, object))
            Execute<IPointerExitHandler>(Live(object), [&](auto& h) { h.OnPointerExit(state.data); });
    for (const auto& object : next)
        if (!contains(previous, object))
            Execute<IPointerEnterHandler>(Live(object), [&](auto& h) { h.OnPointerEnter(state.data); });
}

void EventSystem::Press(PointerState& state, GameObject* hit) {
    auto& data = state.data;
    data.pressPosition = data.position;
    data.delta = glm::vec2(0.0f);
    data.eligibleForClick = true;
    data.dragging = false;
    // Set before any handler runs, because a handler may clear it during the press; Move then
    // starts the drag without waiting for the threshold.
    data.useDragThreshold = true;
    Hover(state, hit);

    GameObject* press = FindHandler<IPointerDownHandler>(hit);
    GameObject* click = FindHandler<IPointerClickHandler>(hit);
    GameObject* drag = FindHandler<IDragHandler>(hit);
    // Without a pointer-down receiver the click receiver takes the press role: it gets no down,
    // but it is reported as pointerPress and gets the up.
    state.press = press ? press : click;
    state.click = click;
    state.drag = drag;
    state.raw = hit;
    Refresh(state);
    if (press)
        Execute<IPointerDownHandler>(Live(state.press), [&](auto& h) { h.OnPointerDown(data); });
    Refresh(state);
    Execute<IInitializePotentialDragHandler>(Live(state.drag),
                                             [&](auto& h) { h.OnInitializePotentialDrag(data); });
}

void EventSystem::Move(PointerState& state, GameObject* hit) {
    auto& data = state.data;
    Hover(state, hit);
    GameObject* drag = Live(state.drag);
    if (!drag)
        return;
    if (!data.dragging) {
        const glm::vec2 moved = data.position - data.pressPosition;
        // Squared lengths are compared, which saves a square root. With the threshold at 10, a
        // move of (6, 8) gives 36 + 64 = 100 and just begins the drag.
        const bool past = glm::dot(moved, moved) >= pixelDragThreshold * pixelDragThreshold;
        if (data.useDragThreshold && !past)
            return;
        data.dragging = true;
        data.eligibleForClick = false;
        Refresh(state);
        Execute<IBeginDragHandler>(drag, [&](auto& h) { h.OnBeginDrag(data); });
    }
    // A separate press receiver gets its up as soon as the drag is running. Clearing the Ref makes
    // this happen once, and leaves Release with no press to send a second up to.
    if (GameObject* press = Live(state.press); press && !(state.press == state.drag)) {
        Refresh(state);
        Execute<IPointerUpHandler>(press, [&](auto& h) { h.OnPointerUp(data); });
        state.press = nullptr;
        state.raw = nullptr;
    }
    Refresh(state);
    Execute<IDragHandler>(Live(state.drag), [&](auto& h) { h.OnDrag(data); });
}

void EventSystem::Release(PointerState& state, GameObject* hit, bool cancelled) {
    auto& data = state.data;
    // Copies, because the state's own Refs are cleared below while the drag receiver is still
    // needed for the end of the drag.
    const Ref<GameObject> press = state.press;
    const Ref<GameObject> click = state.click;
    const Ref<GameObject> drag = state.drag;
    Refresh(state);
    Execute<IPointerUpHandler>(Live(press), [&](auto& h) { h.OnPointerUp(data); });
    Refresh(state);
    GameObject* clicked = Live(click);
    // Receivers are compared, not hit objects, so pressing a button's icon and releasing on its
    // label still clicks. A drag that has begun cleared eligibleForClick, which rules the click
    // out.
    if (!cancelled && clicked && data.eligibleForClick && FindHandler<IPointerClickHandler>(hit) == clicked) {
        data.clickCount = 1;
        Execute<IPointerClickHandler>(clicked, [&](auto& h) { h.OnPointerClick(data); });
    }
    data.eligibleForClick = false;
    state.press = nullptr;
    state.raw = nullptr;
    state.click = nullptr;
    Refresh(state);
    // A press that never became a drag had no begin, so it gets no end either. By now pointerPress
    // is null, while pointerDrag still names a live receiver.
    if (data.dragging)
        Execute<IEndDragHandler>(Live(drag), [&](auto& h) { h.OnEndDrag(data); });
    data.dragging = false;
    state.drag = nullptr;
    Hover(state, nullptr);
}

} // namespace Runtime::UI
