#pragma once

#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"

#include <glm/vec3.hpp>

#include <string>

namespace Runtime {
class MeshRenderer;
class Transform;
} // namespace Runtime

namespace Game {

// A blob shadow under a vehicle: it stays on the ground at `height`, offset along the light,
// turns with the vehicle's heading only, and fades out as the vehicle rises `fadeDistance` above
// the ground (with no fade distance it shows only while the vehicle is at or below the ground).
class Shadow final : public Runtime::Cloneable<Shadow> {
public:
    Runtime::Ref<Runtime::Transform> followTarget;
    float height = 0.02f;
    glm::vec3 lightDirection{0.0f};
    Runtime::Ref<Runtime::Transform> shadowTransform;
    Runtime::Ref<Runtime::MeshRenderer> shadowRenderer;
    float maxAlpha = 0.5f;
    float fadeDistance = 2.0f;
    // Template paths (empty target: this object; empty shadow: this object).
    std::string followTargetPath;
    std::string shadowPath;

    // The alpha for a target this far above the shadow's height.
    [[nodiscard]] float AlphaAt(float heightAboveGround) const;
    // One frame's placement; Update calls it.
    void Follow();

protected:
    void Awake() override;
    void Update() override { Follow(); }
};

} // namespace Game
