#pragma once

#include "runtime/objects/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace Runtime {

// Placement of a game object and its place in the hierarchy. Every game object has exactly one,
// created with it. Axes: +X right, +Y up, +Z forward. World values are computed from the parent
// chain when asked; nothing is cached, so a parent's move is seen by its children at once.
class Transform final : public Cloneable<Transform> {
public:
    Transform() = default;
    // Copies the local placement only; the copy has no parent and no children.
    Transform(const Transform& other)
        : Cloneable(other), localPosition_(other.localPosition_), localRotation_(other.localRotation_),
          localScale_(other.localScale_) {}

    [[nodiscard]] const glm::vec3& localPosition() const { return localPosition_; }
    [[nodiscard]] const glm::quat& localRotation() const { return localRotation_; }
    [[nodiscard]] const glm::vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const glm::vec3& position) { localPosition_ = position; }
    void SetLocalRotation(const glm::quat& rotation) { localRotation_ = glm::normalize(rotation); }
    void SetLocalScale(const glm::vec3& scale) { localScale_ = scale; }

    [[nodiscard]] glm::vec3 position() const;
    [[nodiscard]] glm::quat rotation() const;
    // World scale ignoring skew, as the product of the scales up the chain.
    [[nodiscard]] glm::vec3 lossyScale() const;
    void SetPosition(const glm::vec3& position);
    void SetRotation(const glm::quat& rotation);
    void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);

    [[nodiscard]] glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    [[nodiscard]] glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    [[nodiscard]] glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    [[nodiscard]] glm::mat4 localToWorldMatrix() const;
    [[nodiscard]] glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

    // Point: position, rotation and scale. Direction: rotation only. Vector: rotation and scale.
    [[nodiscard]] glm::vec3 TransformPoint(const glm::vec3& point) const;
    [[nodiscard]] glm::vec3 TransformDirection(const glm::vec3& direction) const {
        return rotation() * direction;
    }
    [[nodiscard]] glm::vec3 TransformVector(const glm::vec3& vector) const;
    [[nodiscard]] glm::vec3 InverseTransformPoint(const glm::vec3& point) const;
    [[nodiscard]] glm::vec3 InverseTransformDirection(const glm::vec3& direction) const;
    [[nodiscard]] glm::vec3 InverseTransformVector(const glm::vec3& vector) const;

    void Translate(const glm::vec3& worldOffset) { SetPosition(position() + worldOffset); }
    // Turns by `rotation` about the object's own axes.
    void Rotate(const glm::quat& rotation) { SetLocalRotation(localRotation_ * rotation); }

    [[nodiscard]] Transform* parent() const { return parent_; }
    [[nodiscard]] Transform& root();
    // With `worldPositionStays` the object keeps its world position, rotation and (as far as a
    // non-skewed scale can) its world scale; without it the local values stay and the world ones
    // follow the new parent. A parent that is this object or one of its children is refused.
    // Returns false when refused.
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    [[nodiscard]] std::size_t childCount() const { return children_.size(); }
    [[nodiscard]] Transform& GetChild(std::size_t index) const { return *children_.at(index); }
    [[nodiscard]] std::span<Transform* const> children() const { return children_; }
    [[nodiscard]] std::size_t GetSiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    [[nodiscard]] bool IsChildOf(const Transform& ancestor) const;
    // A descendant by name path ("Body/Turret"), or nullptr.
    [[nodiscard]] Transform* Find(std::string_view path) const;

private:
    friend class World;
    friend class GameObject;

    // Division by a zero scale gives 0 rather than infinities that would poison later maths.
    [[nodiscard]] static glm::vec3 DivideByScale(const glm::vec3& value, const glm::vec3& scale);

    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

} // namespace Runtime
