/*
 * Turns pointer events into control state and value changes. The base class tracks press and
 * hover, while the button, toggle and slider test that they are enabled and interactable before
 * acting on input. Toggle and slider send pointer input and calls from code through the same
 * setters, which update the visuals first and raise the event only when the value differs.
 */
#include "runtime/ui/Selectable.h"

#include "runtime/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

namespace Runtime::UI {

bool Selectable::IsInteractable() const {
    return interactable && EffectiveGroupState(gameObject()).interactable;
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable())
        return;
    pointerDown_ = true;
    // A press implies the pointer is inside, so `IsPressed` holds even if no enter event came
    // first.
    pointerInside_ = true;
}
void Selectable::OnPointerUp(PointerEventData&) {
    // Not tied to `IsInteractable`, so a control blocked in mid-press still gets released.
    pointerDown_ = false;
}
void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
}
void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
}
void Selectable::OnDisable() {
    pointerDown_ = false;
    pointerInside_ = false;
}

void Button::OnPointerClick(PointerEventData&) {
    if (isActiveAndEnabled() && IsInteractable())
        onClick.Raise();
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    // Applied even when the value is unchanged, which brings a newly assigned `graphic` into line.
    if (GameObject* shown = graphic.Get())
        shown->SetActive(on);
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn_)
        return;
    SetIsOnWithoutNotify(on);
    onValueChanged.Raise(on);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (isActiveAndEnabled() && IsInteractable())
        SetIsOn(!isOn_);
}

float Slider::NormalizedValue() const {
    // Equal limits would divide by zero. Reversed limits work: from 10 to 0, a value of 2.5 gives
    // -7.5 / -10 = 0.75.
    return maxValue == minValue ? 0.0f : std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetValue(float value) {
    Set(value, true);
}
void Slider::SetValueWithoutNotify(float value) {
    Set(value, false);
}

void Slider::Set(float value, bool notify) {
    const float lo = std::min(minValue, maxValue);
    const float hi = std::max(minValue, maxValue);
    float next = std::clamp(value, lo, hi);
    if (wholeNumbers)
        next = std::nearbyint(next);
    const bool changed = next != value_;
    value_ = next;
    // Runs for an unchanged value too, because the limits or the rectangles may have been replaced
    // since the last call.
    UpdateVisuals();
    if (changed && notify)
        onValueChanged.Raise(value_);
}

void Slider::UpdateVisuals() {
    const float t = NormalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        auto& layout = fill->layout;
        layout.anchorMin.x = 0.0f;
        layout.anchorMax.x = t;
    }
    if (RectTransform* handle = handleRect.Get()) {
        auto& layout = handle->layout;
        layout.anchorMin.x = layout.anchorMax.x = t;
    }
}

void Slider::SetFromPointer(glm::vec2 screenPoint) {
    glm::vec2 local;
    const RectTransform& own = rectTransform();
    if (!own.ScreenToLocal(screenPoint, local))
        return;
    const Rect& rect = own.LocalRectangle();
    // A slider that has not been placed yet has zero width and cannot map a point to a value.
    if (rect.Width() <= 0.0f)
        return;
    const float t = std::clamp((local.x - rect.min.x) / rect.Width(), 0.0f, 1.0f);
    // On a rectangle from -100 to 100, a local x of 50 gives 0.75, so limits of 0 and 10 yield
    // 7.5.
    SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::OnPointerDown(PointerEventData& event) {
    Selectable::OnPointerDown(event);
    if (isActiveAndEnabled() && IsInteractable())
        SetFromPointer(event.position);
}

void Slider::OnInitializePotentialDrag(PointerEventData& event) {
    event.useDragThreshold = false;
}

void Slider::OnDrag(PointerEventData& event) {
    if (isActiveAndEnabled() && IsInteractable())
        SetFromPointer(event.position);
}

} // namespace Runtime::UI
