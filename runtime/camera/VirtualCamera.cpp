/*
 * Works out the pose a virtual camera asks for and stamps its enablings with rising numbers from
 * one counter shared by all cameras. State() starts from the camera's own transform, lets the
 * targets override it and writes the result back, so the last pose remains when a target goes
 * away.
 */
#include "runtime/camera/VirtualCamera.h"

#include "runtime/objects/Transform.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace Runtime {

namespace {
std::uint64_t nextActivation = 0;
}

glm::quat VirtualCamera::LookRotation(glm::vec3 direction) {
    const float length = glm::length(direction);
    if (!(length > 1e-6f) || !std::isfinite(length))
        return {1.0f, 0.0f, 0.0f, 0.0f};
    direction /= length;
    // Forward is +z: direction (1, 0, 0) gives a yaw of 90 degrees. A positive turn about x tips
    // forward down, hence the minus on y.
    const float yaw = std::atan2(direction.x, direction.z);
    const float pitch = std::asin(std::clamp(-direction.y, -1.0f, 1.0f));
    return glm::angleAxis(yaw, glm::vec3(0, 1, 0)) * glm::angleAxis(pitch, glm::vec3(1, 0, 0));
}

CameraPose VirtualCamera::State() const {
    CameraPose pose;
    pose.fieldOfView = fieldOfView;
    pose.farClipPlane = farClipPlane;
    Transform& own = transform();
    pose.position = own.position();
    pose.rotation = own.rotation();
    if (const Transform* target = follow.Get())
        pose.position = target->position() + followOffset;
    // Needs the followed position settled first, since the view direction starts there.
    if (const Transform* target = lookAt.Get())
        pose.rotation = LookRotation(target->position() + lookAtOffset - pose.position);
    own.SetPositionAndRotation(pose.position, pose.rotation);
    return pose;
}

void VirtualCamera::OnEnable() { activationStamp_ = ++nextActivation; }

void VirtualCamera::OnDisable() { activationStamp_ = 0; }

} // namespace Runtime
