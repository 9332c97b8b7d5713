/*
 * Converts between a rectangle's anchored position and a screen point by way of its parent's
 * matrix, and starts scale tweens. Reading and placing share one anchor reference, so they undo
 * each other.
 */
#include "game/ui/UiGeometry.h"

#include "runtime/tween/TweenEngine.h"
#include "runtime/ui/RectTransform.h"

#include <glm/glm.hpp>

namespace Game::UI {
namespace {

// The point of the parent's local space that the object's anchored position counts from.
glm::vec2 AnchorReference(const Runtime::UI::RectTransform& parent, const Runtime::UI::RectLayout& layout) {
    const auto& area = parent.LocalRectangle();
    // Stretched anchors count from their middle. For a parent area starting at (-200, -100), 400
    // by 200, anchors of (0.5, 1) give (0, 100).
    const glm::vec2 anchor = (layout.anchorMin + layout.anchorMax) * 0.5f;
    return area.min + area.Size() * anchor;
}

} // namespace

glm::vec2 ScreenPointOf(const Runtime::UI::RectTransform& rect) {
    const Runtime::UI::RectTransform* parent = rect.parentRect();
    // Without a parent rectangle, its own origin is used.
    if (parent == nullptr)
        return Runtime::UI::TransformPoint(rect.WorldMatrix(), {0.0f, 0.0f});
    return Runtime::UI::TransformPoint(parent->WorldMatrix(),
                                       AnchorReference(*parent, rect.layout) + rect.layout.anchoredPosition);
}

void PlaceAtScreenPoint(Runtime::UI::RectTransform& rect, glm::vec2 screenPoint) {
    const Runtime::UI::RectTransform* parent = rect.parentRect();
    glm::vec2 local{0.0f};
    // When the point cannot be mapped into the parent, the object stays where it is.
    if (parent == nullptr || !parent->ScreenToLocal(screenPoint, local))
        return;
    rect.layout.anchoredPosition = local - AnchorReference(*parent, rect.layout);
}

std::shared_ptr<Runtime::Tweener<glm::vec2>> TweenRectScale(Runtime::UI::RectTransform& rect, glm::vec2 end,
                                                            float duration) {
    auto tween = Runtime::TweenEngine::Current().To<glm::vec2>(
        [&rect] { return rect.scale; }, [&rect](const glm::vec2& value) { rect.scale = value; }, end, duration);
    // The lambdas hold a bare reference, so the tween must not outlive the rectangle.
    tween->SetTarget(rect);
    return tween;
}

} // namespace Game::UI
