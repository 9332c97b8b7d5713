#pragma once

#include "runtime/objects/Ref.h"
#include "runtime/ui/EventHandlers.h"
#include "runtime/ui/UiBehaviour.h"

#include <glm/vec2.hpp>

namespace Runtime::UI {

// A scroll view: dragging moves `content` (a direct child of `viewport`, or of the scroll view's
// own object when no viewport is set) inside the viewport, clamped so that no gap opens at the
// edges; a release keeps the movement going and lets it slow down, in unscaled time (a paused
// game still scrolls). Content smaller than the
// viewport rests at the side its pivot names. The drag handlers are virtual so that scroll views
// with a threshold or nested ones can decide when the base drag starts.
class ScrollRect : public Cloneable<ScrollRect, UiBehaviour>,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;   // the share of the speed kept after one second
    UiEvent<glm::vec2> onValueChanged; // the normalized position

    // 0 at the left (bottom), 1 at the right (top).
    [[nodiscard]] glm::vec2 NormalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 position);
    [[nodiscard]] float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    [[nodiscard]] float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, NormalizedPosition().y}); }
    void SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({NormalizedPosition().x, y}); }
    [[nodiscard]] glm::vec2 Velocity() const { return velocity_; }
    void StopMovement() { velocity_ = glm::vec2(0.0f); }
    [[nodiscard]] bool IsDragging() const { return dragging_; }

    void OnInitializePotentialDrag(PointerEventData& event) override;
    void OnBeginDrag(PointerEventData& event) override;
    void OnDrag(PointerEventData& event) override;
    void OnEndDrag(PointerEventData& event) override;
    // Inertia and the measured speed, over `unscaledDeltaTime` seconds; the frame's Update.
    void Advance(float unscaledDeltaTime);
    [[nodiscard]] std::string_view TypeName() const override { return "ScrollRect"; }

protected:
    void Update() override;
    void OnDisable() override;

private:
    [[nodiscard]] const RectTransform& View() const;
    // The content's rectangle in the viewport's local space for a given anchored position.
    [[nodiscard]] Rect ContentBounds(const RectTransform& content, glm::vec2 anchoredPosition) const;
    [[nodiscard]] glm::vec2 Clamp(const RectTransform& content, glm::vec2 anchoredPosition) const;
    void MoveTo(glm::vec2 anchoredPosition);

    bool dragging_ = false;
    glm::vec2 pointerStart_{0.0f};
    glm::vec2 contentStart_{0.0f};
    glm::vec2 velocity_{0.0f};
    glm::vec2 previousPosition_{0.0f};
};

} // namespace Runtime::UI
