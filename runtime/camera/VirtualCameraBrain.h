#pragma once

#include "runtime/camera/VirtualCamera.h"
#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"
#include "runtime/random/Random.h"

#include <cstdint>
#include <vector>

namespace Runtime {

class Camera;

// Sits beside the rendering camera and films through the live virtual camera: the enabled one
// (on an active object) that was enabled last. When the live camera changes, the pose and lens
// go over by `defaultBlend`, from wherever the picture was, even in the middle of a blend.
// Blends and impulses run on unscaled time, so they go on while the game is stopped or slowed.
//
// Impulses shake the picture: each adds a random offset of up to its amplitude (world units)
// that falls linearly to nothing over its duration; the directions come from the brain's own
// generator, seeded by `impulseSeed`, so a run shakes the same every time.
class VirtualCameraBrain final : public Cloneable<VirtualCameraBrain> {
public:
    CameraBlendDefinition defaultBlend;
    std::uint64_t impulseSeed = 7;

    VirtualCameraBrain() = default;
    VirtualCameraBrain(const VirtualCameraBrain& other)
        : Cloneable(other), defaultBlend(other.defaultBlend), impulseSeed(other.impulseSeed) {}

    [[nodiscard]] VirtualCamera* ActiveVirtualCamera() const { return live_.Get(); }
    [[nodiscard]] bool IsBlending() const { return blending_; }
    // The blended pose last given to the camera, before shake.
    [[nodiscard]] const CameraPose& output() const { return output_; }

    // Amplitude <= 0, duration <= 0 or either not finite: nothing.
    void GenerateImpulse(float amplitude, float duration);
    [[nodiscard]] bool HasImpulses() const { return !impulses_.empty(); }

    // One step of `unscaledDeltaTime` seconds: LateUpdate calls it; tests may too.
    void ManualUpdate(float unscaledDeltaTime);

protected:
    void LateUpdate() override;

private:
    struct Impulse {
        float amplitude;
        float duration;
        float elapsed;
    };
    [[nodiscard]] VirtualCamera* FindLive();
    void Apply(const CameraPose& pose);

    Ref<VirtualCamera> live_;
    CameraPose from_;
    CameraPose output_;
    float blendElapsed_ = 0.0f;
    float blendTime_ = 0.0f;
    bool blending_ = false;
    bool hasOutput_ = false;
    bool seeded_ = false; // at the first impulse, so `impulseSeed` may be set after creation
    std::vector<Impulse> impulses_;
    Random random_;
    std::vector<VirtualCamera*> cameras_; // the last search's, kept for its storage
};

} // namespace Runtime
