#pragma once

#include "core/facade/IAudioService.h"
#include "game/records/GameEnums.h"
#include "runtime/base/Event.h"
#include "runtime/camera/VirtualCamera.h"
#include "runtime/camera/VirtualCameraBrain.h"
#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"
#include "runtime/render/Camera.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <string_view>
#include <vector>

namespace Runtime {
class AudioEngine;
class Transform;
} // namespace Runtime

namespace Game {

class TimeScaleArbiter;

// One way of filming a camera type: its main virtual camera and, optionally, the one that takes
// over during a kill's slow motion.
struct CameraTypeVariant {
    Runtime::Ref<Runtime::VirtualCamera> virtualCamera;
    Runtime::Ref<Runtime::VirtualCamera> virtualCameraSlowMotion;
};

// The side of the player's vehicle a camera films from, with its variants.
struct GameCameraType {
    CameraType cameraType = CameraType::Menu;
    std::vector<CameraTypeVariant> virtualCameraVariants;
};

// Chooses the virtual camera that films the game (by camera type and variant; the brain on the
// rendering camera blends to it), runs the slow motion after a kill and during a static
// encounter, ties the audio pitch to the game speed and sets far clipping and fog by quality.
// Game time goes through the time-scale arbiter: slow motion is its factor, and its ramp waits
// while anything freezes the game.
class CameraController final : public Runtime::Cloneable<CameraController> {
public:
    static constexpr std::string_view Pitch = "Pitch";

    float slowDownFactor = 0.05f;
    float staticEncounterSlowDownFactor = 0.1f;
    float slowDownLength = 2.0f; // real seconds from time scale 0 to 1
    // The mixer whose "Pitch" follows the game speed (none: the current audio output's).
    Runtime::AudioEngine* audioMixer = nullptr;
    // Every sound goes through this group (made below the master group at `Initialize` when none).
    Velmora::Audio::AudioMixerGroup audioMixerGroup = nullptr;
    // Per quality: fog start (x) and end (y) distance; a short list uses its last entry.
    std::vector<glm::vec2> qualityFogRanges{{60.0f, 190.0f}, {90.0f, 290.0f}, {150.0f, 490.0f}};
    std::vector<int> farClippings{200, 300, 500};
    Runtime::Ref<Runtime::VirtualCameraBrain> cameraBrain;
    std::vector<GameCameraType> gameCameraTypes;
    // The menu camera's place beside its aim when the cameras are made here.
    glm::vec3 menuOffset{-7.0f, 4.5f, -9.0f};
    bool isSlowMotion = false;
    bool stayInSlowMotion = false;
    float fixedDeltaTimeScale = 0.0f;
    CameraType currentCameraType = CameraType::Menu;
    int currentCameraTypeVariant = 0;
    Runtime::CameraBlendDefinition lastBlend;
    // Holds and slow motion (none: the game's arbiter).
    TimeScaleArbiter* timeScaleArbiter = nullptr;

    Runtime::Event<CameraType> cameraTypeChanged;
    Runtime::Event<CameraType, int> cameraChanged;

    CameraController() = default;
    CameraController(const CameraController& other)
        : Cloneable(other), slowDownFactor(other.slowDownFactor),
          staticEncounterSlowDownFactor(other.staticEncounterSlowDownFactor), slowDownLength(other.slowDownLength),
          qualityFogRanges(other.qualityFogRanges), farClippings(other.farClippings), menuOffset(other.menuOffset) {}

    // Finds the rendering camera and its brain below its object (or makes them), and, without any
    // camera types, makes one virtual camera with a slow-motion partner per type.
    void Initialize();
    void SetCamerasAim(Runtime::Transform* target);
    void SetCameraType(CameraType cameraType, int variant, bool cutBlend);
    [[nodiscard]] const CameraTypeVariant* GetCurrentCameraVariant() const;
    [[nodiscard]] Runtime::VirtualCamera* GetCurrentCamera() const;
    [[nodiscard]] Runtime::VirtualCamera* GetCurrentSlowMotionCamera() const;
    void StartSlowMotion(Runtime::Transform* target);
    void StartSlowMotionForStaticEncounter();
    void SetAudioPitch();
    void ClearCurrentCameraFollow();
    void SetFarClipping(QualitySetting quality);

    // Anything holds game time (the pause window, a tutorial, an interstitial).
    [[nodiscard]] bool isPaused() const;
    [[nodiscard]] Runtime::Camera* gameCamera() const { return gameCamera_.Get(); }
    [[nodiscard]] CameraType currentType() const { return currentCameraType; }
    [[nodiscard]] int currentVariant() const { return currentCameraTypeVariant; }

protected:
    void Update() override;

private:
    [[nodiscard]] TimeScaleArbiter& Arbiter() const;
    void MakeDefaultCameras();
    Runtime::Routine RestoreBlend();

    Runtime::Ref<Runtime::Camera> gameCamera_;
};

} // namespace Game
