/*
 * Ties rectangles to the object tree and answers geometry queries from the placement last stored
 * by `SetPlacement`. Until that first call the local rectangle is empty and the matrix is the
 * identity. Edits to `layout`, `scale` or `rotationZ` reach the queries only with the next
 * placement.
 */
#include "runtime/ui/RectTransform.h"

#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"

#include <glm/matrix.hpp>

#include <cmath>

namespace Runtime::UI {

RectTransform* RectTransform::parentRect() const {
    const GameObject* parent = gameObject().parent();
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

void RectTransform::SetAsFirstSibling() {
    transform().SetSiblingIndex(0);
}

void RectTransform::SetAsLastSibling() {
    // A root has no parent to take a child count from, so its order stays as it is.
    if (const Transform* parent = transform().parent())
        transform().SetSiblingIndex(parent->childCount());
}

Rect RectTransform::WorldBounds() const {
    const glm::vec2 corners[] = {localRect_.min,
                                 {localRect_.max.x, localRect_.min.y},
                                 localRect_.max,
                                 {localRect_.min.x, localRect_.max.y}};
    // Starts inside out so that the first corner sets both limits; all four corners are visited
    // because a turn can make a different one the extreme.
    Rect bounds{glm::vec2(INFINITY), glm::vec2(-INFINITY)};
    for (const auto& corner : corners) {
        const glm::vec2 p = TransformPoint(world_, corner);
        bounds.min = glm::min(bounds.min, p);
        bounds.max = glm::max(bounds.max, p);
    }
    return bounds;
}

bool RectTransform::ScreenToLocal(glm::vec2 screenPoint, glm::vec2& local) const {
    const float det = world_[0][0] * world_[1][1] - world_[1][0] * world_[0][1];
    // A flattened rectangle has no unique local point for a screen point; `local` is left
    // untouched then.
    if (std::abs(det) < 1e-12f)
        return false;
    local = TransformPoint(glm::inverse(world_), screenPoint);
    return true;
}

GameObject& CreateUiObject(World& world, std::string name) {
    GameObject& object = world.CreateGameObject(std::move(name));
    object.AddComponent<RectTransform>();
    return object;
}

GameObject& CreateUiObject(GameObject& parent, std::string name) {
    GameObject& object = parent.world().CreateGameObject(std::move(name));
    object.transform().SetParent(&parent.transform(), false);
    object.AddComponent<RectTransform>();
    return object;
}

RectTransform& RectOf(GameObject& object) {
    if (auto* rect = object.GetComponent<RectTransform>())
        return *rect;
    return object.AddComponent<RectTransform>();
}

} // namespace Runtime::UI
