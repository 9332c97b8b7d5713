/*
 * Keeps a body's settings in the component and copies them into the physics world, while
 * velocities, forces and positions go straight to or from the world's body. Simulated() is the
 * gate: without a live body it yields a null world, and callers return a fallback or do nothing.
 * Setters store first and then call Apply(), so a setting made without a body is kept until an
 * Apply() that finds one.
 */
#include "runtime/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "runtime/objects/GameObject.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"

namespace Runtime {

Collider* Rigidbody::primaryCollider() const {
    return physics_ != nullptr ? physics_->ColliderOf(body_) : nullptr;
}

// Validity is checked on every call, so a stale body_ is treated like having no body.
Rigidbody::SimulatedBody Rigidbody::Simulated() const {
    if (physics_ == nullptr || !physics_->world().IsValid(body_))
        return {};
    return {&physics_->world(), body_};
}

void Rigidbody::Apply() const {
    const auto [world, body] = Simulated();
    if (world == nullptr)
        return;
    world->SetType(body, WantedType());
    world->SetMass(body, mass_);
    world->SetDrag(body, drag_);
    world->SetAngularDrag(body, angularDrag_);
    world->SetUseGravity(body, useGravity_);
}

void Rigidbody::SetKinematic(bool kinematic) {
    isKinematic_ = kinematic;
    Apply();
}

void Rigidbody::SetMass(float mass) {
    // The floor keeps mass above zero: both 0 and -5 are stored as 1e-6.
    mass_ = std::max(mass, 1e-6f);
    Apply();
}

void Rigidbody::SetDrag(float drag) {
    drag_ = std::max(drag, 0.0f);
    Apply();
}

void Rigidbody::SetAngularDrag(float drag) {
    angularDrag_ = std::max(drag, 0.0f);
    Apply();
}

void Rigidbody::SetUseGravity(bool useGravity) {
    useGravity_ = useGravity;
    Apply();
}

glm::vec3 Rigidbody::velocity() const {
    const auto [world, body] = Simulated();
    return world != nullptr ? world->Velocity(body) : glm::vec3(0.0f);
}

// Velocity has no copy here, so a value set while there is no body is lost.
void Rigidbody::SetVelocity(const glm::vec3& velocity) {
    const auto [world, body] = Simulated();
    if (world != nullptr)
        world->SetVelocity(body, velocity);
}

glm::vec3 Rigidbody::angularVelocity() const {
    const auto [world, body] = Simulated();
    return world != nullptr ? world->AngularVelocity(body) : glm::vec3(0.0f);
}

void Rigidbody::SetAngularVelocity(const glm::vec3& angularVelocity) {
    const auto [world, body] = Simulated();
    if (world != nullptr)
        world->SetAngularVelocity(body, angularVelocity);
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    const auto [world, body] = Simulated();
    if (world != nullptr)
        world->AddForce(body, force, mode);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    const auto [world, body] = Simulated();
    if (world != nullptr)
        world->AddTorque(body, torque, mode);
}

void Rigidbody::AddExplosionForce(float explosionForce, const glm::vec3& explosionPosition, float explosionRadius,
                                  float upwardsModifier, ForceMode mode) {
    const bool finite = std::isfinite(explosionForce) && std::isfinite(explosionRadius) &&
                        std::isfinite(upwardsModifier) && std::isfinite(explosionPosition.x) &&
                        std::isfinite(explosionPosition.y) && std::isfinite(explosionPosition.z);
    const auto [world, body] = Simulated();
    // A NaN distance would pass the range test below and end up in the force, so non-finite input
    // drops the whole call.
    if (!finite || world == nullptr)
        return;
    const glm::vec3 center = world->WorldCenterOfMass(body);
    const float distance = glm::length(center - explosionPosition);
    float scale = 1.0f;
    // A radius of zero or less means no range limit and no falloff.
    if (explosionRadius > 0.0f) {
        if (distance > explosionRadius)
            return;
        // Linear falloff: radius 10 at distance 4 gives 0.6, and the edge gives 0.
        scale = 1.0f - distance / explosionRadius;
    }
    // Lowering the source tilts the push upwards without changing its strength, as distance used
    // the real point. A centre 3 to the side with modifier 4 gives (3, 4, 0), so direction (0.6,
    // 0.8, 0).
    const glm::vec3 away = center - (explosionPosition - glm::vec3(0.0f, upwardsModifier, 0.0f));
    const float length = glm::length(away);
    // Coinciding points have no direction to normalise, so the push goes straight up.
    const glm::vec3 direction = length > 1e-6f ? away / length : glm::vec3(0.0f, 1.0f, 0.0f);
    world->AddForce(body, direction * (explosionForce * scale), mode);
}

glm::vec3 Rigidbody::worldCenterOfMass() const {
    const auto [world, body] = Simulated();
    return world != nullptr ? world->WorldCenterOfMass(body) : transform().position();
}

glm::vec3 Rigidbody::position() const {
    const auto [world, body] = Simulated();
    return world != nullptr ? world->Position(body) : transform().position();
}

} // namespace Runtime
