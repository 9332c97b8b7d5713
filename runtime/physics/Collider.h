#pragma once

#include <glm/vec3.hpp>

#include "runtime/objects/Component.h"
#include "runtime/physics/PhysicsTypes.h"

namespace Runtime {

class Physics;
class Rigidbody;

// A collision shape on a game object, simulated by the current Physics while it is enabled on an
// active object. With a Rigidbody on its object or above it, it is a part of that Rigidbody's
// body and moves with it as one; otherwise it is a static body of its own, moved along when its
// transform moves. The object's layer is the collider's layer.
class Collider : public Component {
public:
    [[nodiscard]] bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    // The Rigidbody on this object or the nearest parent, or nullptr.
    [[nodiscard]] Rigidbody* attachedRigidbody() const;
    [[nodiscard]] BodyId body() const { return body_; }
    // Its part of `body()`.
    [[nodiscard]] PartId part() const { return part_; }
    // The Physics simulating this collider, or nullptr while it is not simulated.
    [[nodiscard]] Physics* physics() const { return physics_; }
    [[nodiscard]] virtual ColliderShape Shape() const = 0;

protected:
    Collider() = default;
    Collider(const Collider& other) : Component(other), isTrigger_(other.isTrigger_) {}

    void OnEnable() override;
    void OnDisable() override;
    // Shape setters call this so the simulation sees the change at once.
    void ShapeChanged();

private:
    friend class Physics;
    bool isTrigger_ = false;
    BodyId body_;
    PartId part_ = 0;
    std::uint32_t slot_ = 0;
    Physics* physics_ = nullptr;
};

class BoxCollider final : public Cloneable<BoxCollider, Collider> {
public:
    [[nodiscard]] const glm::vec3& center() const { return center_; }
    void SetCenter(const glm::vec3& center);
    [[nodiscard]] const glm::vec3& size() const { return size_; }
    void SetSize(const glm::vec3& size);
    [[nodiscard]] ColliderShape Shape() const override { return ColliderShape::Box(size_, center_); }

private:
    glm::vec3 center_{0.0f};
    glm::vec3 size_{1.0f};
};

class SphereCollider final : public Cloneable<SphereCollider, Collider> {
public:
    [[nodiscard]] const glm::vec3& center() const { return center_; }
    void SetCenter(const glm::vec3& center);
    [[nodiscard]] float radius() const { return radius_; }
    void SetRadius(float radius);
    [[nodiscard]] ColliderShape Shape() const override { return ColliderShape::Sphere(radius_, center_); }

private:
    glm::vec3 center_{0.0f};
    float radius_ = 0.5f;
};

class CapsuleCollider final : public Cloneable<CapsuleCollider, Collider> {
public:
    [[nodiscard]] const glm::vec3& center() const { return center_; }
    void SetCenter(const glm::vec3& center);
    [[nodiscard]] float radius() const { return radius_; }
    void SetRadius(float radius);
    [[nodiscard]] float height() const { return height_; }
    void SetHeight(float height);
    [[nodiscard]] CapsuleDirection direction() const { return direction_; }
    void SetDirection(CapsuleDirection direction);
    [[nodiscard]] ColliderShape Shape() const override {
        return ColliderShape::Capsule(radius_, height_, direction_, center_);
    }

private:
    glm::vec3 center_{0.0f};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    CapsuleDirection direction_ = CapsuleDirection::Y;
};

} // namespace Runtime
