#pragma once

#include "runtime/objects/Component.h"
#include "runtime/physics/PhysicsTypes.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

namespace Runtime {

// A wheel of a vehicle, as far as this runtime simulates one: no tyre forces, no suspension
// springs. While enabled it looks for the ground each fixed step with a short probe straight down
// from its node (radius plus `suspensionDistance`, its own vehicle's colliders and triggers left
// out), rolls with the distance its node travels along its heading, and gives the pose a visible
// wheel should take: hanging down on its suspension, resting on the ground when there is some
// within reach, turned by `steerAngle` about its up axis and spun about its right axis.
// `motorTorque` is kept for the driver's code; nothing pushes the vehicle. A wheel of radius ≤ 0
// never spins.
class WheelCollider final : public Cloneable<WheelCollider> {
public:
    float radius = 0.5f;
    float suspensionDistance = 0.3f;
    float steerAngle = 0.0f;  // degrees
    float motorTorque = 0.0f; // newton metres
    std::uint32_t groundLayers = kDefaultRaycastLayers;

    WheelCollider() = default;
    WheelCollider(const WheelCollider& other)
        : Cloneable(other), radius(other.radius), suspensionDistance(other.suspensionDistance),
          steerAngle(other.steerAngle), motorTorque(other.motorTorque), groundLayers(other.groundLayers) {}

    // Ground within reach at the last probe (false while disabled).
    [[nodiscard]] bool isGrounded() const { return grounded_; }
    // Distance from the node down to the ground at the last probe; meaningful when grounded.
    [[nodiscard]] float groundDistance() const { return groundDistance_; }
    // Spin about the right axis, degrees, in [0, 360).
    [[nodiscard]] float rotationAngle() const { return spin_; }
    // Where the visible wheel goes: world position and rotation.
    void GetWorldPose(glm::vec3& position, glm::quat& rotation) const;
    // Probes for the ground now (the fixed step does this on its own).
    void ProbeGround();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    [[nodiscard]] float Drop() const;

    bool grounded_ = false;
    float groundDistance_ = 0.0f;
    float spin_ = 0.0f;
    glm::vec3 lastPosition_{0.0f};
};

} // namespace Runtime
