/*
 * Chooses which virtual camera shows the car and couples slow motion to time scale and sound
 * pitch. Initialize finds or builds the real camera, its brain and a default set of views;
 * SetCameraType then enables one variant and disables the others, leaving the brain to cut or
 * blend. Slow motion is laid over this: starting it lowers the scale in the time arbiter, and
 * Update raises it back to 1 frame by frame. Initialize has to run before the first SetCameraType,
 * because it remembers the blend that later changes put back.
 */
#include "game/camera/CameraController.h"

#include "core/logging/Log.h"
#include "game/TimeScaleArbiter.h"
#include "runtime/audio/AudioEngine.h"
#include "runtime/audio/AudioOutput.h"
#include "runtime/camera/VirtualCameraBrain.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/render/Camera.h"
#include "runtime/routines/Routine.h"
#include "runtime/time/Time.h"

#include <algorithm>
#include <string>

namespace Game {

namespace {

const char* TypeName(CameraType type) {
    switch (type) {
    case CameraType::Menu: return "Menu";
    case CameraType::Front: return "Front";
    case CameraType::Left: return "Left";
    case CameraType::Back: return "Back";
    case CameraType::Right: return "Right";
    }
    return "Unknown";
}

// A list too short for a quality answers with its last entry; an empty one with nothing.
template <typename T> const T* ByQuality(const std::vector<T>& list, QualitySetting quality) {
    if (list.empty())
        return nullptr;
    // A negative quality counts as 0; cast directly to an unsigned index it would become huge and
    // select the last entry. With two entries, quality 2 gives min(2, 1) = 1, the last one.
    const auto index = static_cast<std::size_t>(std::max(static_cast<int>(quality), 0));
    return &list[std::min(index, list.size() - 1)];
}

} // namespace

// An arbiter set on the controller takes precedence over the global one, so pausing, slow motion
// and pitch all read the same source.
TimeScaleArbiter& CameraController::Arbiter() const {
    return timeScaleArbiter != nullptr ? *timeScaleArbiter : TimeScaleArbiter::Global();
}

bool CameraController::isPaused() const { return Arbiter().isFrozen(); }

// Objects already present are reused and only what is absent is created, so a scene may bring its
// own camera, brain, views or mixer group. Without any audio output the mixer stays null and the
// pitch is left alone.
void CameraController::Initialize() {
    Runtime::Camera* camera = gameObject().GetComponentInChildren<Runtime::Camera>(true);
    if (camera == nullptr) {
        Runtime::GameObject& object = gameObject().world().CreateGameObject("Game Camera");
        object.transform().SetParent(&transform(), false);
        camera = &object.AddComponent<Runtime::Camera>();
    }
    camera->gameObject().SetTag("MainCamera");
    gameCamera_ = camera;
    if (!cameraBrain) {
        auto* brain = camera->gameObject().GetComponent<Runtime::VirtualCameraBrain>();
        cameraBrain = brain != nullptr ? brain : &camera->gameObject().AddComponent<Runtime::VirtualCameraBrain>();
    }
    if (gameCameraTypes.empty())
        MakeDefaultCameras();

    // The step at scale 1 is known to the arbiter, so a game started while frozen divides by nothing.
    fixedDeltaTimeScale = Arbiter().fixedStepAtScaleOne();
    // Read before any camera change: SetCameraType writes this value back into the brain, so
    // reading it during a cut would make the cut the normal blend.
    lastBlend = cameraBrain->defaultBlend;

    if (audioMixer == nullptr)
        if (auto* output = Runtime::AudioOutput::Current())
            audioMixer = &output->engine();
    if (audioMixer != nullptr) {
        if (audioMixerGroup == nullptr) {
            audioMixerGroup = audioMixer->FindBus("Game");
            if (audioMixerGroup == nullptr)
                audioMixerGroup = &audioMixer->CreateBus("Game");
        }
        // Taken already when an earlier game scene exposed it on the same group.
        (void)audioMixer->ExposeParameter(std::string(Pitch), *audioMixerGroup, Runtime::AudioBusParameter::Pitch);
    }
    // Brings the pitch in line with the current time scale at once, as the scale may not be 1 when
    // the scene starts.
    SetAudioPitch();
}

void CameraController::MakeDefaultCameras() {
    struct Placement {
        CameraType type;
        glm::vec3 offset;    // variant 0
        glm::vec3 otherSide; // variant 1: higher, from a little further off
        glm::vec3 lookAt;    // from the car
    };
    // The car drives towards -x; its left is -z. Enemies keep their distance behind the car in
    // the front view, ahead of it in the back view and a few units ahead beside it in the side
    // views; each view frames them above the screen's centre line, where the crosshair goes, with
    // the car below or beside them. The level data asks for variants 0 and 1 of every view, the
    // steal and the boss outro for higher ones: variants 2 to 4 step the first two back.
    const Placement placements[] = {
        {CameraType::Menu, menuOffset, menuOffset, {0.0f, 0.8f, 0.0f}},
        {CameraType::Front, {-10.0f, 3.0f, 1.5f}, {-11.0f, 4.0f, -2.5f}, {0.0f, 0.8f, 0.0f}},
        {CameraType::Left, {-3.0f, 4.0f, -12.0f}, {-5.0f, 5.0f, -13.0f}, {-3.0f, -0.5f, 0.0f}},
        {CameraType::Back, {11.0f, 4.0f, 0.0f}, {12.0f, 5.0f, 2.5f}, {0.0f, 0.8f, 0.0f}},
        {CameraType::Right, {-3.0f, 4.0f, 12.0f}, {-5.0f, 5.0f, 13.0f}, {-3.0f, -0.5f, 0.0f}}};
    constexpr int kVariants = 5;
    // Each camera starts disabled, so none is live until SetCameraType picks one. Its far plane is
    // the last configured distance, or 500 without a list, until SetFarClipping replaces it.
    auto make = [this](const std::string& name, glm::vec3 offset, glm::vec3 lookAt) {
        Runtime::GameObject& object = gameObject().world().CreateGameObject(name);
        object.transform().SetParent(&transform(), false);
        auto& camera = object.AddComponent<Runtime::VirtualCamera>();
        camera.followOffset = offset;
        camera.lookAtOffset = lookAt;
        camera.farClipPlane = static_cast<float>(farClippings.empty() ? 500 : farClippings.back());
        camera.SetEnabled(false);
        return Runtime::Ref<Runtime::VirtualCamera>(&camera);
    };
    for (const Placement& placement : placements) {
        GameCameraType type;
        type.cameraType = placement.type;
        const int variants = placement.type == CameraType::Menu ? 1 : kVariants;
        for (int variant = 0; variant < variants; ++variant) {
            // Even variants use the first offset, odd ones the other side, and each further pair
            // stands 15 % further off. Front variant 3 is {-11, 4, -2.5} * 1.15 = {-12.65, 4.6,
            // -2.875}; variant 4 is {-10, 3, 1.5} * 1.3 = {-13, 3.9, 1.95}.
            const glm::vec3 offset =
                (variant % 2 == 0 ? placement.offset : placement.otherSide) * (1.0f + 0.15f * static_cast<float>(variant / 2));
            std::string name = std::string("VirtualCamera ") + TypeName(placement.type);
            if (variant > 0)
                name += " " + std::to_string(variant);
            // The slow-motion partner stands closer, at 60 % of the offset and then half a unit
            // up: front variant 0 goes from {-10, 3, 1.5} to {-6, 2.3, 0.9}.
            type.virtualCameraVariants.push_back(
                {make(name, offset, placement.lookAt),
                 make(name + " SlowMotion", offset * 0.6f + glm::vec3(0, 0.5f, 0), placement.lookAt)});
        }
        gameCameraTypes.push_back(std::move(type));
    }
}

void CameraController::SetCamerasAim(Runtime::Transform* target) {
    for (GameCameraType& type : gameCameraTypes)
        for (CameraTypeVariant& variant : type.virtualCameraVariants) {
            if (auto* camera = variant.virtualCamera.Get()) {
                camera->lookAt = target;
                camera->follow = target;
            }
            // Slow-motion cameras get no look-at target here, since StartSlowMotion gives them the
            // one to watch.
            if (auto* camera = variant.virtualCameraSlowMotion.Get())
                camera->follow = target;
        }
}

void CameraController::SetCameraType(CameraType cameraType, int variant, bool cutBlend) {
    // Drops a RestoreBlend still waiting from an earlier cut, so that at most one is pending.
    StopAllRoutines();
    if (auto* brain = cameraBrain.Get())
        brain->defaultBlend = cutBlend ? Runtime::CameraBlendDefinition{Runtime::CameraBlendDefinition::Style::Cut, 0.0f}
                                       : lastBlend;
    currentCameraType = cameraType;
    currentCameraTypeVariant = variant;
    // Every camera is visited, so the previous view goes off in the same pass. A variant the view
    // doesn't have, such as Menu 1 in the default set, leaves all of them disabled. Slow-motion
    // cameras go off too, but the time scale is not touched.
    for (GameCameraType& type : gameCameraTypes)
        for (std::size_t index = 0; index < type.virtualCameraVariants.size(); ++index) {
            CameraTypeVariant& entry = type.virtualCameraVariants[index];
            if (auto* camera = entry.virtualCamera.Get())
                camera->SetEnabled(type.cameraType == cameraType && static_cast<int>(index) == variant);
            if (auto* camera = entry.virtualCameraSlowMotion.Get())
                camera->SetEnabled(false);
        }
    if (cutBlend && gameObject().activeInHierarchy())
        StartRoutine(RestoreBlend());
    // Raised last, so listeners that ask for the current camera already get the new one.
    cameraTypeChanged.Raise(currentCameraType);
    cameraChanged.Raise(currentCameraType, currentCameraTypeVariant);
}

// The brain takes the cut in the LateUpdate of the frame the change was asked in (or of the next
// frame, when asked between frames); the end of that frame is the first moment to blend again.
Runtime::Routine CameraController::RestoreBlend() {
    co_await Runtime::EndOfFrame{};
    if (auto* brain = cameraBrain.Get())
        brain->defaultBlend = lastBlend;
}

// Gives null for a view that isn't in the list and for a negative or too large variant; the two
// getters below pass that null on, so their callers must check.
const CameraTypeVariant* CameraController::GetCurrentCameraVariant() const {
    for (const GameCameraType& type : gameCameraTypes)
        if (type.cameraType == currentCameraType) {
            if (currentCameraTypeVariant < 0 ||
                static_cast<std::size_t>(currentCameraTypeVariant) >= type.virtualCameraVariants.size())
                return nullptr;
            return &type.virtualCameraVariants[static_cast<std::size_t>(currentCameraTypeVariant)];
        }
    return nullptr;
}

Runtime::VirtualCamera* CameraController::GetCurrentCamera() const {
    const CameraTypeVariant* variant = GetCurrentCameraVariant();
    return variant != nullptr ? variant->virtualCamera.Get() : nullptr;
}

Runtime::VirtualCamera* CameraController::GetCurrentSlowMotionCamera() const {
    const CameraTypeVariant* variant = GetCurrentCameraVariant();
    return variant != nullptr ? variant->virtualCameraSlowMotion.Get() : nullptr;
}

// Time slows even when the current view has no slow-motion camera. The normal camera stays enabled
// underneath, which lets Update return to it just by disabling the slow one.
void CameraController::StartSlowMotion(Runtime::Transform* target) {
    if (auto* camera = GetCurrentSlowMotionCamera()) {
        camera->lookAt = target;
        camera->SetEnabled(true);
    }
    isSlowMotion = true;
    Arbiter().SetSlowMotion(slowDownFactor);
    SetAudioPitch();
}

void CameraController::StartSlowMotionForStaticEncounter() {
    isSlowMotion = true;
    Arbiter().SetSlowMotion(staticEncounterSlowDownFactor);
    // Makes Update return early, so the scale is held instead of easing back to 1. The view stays
    // on its normal camera.
    stayInSlowMotion = true;
    SetAudioPitch();
}

// Maps scale 0 to 1 onto pitch 0.5 to 1, so sound drops less than time does: a scale of 0.2 gives
// 0.6. It must be called after each change of scale, as nothing here follows the arbiter by
// itself.
void CameraController::SetAudioPitch() {
    if (audioMixer == nullptr)
        return;
    (void)audioMixer->SetFloat(Pitch, 0.5f + 0.5f * std::clamp(Arbiter().scale(), 0.0f, 1.0f));
}

// The camera keeps its look-at target; SetCamerasAim sets the follow target again.
void CameraController::ClearCurrentCameraFollow() {
    if (auto* camera = GetCurrentCamera())
        camera->follow = nullptr;
}

// Far plane and fog come from separate lists, and an empty list leaves its own setting as it was.
// The real camera is set along with the virtual ones, so both hold the same distance.
void CameraController::SetFarClipping(QualitySetting quality) {
    if (const int* far = ByQuality(farClippings, quality)) {
        const auto value = static_cast<float>(*far);
        for (GameCameraType& type : gameCameraTypes)
            for (CameraTypeVariant& variant : type.virtualCameraVariants) {
                if (auto* camera = variant.virtualCamera.Get())
                    camera->farClipPlane = value;
                if (auto* camera = variant.virtualCameraSlowMotion.Get())
                    camera->farClipPlane = value;
            }
        if (auto* camera = gameCamera_.Get())
            camera->farClipPlane = value;
    }
    if (const glm::vec2* range = ByQuality(qualityFogRanges, quality)) {
        Runtime::FogSettings& fog = gameObject().world().renderSettings().fog;
        fog.enabled = true;
        fog.startDistance = range->x;
        fog.endDistance = range->y;
    }
}

void CameraController::Update() {
    if (!isSlowMotion || stayInSlowMotion || isPaused())
        return;
    TimeScaleArbiter& arbiter = Arbiter();
    // Uses unscaled time, because scaled time would slow the recovery itself. The scale climbs
    // evenly by 1 / slowDownLength a second: from 0.2 with a length of 2, full speed returns after
    // 1.6 seconds. A length of zero or less jumps straight to 1 and avoids the division.
    const float next = slowDownLength > 0.0f ? arbiter.slowMotion() + Runtime::Time::unscaledDeltaTime() / slowDownLength
                                             : 1.0f;
    if (next < 1.0f) {
        arbiter.SetSlowMotion(next);
        SetAudioPitch();
        return;
    }
    // Reached once the scale would hit 1. The exact 1 is written so that no overshoot remains, and
    // clearing the flag stops further updates.
    if (auto* camera = GetCurrentSlowMotionCamera())
        camera->SetEnabled(false);
    arbiter.SetSlowMotion(1.0f);
    SetAudioPitch();
    isSlowMotion = false;
}

} // namespace Game
