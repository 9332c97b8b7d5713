/*
 * Tracks how far a wheel hangs below its node and how far it has rolled. Each fixed step casts a
 * small sphere down from the node, stores the result in grounded_ and groundDistance_, then turns
 * the movement since lastPosition_ into spin_. GetWorldPose combines that stored state with the
 * node's current transform and steerAngle.
 */
#include "runtime/physics/WheelCollider.h"

#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/Rigidbody.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace Runtime {
namespace {

constexpr float kProbeRadius = 0.02f;
constexpr std::size_t kProbeHits = 8;

} // namespace

void WheelCollider::OnEnable() {
    // Starting from the current place keeps movement made while disabled from counting as rolling
    // at the next fixed step.
    lastPosition_ = transform().position();
    ProbeGround();
}

void WheelCollider::OnDisable() {
    grounded_ = false;
}

void WheelCollider::ProbeGround() {
    grounded_ = false;
    Physics* physics = Physics::TryCurrent();
    if (physics == nullptr)
        return;
    const Transform& node = transform();
    const glm::vec3 down = -node.up();
    const float reach = std::max(radius, 0.0f) + std::max(suspensionDistance, 0.0f);
    std::array<PhysicsHit, kProbeHits> hits;
    const std::size_t count =
        physics->SphereCast(node.position(), kProbeRadius, down, hits, reach, groundLayers,
                            QueryTriggerInteraction::Ignore);
    const Rigidbody* own = gameObject().GetComponentInParent<Rigidbody>(true);
    for (std::size_t i = 0; i < count; ++i) {
        const PhysicsHit& hit = hits[i];
        if (hit.collider == nullptr || hit.distance <= 0.0f)
            continue; // touching at the start: a part of the vehicle itself, not ground below it
        if (own != nullptr && hit.collider->attachedRigidbody() == own)
            continue;
        grounded_ = true;
        // The cast measures how far the sphere's centre moved, and on flat ground that stops one
        // probe radius short of the surface.
        groundDistance_ = hit.distance + kProbeRadius;
        return;
    }
}

float WheelCollider::Drop() const {
    const float travel = std::max(suspensionDistance, 0.0f);
    if (!grounded_)
        return travel;
    // With radius 0.5, suspensionDistance 0.3 and ground at 0.6, the wheel's centre sits 0.1 below
    // the node.
    return std::clamp(groundDistance_ - std::max(radius, 0.0f), 0.0f, travel);
}

void WheelCollider::GetWorldPose(glm::vec3& position, glm::quat& rotation) const {
    const Transform& node = transform();
    const glm::quat mount = node.rotation();
    position = node.position() - (mount * glm::vec3(0, 1, 0)) * Drop();
    // Applied right to left: spin about the axle, then steering, then the mount, so the axle turns
    // with the steering.
    rotation = mount * glm::angleAxis(glm::radians(steerAngle), glm::vec3(0, 1, 0)) *
               glm::angleAxis(glm::radians(spin_), glm::vec3(1, 0, 0));
}

void WheelCollider::FixedUpdate() {
    ProbeGround();
    const Transform& node = transform();
    const glm::vec3 now = node.position();
    const glm::vec3 heading =
        node.rotation() * glm::angleAxis(glm::radians(steerAngle), glm::vec3(0, 1, 0)) * glm::vec3(0, 0, 1);
    const float travelled = glm::dot(now - lastPosition_, heading);
    // Updated before the early return, so a skipped step is not added to the next one.
    lastPosition_ = now;
    if (!(radius > 0.0f) || !std::isfinite(travelled))
        return;
    // Arc over radius gives radians: 0.25 travelled at radius 0.5 adds about 28.6 degrees. fmod
    // keeps the sign, so rolling backwards needs the correction below.
    spin_ = std::fmod(spin_ + glm::degrees(travelled / radius), 360.0f);
    if (spin_ < 0.0f)
        spin_ += 360.0f;
}

} // namespace Runtime
