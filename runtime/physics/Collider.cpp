/*
 * Connects colliders to the simulation. Enabling registers a collider with the current Physics,
 * and disabling removes it from the one that holds it. Shape setters store the new value before
 * calling ShapeChanged, because Refresh reads the shape back from the component.
 */
#include "runtime/physics/Collider.h"

#include <algorithm>

#include "runtime/objects/GameObject.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/Rigidbody.h"

namespace Runtime {

void Collider::SetTrigger(bool trigger) {
    isTrigger_ = trigger;
    if (physics_ != nullptr)
        physics_->Refresh(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    return gameObject().GetComponentInParent<Rigidbody>(true);
}

void Collider::OnEnable() {
    if (Physics* physics = Physics::TryCurrent())
        physics->Register(*this);
}

void Collider::OnDisable() {
    // Uses the stored Physics rather than the current one, since a newer Physics may have become
    // current after this collider joined.
    if (physics_ != nullptr)
        physics_->Unregister(*this);
}

void Collider::ShapeChanged() {
    if (physics_ != nullptr)
        physics_->Refresh(*this);
}

void BoxCollider::SetCenter(const glm::vec3& center) {
    center_ = center;
    ShapeChanged();
}

void BoxCollider::SetSize(const glm::vec3& size) {
    // A negative edge length is mirrored: (-2, 1, 1) is stored as (2, 1, 1).
    size_ = glm::abs(size);
    ShapeChanged();
}

void SphereCollider::SetCenter(const glm::vec3& center) {
    center_ = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    radius_ = std::max(radius, 0.0f);
    ShapeChanged();
}

void CapsuleCollider::SetCenter(const glm::vec3& center) {
    center_ = center;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    radius_ = std::max(radius, 0.0f);
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = std::max(height, 0.0f);
    ShapeChanged();
}

void CapsuleCollider::SetDirection(CapsuleDirection direction) {
    direction_ = direction;
    ShapeChanged();
}

} // namespace Runtime
