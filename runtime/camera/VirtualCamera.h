#pragma once

#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

namespace Runtime {

class Transform;

// Where a camera is and what its lens is: what a virtual camera asks for and what the brain
// gives the rendering camera.
struct CameraPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f; // vertical, degrees
    float farClipPlane = 1000.0f;
};

// How the brain goes from one live virtual camera to the next: at once, or eased in and out
// over `time` seconds of unscaled time (a stopped game still blends).
struct CameraBlendDefinition {
    enum class Style : std::int32_t { Cut = 0, EaseInOut = 1 };
    Style style = Style::EaseInOut;
    float time = 2.0f;
    bool operator==(const CameraBlendDefinition&) const = default;
};

// A camera position the game can switch to. It follows a target (at the target's position plus
// `followOffset`, in world axes) and looks at a target (its position plus `lookAtOffset`); without
// a follow target it stays at its own transform, without a look-at target it keeps its rotation.
// The brain films through the virtual camera enabled most recently.
class VirtualCamera final : public Cloneable<VirtualCamera> {
public:
    Ref<Transform> follow;
    Ref<Transform> lookAt;
    glm::vec3 followOffset{0.0f, 3.0f, -8.0f};
    glm::vec3 lookAtOffset{0.0f};
    float fieldOfView = 60.0f;
    float farClipPlane = 1000.0f;

    VirtualCamera() = default;
    VirtualCamera(const VirtualCamera& other)
        : Cloneable(other), follow(other.follow), lookAt(other.lookAt), followOffset(other.followOffset),
          lookAtOffset(other.lookAtOffset), fieldOfView(other.fieldOfView), farClipPlane(other.farClipPlane) {}

    // The pose it asks for now (and its transform is moved there).
    [[nodiscard]] CameraPose State() const;
    // Larger for a later enabling; 0 while disabled.
    [[nodiscard]] std::uint64_t activationStamp() const { return activationStamp_; }

    // The rotation that looks along `direction` with y up (identity for a zero direction).
    [[nodiscard]] static glm::quat LookRotation(glm::vec3 direction);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::uint64_t activationStamp_ = 0;
};

} // namespace Runtime
