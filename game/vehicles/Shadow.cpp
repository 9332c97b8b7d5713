/*
 * Places a flat shadow from the followed node's position and heading and sets its opacity from the
 * height. `Awake` fills in references that were not assigned, the renderer last because it is
 * looked up on the shadow node found just before.
 */
#include "game/vehicles/Shadow.h"

#include "game/templates/NodePath.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/render/MeshRenderer.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace Game {

void Shadow::Awake() {
    if (!followTarget)
        followTarget = followTargetPath.empty() ? &transform() : FindNode(*this, followTargetPath);
    if (!shadowTransform)
        shadowTransform = shadowPath.empty() ? &transform() : FindNode(*this, shadowPath);
    if (!shadowRenderer)
        if (Runtime::Transform* shadow = shadowTransform.Get())
            shadowRenderer = shadow->gameObject().GetComponent<Runtime::MeshRenderer>();
}

float Shadow::AlphaAt(float heightAboveGround) const {
    // Without a positive distance there is no ramp, and the division below would have no usable
    // divisor.
    if (!(fadeDistance > 0.0f))
        return heightAboveGround <= 0.0f ? maxAlpha : 0.0f;
    // With the default settings a height of 1 gives t = 0.5 and an alpha of 0.25; heights below
    // the ground clamp to full alpha.
    const float t = std::clamp(heightAboveGround / fadeDistance, 0.0f, 1.0f);
    return maxAlpha + (0.0f - maxAlpha) * t;
}

void Shadow::Follow() {
    Runtime::Transform* shadow = shadowTransform.Get();
    Runtime::Transform* target = followTarget.Get();
    if (shadow == nullptr || target == nullptr)
        return;
    const glm::vec3 at = target->position();
    const glm::vec3 forward = target->forward();
    // Heading comes from the horizontal part of the forward axis, so pitch and roll never tilt the
    // shadow.
    const float yaw = std::atan2(forward.x, forward.z);
    shadow->SetPositionAndRotation({at.x + lightDirection.x, height + lightDirection.y, at.z + lightDirection.z},
                                   glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f)));
    if (Runtime::MeshRenderer* renderer = shadowRenderer.Get())
        renderer->material().color.a = AlphaAt(at.y - height);
}

} // namespace Game
