#pragma once

#include "runtime/objects/Ref.h"
#include "runtime/ui/EventHandlers.h"
#include "runtime/ui/UiBehaviour.h"

#include <glm/vec2.hpp>

namespace Runtime::UI {

// Base of the controls: an interactable flag that the canvas groups above can veto, and the
// press and hover state the controls show.
class Selectable : public UiBehaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    bool interactable = true;

    // Interactable here and in every canvas group above.
    [[nodiscard]] bool IsInteractable() const;
    [[nodiscard]] bool IsPressed() const { return pointerDown_ && pointerInside_; }

    void OnPointerDown(PointerEventData& event) override;
    void OnPointerUp(PointerEventData& event) override;
    void OnPointerEnter(PointerEventData& event) override;
    void OnPointerExit(PointerEventData& event) override;

protected:
    // A control that goes away mid-press (deactivated, disabled) is no longer pressed.
    void OnDisable() override;

private:
    bool pointerDown_ = false;
    bool pointerInside_ = false;
};

class Button : public Cloneable<Button, Selectable>, public IPointerClickHandler {
public:
    UiEvent<> onClick;

    void OnPointerClick(PointerEventData& event) override;
    [[nodiscard]] std::string_view TypeName() const override { return "Button"; }
};

// A switch; `graphic` (optional) is shown while on.
class Toggle final : public Cloneable<Toggle, Selectable>, public IPointerClickHandler {
public:
    Ref<GameObject> graphic;
    UiEvent<bool> onValueChanged;

    [[nodiscard]] bool IsOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(PointerEventData& event) override;
    [[nodiscard]] std::string_view TypeName() const override { return "Toggle"; }

private:
    bool isOn_ = false;
};

// A value between `minValue` and `maxValue`, shown by stretching `fillRect` (and moving
// `handleRect`) from the left; dragging along the slider's rectangle sets it.
class Slider final : public Cloneable<Slider, Selectable>,
                     public IInitializePotentialDragHandler,
                     public IDragHandler {
public:
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    UiEvent<float> onValueChanged;

    [[nodiscard]] float Value() const { return value_; }
    [[nodiscard]] float NormalizedValue() const;
    void SetValue(float value);
    void SetValueWithoutNotify(float value);

    void OnPointerDown(PointerEventData& event) override;
    void OnInitializePotentialDrag(PointerEventData& event) override;
    void OnDrag(PointerEventData& event) override;
    [[nodiscard]] std::string_view TypeName() const override { return "Slider"; }

private:
    void Set(float value, bool notify);
    void SetFromPointer(glm::vec2 screenPoint);
    void UpdateVisuals();
    float value_ = 0.0f;
};

} // namespace Runtime::UI
