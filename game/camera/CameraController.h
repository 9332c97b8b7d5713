#pragma once

#include "core/facade/IAudioService.h"
#include "game/records/GameEnums.h"
#include "runtime/base/Event.h"
#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"
#include "runtime/render/Camera.h"

#include <glm/vec3.hpp>

namespace Runtime {
class Transform;
}

namespace Game {

// The game's cameras. This first form has one: the menu camera, which follows its aim (the
// player's vehicle) from a fixed offset. The far clipping follows the quality level.
class CameraController final : public Runtime::Cloneable<CameraController> {
public:
    glm::vec3 menuOffset{-7.0f, 4.5f, -9.0f};
    float lowQualityFarClipping = 120.0f;
    float farClipping = 300.0f;
    bool isPaused = false;

    // Every sound goes through this group (none: the master bus).
    Velmora::Audio::AudioMixerGroup audioMixerGroup = nullptr;

    Runtime::Event<CameraType> cameraTypeChanged;
    Runtime::Event<CameraType, int> cameraChanged;

    CameraController() = default;
    CameraController(const CameraController& other)
        : Cloneable(other), menuOffset(other.menuOffset), lowQualityFarClipping(other.lowQualityFarClipping),
          farClipping(other.farClipping) {}

    // Finds the game camera below its object (or makes one).
    void Initialize();
    void SetCameraType(CameraType type, int variant, bool instant);
    void SetFarClipping(QualitySetting quality);
    void SetCamerasAim(Runtime::Transform* aim);

    [[nodiscard]] Runtime::Camera* gameCamera() const { return camera_.Get(); }
    [[nodiscard]] CameraType currentType() const { return type_; }
    [[nodiscard]] int currentVariant() const { return variant_; }

protected:
    void LateUpdate() override;

private:
    void Follow();

    Runtime::Ref<Runtime::Camera> camera_;
    Runtime::Ref<Runtime::Transform> aim_;
    CameraType type_ = CameraType::Menu;
    int variant_ = 0;
};

} // namespace Game
