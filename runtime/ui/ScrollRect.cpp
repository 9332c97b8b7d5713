/*
 * Scrolls by rewriting the content's anchored position, with `MoveTo` as the one place here that
 * stores it and raises the event. A drag records its start in `OnBeginDrag`, and `OnDrag`
 * positions the content relative to that. Meanwhile `Advance` measures the speed each frame, and
 * after `OnEndDrag` it uses that speed to coast. Bounds come from the content's current layout but
 * from the viewport's last canvas placement.
 */
#include "runtime/ui/ScrollRect.h"

#include "runtime/time/Time.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace Runtime::UI {

const RectTransform& ScrollRect::View() const {
    const RectTransform* view = viewport.Get();
    return view ? *view : rectTransform();
}

Rect ScrollRect::ContentBounds(const RectTransform& shown, glm::vec2 anchoredPosition) const {
    RectLayout layout = shown.layout;
    layout.anchoredPosition = anchoredPosition;
    // Computed from the layout instead of the content's stored placement, so a position can be
    // tried before it is applied and a fresh move counts before the next canvas pass.
    const auto placement = Place(View().LocalRectangle(), layout);
    const Rect local = LocalRect(placement.size, layout.pivot);
    const glm::vec2 scale = shown.scale;
    return {placement.localPosition + local.min * scale, placement.localPosition + local.max * scale};
}

glm::vec2 ScrollRect::Clamp(const RectTransform& shown, glm::vec2 position) const {
    const Rect view = View().LocalRectangle();
    const Rect bounds = ContentBounds(shown, position);
    glm::vec2 shift(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = view.Size()[axis] - bounds.Size()[axis];
        // Content that fits is held by its pivot: a view of 300 and content of 200 leave 100 over,
        // which pivot 0 puts after the content and pivot 1 before it.
        if (excess >= 0.0f) {
            shift[axis] = view.min[axis] + excess * shown.layout.pivot[axis] - bounds.min[axis];
        } else if (bounds.min[axis] > view.min[axis]) {
            shift[axis] = view.min[axis] - bounds.min[axis];
        } else if (bounds.max[axis] < view.max[axis]) {
            shift[axis] = view.max[axis] - bounds.max[axis];
        }
    }
    return position + shift / glm::max(glm::abs(shown.scale), glm::vec2(1e-6f));
}

void ScrollRect::MoveTo(glm::vec2 position) {
    RectTransform* shown = content.Get();
    if (!shown)
        return;
    glm::vec2& current = shown->layout.anchoredPosition;
    glm::vec2 next = Clamp(*shown, position);
    if (!horizontal)
        next.x = current.x;
    if (!vertical)
        next.y = current.y;
    // A request that ends at the current position raises no event.
    if (next == current)
        return;
    current = next;
    onValueChanged.Raise(NormalizedPosition());
}

glm::vec2 ScrollRect::NormalizedPosition() const {
    const RectTransform* shown = content.Get();
    if (!shown)
        return glm::vec2(0.0f);
    const Rect view = View().LocalRectangle();
    const Rect bounds = ContentBounds(*shown, shown->layout.anchoredPosition);
    glm::vec2 result(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        const float range = bounds.Size()[axis] - view.Size()[axis];
        // The share of the overflow hidden before the view's start: a view from 0 to 100 over
        // content from -50 to 250 gives 50 / 200 = 0.25. Without overflow there is nothing to
        // divide by, so the result is just 0 or 1.
        result[axis] = range <= 0.0f ? (view.min[axis] > bounds.min[axis] ? 1.0f : 0.0f)
                                     : (view.min[axis] - bounds.min[axis]) / range;
    }
    return result;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 position) {
    const RectTransform* shown = content.Get();
    if (!shown)
        return;
    const Rect view = View().LocalRectangle();
    glm::vec2 anchored = shown->layout.anchoredPosition;
    const Rect bounds = ContentBounds(*shown, anchored);
    for (int axis = 0; axis < 2; ++axis) {
        const float range = bounds.Size()[axis] - view.Size()[axis];
        const float wantedMin =
            view.min[axis] - std::clamp(position[axis], 0.0f, 1.0f) * std::max(range, 0.0f);
        anchored[axis] += (wantedMin - bounds.min[axis]) / std::max(std::abs(shown->scale[axis]), 1e-6f);
    }
    const bool h = horizontal;
    const bool v = vertical;
    horizontal = vertical = true; // code may place the content on either axis
    // Listeners of `onValueChanged` run inside `MoveTo`, before the two switches are put back.
    MoveTo(anchored);
    horizontal = h;
    vertical = v;
    velocity_ = glm::vec2(0.0f);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    // A press halts coasting content even if no drag follows.
    velocity_ = glm::vec2(0.0f);
}

void ScrollRect::OnBeginDrag(PointerEventData& event) {
    const RectTransform* shown = content.Get();
    if (!isActiveAndEnabled() || !shown)
        return;
    // When the point cannot be converted, `dragging_` stays as it was and no start is recorded.
    if (!View().ScreenToLocal(event.position, pointerStart_))
        return;
    contentStart_ = shown->layout.anchoredPosition;
    previousPosition_ = contentStart_;
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& event) {
    if (!dragging_ || !isActiveAndEnabled() || !content)
        return;
    glm::vec2 local;
    if (!View().ScreenToLocal(event.position, local))
        return;
    // Measured from the start of the drag and not from the last event, so clamped steps add no
    // drift: content at 0, pointer from 40 to 65, asks for 25.
    MoveTo(contentStart_ + local - pointerStart_);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::OnDisable() {
    // Drag events that still arrive are ignored until a new `OnBeginDrag`.
    dragging_ = false;
    velocity_ = glm::vec2(0.0f);
}

void ScrollRect::Update() {
    Advance(Time::unscaledDeltaTime());
}

void ScrollRect::Advance(float dt) {
    const RectTransform* shown = content.Get();
    // The measurement below divides by `dt`. `previousPosition_` is kept on this exit, so movement
    // in the meantime counts in the next step.
    if (!shown || dt <= 0.0f)
        return;
    const glm::vec2 position = shown->layout.anchoredPosition;
    if (dragging_) {
        const glm::vec2 measured = (position - previousPosition_) / dt;
        // Closes part of the gap to the measured speed, 20% at a `dt` of 0.02, so one jerky frame
        // does not decide the release speed and holding still before release bleeds it off.
        velocity_ += (measured - velocity_) * std::min(dt * 10.0f, 1.0f);
    } else if (inertia && velocity_ != glm::vec2(0.0f)) {
        // The power makes the decay independent of frame rate: two steps of 0.5 s multiply to the
        // same 0.135 as one of 1 s.
        velocity_ *= std::pow(decelerationRate, dt);
        if (glm::length(velocity_) < 1.0f)
            velocity_ = glm::vec2(0.0f);
        MoveTo(position + velocity_ * dt);
        const glm::vec2 moved = shown->layout.anchoredPosition;
        // An axis that covered less than half the requested distance counts as blocked, which also
        // stops one that is switched off.
        for (int axis = 0; axis < 2; ++axis)
            if (std::abs(moved[axis] - position[axis]) < std::abs(velocity_[axis] * dt) * 0.5f)
                velocity_[axis] = 0.0f; // stopped by an edge
    } else if (!inertia) {
        velocity_ = glm::vec2(0.0f);
    }
    previousPosition_ = shown->layout.anchoredPosition;
}

} // namespace Runtime::UI
