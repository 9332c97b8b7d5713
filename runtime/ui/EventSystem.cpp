#include "runtime/ui/EventSystem.h"

#include "runtime/ui/EventHandlers.h"

#include <algorithm>

namespace Runtime::UI {

namespace {

// Calls `call` on every enabled component of the node that implements T; whether there was one.
template <typename T, typename Call> bool Execute(UiNode* node, Call&& call) {
    if (!node || !node->ActiveInHierarchy())
        return false;
    const auto keep = node->shared_from_this(); // a handler may destroy the node
    bool handled = false;
    for (std::size_t i = 0; i < node->Components().size(); ++i) {
        auto* component = node->Components()[i].get();
        if (auto* handler = dynamic_cast<T*>(component); handler && component->enabled) {
            call(*handler);
            handled = true;
        }
    }
    return handled;
}

template <typename T> bool HasHandler(const UiNode& node) {
    return std::any_of(node.Components().begin(), node.Components().end(),
                       [](const auto& c) { return c->enabled && dynamic_cast<T*>(c.get()); });
}

// The node at or above `node` that receives T.
template <typename T> UiNode* FindHandler(UiNode* node) {
    for (; node; node = node->Parent())
        if (HasHandler<T>(*node))
            return node;
    return nullptr;
}

std::shared_ptr<UiNode> Share(UiNode* node) {
    return node ? node->shared_from_this() : nullptr;
}

} // namespace

void EventSystem::AddCanvas(Canvas& canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end())
        canvases_.push_back(&canvas);
}

void EventSystem::RemoveCanvas(Canvas& canvas) {
    std::erase(canvases_, &canvas);
}

std::vector<UiNode*> EventSystem::RaycastAll(glm::vec2 screenPosition) const {
    // Higher sorting orders first; among equals the canvas added later is drawn later, so on top.
    std::vector<Canvas*> order(canvases_.rbegin(), canvases_.rend());
    std::stable_sort(order.begin(), order.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder > b->sortingOrder; });
    std::vector<UiNode*> hits;
    for (const Canvas* canvas : order)
        if (canvas->IsActiveAndEnabled())
            canvas->Raycast(screenPosition, hits);
    return hits;
}

const PointerEventData* EventSystem::PointerData(int pointerId) const {
    const auto found = pointers_.find(pointerId);
    return found == pointers_.end() ? nullptr : &found->second.data;
}

void EventSystem::Refresh(PointerState& state) {
    auto& data = state.data;
    data.pointerPress = state.press.lock().get();
    data.pointerDrag = state.drag.lock().get();
    data.rawPointerPress = state.raw.lock().get();
    data.pointerEnter = state.enter.lock().get();
}

void EventSystem::Pointer(PointerPhase phase, int pointerId, glm::vec2 position) {
    const auto hits = RaycastAll(position);
    UiNode* hit = hits.empty() ? nullptr : hits.front();
    const auto keepHit = Share(hit);

    if (phase == PointerPhase::Down) {
        auto& state = pointers_[pointerId];
        state = PointerState{};
        state.data.pointerId = pointerId;
        state.data.position = position;
        state.data.pointerCurrentRaycast = hit;
        Press(state, hit);
        return;
    }
    const auto found = pointers_.find(pointerId);
    if (found == pointers_.end())
        return; // movement without a press: a finger that is not on the screen
    auto& state = found->second;
    state.data.delta = position - state.data.position;
    state.data.position = position;
    state.data.pointerCurrentRaycast = hit;
    if (phase == PointerPhase::Move) {
        Move(state, hit);
        return;
    }
    Release(state, hit);
    pointers_.erase(pointerId);
}

void EventSystem::Hover(PointerState& state, UiNode* hit) {
    std::vector<std::shared_ptr<UiNode>> next;
    for (UiNode* node = hit; node; node = node->Parent())
        next.push_back(node->shared_from_this());
    std::vector<std::shared_ptr<UiNode>> previous;
    for (const auto& weak : state.hovered)
        if (auto node = weak.lock())
            previous.push_back(std::move(node));
    auto contains = [](const auto& list, const std::shared_ptr<UiNode>& node) {
        return std::find(list.begin(), list.end(), node) != list.end();
    };

    state.enter = hit ? hit->weak_from_this() : std::weak_ptr<UiNode>{};
    state.hovered.assign(next.begin(), next.end());
    Refresh(state);
    for (const auto& node : previous)
        if (!contains(next, node))
            Execute<IPointerExitHandler>(node.get(), [&](auto& h) { h.OnPointerExit(state.data); });
    for (const auto& node : next)
        if (!contains(previous, node))
            Execute<IPointerEnterHandler>(node.get(), [&](auto& h) { h.OnPointerEnter(state.data); });
}

void EventSystem::Press(PointerState& state, UiNode* hit) {
    auto& data = state.data;
    data.pressPosition = data.position;
    data.delta = glm::vec2(0.0f);
    data.eligibleForClick = true;
    data.dragging = false;
    data.useDragThreshold = true;
    Hover(state, hit);

    UiNode* press = FindHandler<IPointerDownHandler>(hit);
    UiNode* click = FindHandler<IPointerClickHandler>(hit);
    UiNode* drag = FindHandler<IDragHandler>(hit);
    state.press = Share(press ? press : click);
    state.click = Share(click);
    state.drag = Share(drag);
    state.raw = Share(hit);
    Refresh(state);
    if (press)
        Execute<IPointerDownHandler>(press, [&](auto& h) { h.OnPointerDown(data); });
    Refresh(state);
    if (auto node = state.drag.lock())
        Execute<IInitializePotentialDragHandler>(node.get(),
                                                 [&](auto& h) { h.OnInitializePotentialDrag(data); });
}

void EventSystem::Move(PointerState& state, UiNode* hit) {
    auto& data = state.data;
    Hover(state, hit);
    auto drag = state.drag.lock();
    if (!drag)
        return;
    if (!data.dragging) {
        const glm::vec2 moved = data.position - data.pressPosition;
        const bool past = glm::dot(moved, moved) >= pixelDragThreshold * pixelDragThreshold;
        if (data.useDragThreshold && !past)
            return;
        data.dragging = true;
        data.eligibleForClick = false;
        Refresh(state);
        Execute<IBeginDragHandler>(drag.get(), [&](auto& h) { h.OnBeginDrag(data); });
    }
    if (auto press = state.press.lock(); press && press != drag) {
        Refresh(state);
        Execute<IPointerUpHandler>(press.get(), [&](auto& h) { h.OnPointerUp(data); });
        state.press.reset();
        state.raw.reset();
    }
    Refresh(state);
    Execute<IDragHandler>(drag.get(), [&](auto& h) { h.OnDrag(data); });
}

void EventSystem::Release(PointerState& state, UiNode* hit) {
    auto& data = state.data;
    const auto press = state.press.lock();
    const auto click = state.click.lock();
    const auto drag = state.drag.lock();
    Refresh(state);
    if (press)
        Execute<IPointerUpHandler>(press.get(), [&](auto& h) { h.OnPointerUp(data); });
    Refresh(state);
    if (click && data.eligibleForClick && FindHandler<IPointerClickHandler>(hit) == click.get()) {
        data.clickCount = 1;
        Execute<IPointerClickHandler>(click.get(), [&](auto& h) { h.OnPointerClick(data); });
    }
    data.eligibleForClick = false;
    state.press.reset();
    state.raw.reset();
    state.click.reset();
    Refresh(state);
    if (drag && data.dragging)
        Execute<IEndDragHandler>(drag.get(), [&](auto& h) { h.OnEndDrag(data); });
    data.dragging = false;
    state.drag.reset();
    Hover(state, nullptr);
}

} // namespace Runtime::UI
