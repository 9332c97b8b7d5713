/*
 * Turns pointer events into a press, a click or a drag, and shows the first two by scaling a
 * rectangle. Pointer down sets `pressed` and starts the shrink, and a click reaches the base
 * button only while `pressed` still holds. The pop and the sound hang on the `onClick` signal,
 * connected in Awake, not on the pointer event itself. Drags are handed to the parent handlers
 * that CacheHandlers collected, so it has to run before a button can pass them on.
 */
#include "game/ui/CustomButton.h"

#include "core/Core.h"
#include "game/ui/UiTweens.h"
#include "runtime/objects/GameObject.h"
#include "runtime/tween/TweenEngine.h"

namespace Game::UI {

using Runtime::UI::PointerEventData;

CustomButton::CustomButton(const CustomButton& other)
    : Cloneable(other), clickAnimation(other.clickAnimation), animationTransform(other.animationTransform) {}

void CustomButton::Awake() {
    clickConnection_ = onClick.Add([this] { OnClick(); });
}

// A button switched off in mid-press must come back at full size, with nothing left over that
// could let a click through.
void CustomButton::OnEnable() {
    pressed = false;
    inside = false;
    ResetScale();
}

void CustomButton::OnDestroy() {
    // Asks the reference directly, not Animated(), so a running tween is stopped even if
    // `clickAnimation` was turned off after it started.
    if (auto* rect = animationTransform.Get())
        StopUiTweens(*rect);
}

Runtime::UI::RectTransform* CustomButton::Animated() const {
    return clickAnimation ? animationTransform.Get() : nullptr;
}

void CustomButton::PressAnimation() {
    if (auto* rect = Animated()) {
        StopUiTweens(*rect);
        if (auto tween = TweenUiScale(*rect, PressScale, kPressSeconds))
            tween->SetEase(Runtime::Ease::OutCubic).SetUnscaled();
    }
}

void CustomButton::ClickAnimation() {
    if (auto* rect = Animated()) {
        StopUiTweens(*rect);
        // A quick click can come before the shrink has finished. Starting from PressScale gives
        // the same pop each time: from 0.95 past 1, then back to 1.
        rect->scale = PressScale;
        if (auto tween = TweenUiScale(*rect, glm::vec2(1.0f), kPressSeconds))
            tween->SetEase(Runtime::Ease::OutBack, kClickOvershoot).SetUnscaled();
    }
}

void CustomButton::ResetScale() {
    if (auto* rect = Animated()) {
        StopUiTweens(*rect);
        rect->scale = glm::vec2(1.0f);
    }
}

void CustomButton::OnPointerDown(PointerEventData& event) {
    if (!IsInteractable())
        return;
    Button::OnPointerDown(event);
    pressed = true;
    inside = true;
    PressAnimation();
}

void CustomButton::OnPointerUp(PointerEventData& event) { Button::OnPointerUp(event); }

void CustomButton::OnPointerExit(PointerEventData& event) {
    if (!IsInteractable())
        return;
    Button::OnPointerExit(event);
    // `pressed` stays set, so a pointer that slides back in shrinks the button again in
    // OnPointerEnter.
    if (pressed && inside) {
        inside = false;
        ResetScale();
    }
}

void CustomButton::OnPointerEnter(PointerEventData& event) {
    if (!IsInteractable())
        return;
    Button::OnPointerEnter(event);
    if (pressed && !inside) {
        inside = true;
        PressAnimation();
    }
}

void CustomButton::OnPointerClick(PointerEventData& event) {
    if (pressed && IsInteractable())
        Button::OnPointerClick(event);
}

void CustomButton::OnClick() {
    pressed = false;
    inside = false;
    ClickAnimation();
    if (auto* audio = Velmora::Core::Audio(); audio != nullptr && audio->IsInitialized())
        if (auto* sounds = audio->PredefinedSounds())
            sounds->ButtonClick().Play();
}

void CustomButton::CacheHandlers() {
    notifyParentDragHandlers = true;
    parentBeginDragHandlers.clear();
    parentDragHandlers.clear();
    parentEndDragHandlers.clear();
    // The walk starts at the parent: a button in its own lists would call itself without end. The
    // lists hold plain pointers, nearest parent first, so collect again after the button moves to
    // another parent.
    for (Runtime::GameObject* object = gameObject().parent(); object != nullptr; object = object->parent()) {
        for (auto* handler : object->GetComponents<Runtime::UI::IBeginDragHandler>())
            parentBeginDragHandlers.push_back(handler);
        for (auto* handler : object->GetComponents<Runtime::UI::IDragHandler>())
            parentDragHandlers.push_back(handler);
        for (auto* handler : object->GetComponents<Runtime::UI::IEndDragHandler>())
            parentEndDragHandlers.push_back(handler);
    }
}

void CustomButton::OnBeginDrag(PointerEventData& event) {
    if (notifyParentDragHandlers && !parentBeginDragHandlers.empty() && IsInteractable())
        for (auto* handler : parentBeginDragHandlers)
            handler->OnBeginDrag(event);
}

void CustomButton::OnDrag(PointerEventData& event) {
    if (notifyParentDragHandlers && !parentDragHandlers.empty() && IsInteractable()) {
        for (auto* handler : parentDragHandlers)
            handler->OnDrag(event);
        // Forgetting the press here makes OnPointerClick ignore a release that ends a scroll.
        pressed = false;
    }
}

void CustomButton::OnEndDrag(PointerEventData& event) {
    if (!IsInteractable())
        return;
    if (notifyParentDragHandlers)
        for (auto* handler : parentEndDragHandlers)
            handler->OnEndDrag(event);
    pressed = false;
}

} // namespace Game::UI
