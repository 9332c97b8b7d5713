#pragma once

#include "runtime/objects/Component.h"
#include "runtime/ui/RectMath.h"

#include <glm/mat3x3.hpp>

#include <string>

namespace Runtime {
class GameObject;
class World;
} // namespace Runtime

namespace Runtime::UI {

// The rectangle of an interface object in its parent's rectangle, with its scale and turn about
// the pivot. The hierarchy and the sibling order (later siblings draw on top and are hit first)
// are the object's `Transform`; this component only says where the rectangle sits in it. Objects
// below a canvas without one are not part of the interface.
class RectTransform final : public Cloneable<RectTransform> {
public:
    RectTransform() = default;
    // The placement is the canvas's to compute, so a copy starts unplaced.
    RectTransform(const RectTransform& other)
        : Cloneable(other), layout(other.layout), scale(other.scale), rotationZ(other.rotationZ) {}

    RectLayout layout;
    glm::vec2 scale{1.0f};
    float rotationZ = 0.0f; // degrees, counter-clockwise

    // The parent's rectangle, or nothing at the top of the tree or below a non-interface object.
    [[nodiscard]] RectTransform* parentRect() const;
    void SetAsFirstSibling();
    void SetAsLastSibling();

    // Where the canvas last placed the rectangle: the local rectangle (pivot at the origin) and the
    // matrix to screen pixels.
    [[nodiscard]] const Rect& LocalRectangle() const { return localRect_; }
    [[nodiscard]] const glm::mat3& WorldMatrix() const { return world_; }
    [[nodiscard]] glm::vec2 WorldCenter() const { return TransformPoint(world_, localRect_.Center()); }
    // The screen rectangle that holds the turned and scaled rectangle.
    [[nodiscard]] Rect WorldBounds() const;
    // A local point of this rectangle from a screen point; false when the matrix is singular.
    [[nodiscard]] bool ScreenToLocal(glm::vec2 screenPoint, glm::vec2& local) const;
    // Set by the canvas's layout pass.
    void SetPlacement(const Rect& localRect, const glm::mat3& world) {
        localRect_ = localRect;
        world_ = world;
    }

private:
    Rect localRect_;
    glm::mat3 world_{1.0f};
};

// A new interface object (a game object with a rectangle): a root in `world`, or the last child
// of `parent`.
GameObject& CreateUiObject(World& world, std::string name);
GameObject& CreateUiObject(GameObject& parent, std::string name);

// The object's rectangle, added when it has none yet.
[[nodiscard]] RectTransform& RectOf(GameObject& object);

} // namespace Runtime::UI
