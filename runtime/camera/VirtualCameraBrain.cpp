/*
 * Each step picks the live virtual camera, blends towards its pose, adds shake and writes the
 * result to this object's transform and Camera. A change of live camera keeps the last unshaken
 * output as the blend's start, while the target pose is asked for anew each step, so a blend can
 * chase a moving camera. Impulses wait in a list until ManualUpdate() applies and ages them.
 */
#include "runtime/camera/VirtualCameraBrain.h"

#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/render/Camera.h"
#include "runtime/time/Time.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>

namespace Runtime {

namespace {

CameraPose Mix(const CameraPose& from, const CameraPose& to, float t) {
    CameraPose pose;
    pose.position = glm::mix(from.position, to.position, t);
    pose.rotation = glm::slerp(from.rotation, to.rotation, t);
    pose.fieldOfView = from.fieldOfView + (to.fieldOfView - from.fieldOfView) * t;
    pose.farClipPlane = from.farClipPlane + (to.farClipPlane - from.farClipPlane) * t;
    return pose;
}

} // namespace

void VirtualCameraBrain::GenerateImpulse(float amplitude, float duration) {
    if (!(amplitude > 0.0f) || !(duration > 0.0f) || !std::isfinite(amplitude) || !std::isfinite(duration))
        return;
    if (!seeded_) {
        random_.Seed(impulseSeed);
        seeded_ = true;
    }
    impulses_.push_back({amplitude, duration, 0.0f});
}

VirtualCamera* VirtualCameraBrain::FindLive() {
    VirtualCamera* best = nullptr;
    gameObject().world().FindObjectsOfType(cameras_);
    for (VirtualCamera* camera : cameras_)
        if (camera->isActiveAndEnabled() && (best == nullptr || camera->activationStamp() > best->activationStamp()))
            best = camera;
    return best;
}

void VirtualCameraBrain::LateUpdate() { ManualUpdate(Time::unscaledDeltaTime()); }

void VirtualCameraBrain::ManualUpdate(float unscaledDeltaTime) {
    const float dt = std::isfinite(unscaledDeltaTime) ? std::max(unscaledDeltaTime, 0.0f) : 0.0f;
    VirtualCamera* live = FindLive();
    if (live != live_.Get()) {
        // The first picture has nothing to blend from and a missing camera nothing to blend to, so
        // both switch at once.
        const bool cut = !hasOutput_ || defaultBlend.style == CameraBlendDefinition::Style::Cut ||
                         !(defaultBlend.time > 0.0f) || live == nullptr;
        live_ = live;
        blending_ = !cut;
        blendElapsed_ = 0.0f;
        blendTime_ = defaultBlend.time;
        // The output is stored without shake, so a new blend does not start from a momentary jolt.
        from_ = output_;
    } else if (blending_) {
        blendElapsed_ += dt;
    }
    // Leaves before the impulses are aged, so they wait until a camera is live again; the picture
    // stays at the last pose.
    if (live == nullptr)
        return;
    CameraPose pose = live->State();
    if (blending_) {
        if (blendElapsed_ >= blendTime_) {
            blending_ = false;
        } else {
            // Half a second into a 2 second blend t is 0.25, and the smoothing below turns it into
            // a weight of about 0.156.
            const float t = blendElapsed_ / blendTime_;
            pose = Mix(from_, pose, t * t * (3.0f - 2.0f * t));
        }
    }
    glm::vec3 shake{0.0f};
    for (Impulse& impulse : impulses_) {
        // Finished impulses were erased in the step before, so this is above 0 and at most 1.
        // Amplitude 0.2 over 0.4 seconds, 0.1 seconds in, still shakes by up to 0.15.
        const float left = 1.0f - impulse.elapsed / impulse.duration;
        shake += random_.insideUnitSphere() * (impulse.amplitude * left);
        // Aged after use, so a new impulse starts at full strength.
        impulse.elapsed += dt;
    }
    std::erase_if(impulses_, [](const Impulse& impulse) { return impulse.elapsed >= impulse.duration; });
    output_ = pose;
    hasOutput_ = true;
    CameraPose shaken = pose;
    shaken.position += shake;
    Apply(shaken);
}

void VirtualCameraBrain::Apply(const CameraPose& pose) {
    gameObject().transform().SetPositionAndRotation(pose.position, pose.rotation);
    if (Camera* camera = gameObject().GetComponent<Camera>()) {
        camera->fieldOfView = pose.fieldOfView;
        camera->farClipPlane = pose.farClipPlane;
    }
}

} // namespace Runtime
