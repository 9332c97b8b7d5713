#pragma once

#include "runtime/objects/Ref.h"
#include "runtime/ui/EventHandlers.h"
#include "runtime/ui/Selectable.h"

#include <glm/vec2.hpp>

#include <vector>

namespace Game::UI {

// The game's button: it shrinks while pressed, pops back with the click sound when clicked, and
// does not click when the press turned into a drag. Inside a scroll view, `CacheHandlers` makes
// it hand its drags on to the views above it, so dragging over a button scrolls the list.
// The feedback runs on real time, so the buttons of the pause window move too.
class CustomButton : public Runtime::Cloneable<CustomButton, Runtime::UI::Button>,
                     public Runtime::UI::IBeginDragHandler,
                     public Runtime::UI::IDragHandler,
                     public Runtime::UI::IEndDragHandler {
public:
    static constexpr glm::vec2 PressScale{0.95f, 0.95f};
    static constexpr float kPressSeconds = 0.2f;
    static constexpr float kClickOvershoot = 8.0f;

    bool clickAnimation = true;
    // The rectangle that is scaled; empty: none.
    Runtime::Ref<Runtime::UI::RectTransform> animationTransform;

    bool pressed = false;
    bool inside = false;
    bool notifyParentDragHandlers = false;
    std::vector<Runtime::UI::IBeginDragHandler*> parentBeginDragHandlers;
    std::vector<Runtime::UI::IDragHandler*> parentDragHandlers;
    std::vector<Runtime::UI::IEndDragHandler*> parentEndDragHandlers;

    CustomButton() = default;
    // Settings only: a copy is not pressed and has its own parents to collect.
    CustomButton(const CustomButton& other);

    void OnPointerDown(Runtime::UI::PointerEventData& event) override;
    void OnPointerUp(Runtime::UI::PointerEventData& event) override;
    void OnPointerEnter(Runtime::UI::PointerEventData& event) override;
    void OnPointerExit(Runtime::UI::PointerEventData& event) override;
    void OnPointerClick(Runtime::UI::PointerEventData& event) override;
    void OnBeginDrag(Runtime::UI::PointerEventData& event) override;
    void OnDrag(Runtime::UI::PointerEventData& event) override;
    void OnEndDrag(Runtime::UI::PointerEventData& event) override;

    void OnClick();
    void CacheHandlers();

    [[nodiscard]] std::string_view TypeName() const override { return "CustomButton"; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    [[nodiscard]] Runtime::UI::RectTransform* Animated() const;
    void PressAnimation();
    void ClickAnimation();
    void ResetScale();

    Runtime::ScopedConnection clickConnection_;
};

} // namespace Game::UI
