#include "game/camera/CameraController.h"

#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/render/Camera.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace Game {

void CameraController::Initialize() {
    Runtime::Camera* camera = gameObject().GetComponentInChildren<Runtime::Camera>(true);
    if (camera == nullptr) {
        Runtime::GameObject& object = gameObject().world().CreateGameObject("Game Camera");
        object.transform().SetParent(&transform(), false);
        camera = &object.AddComponent<Runtime::Camera>();
    }
    camera->gameObject().SetTag("MainCamera");
    camera_ = camera;
}

void CameraController::SetCameraType(CameraType type, int variant, bool /*instant*/) {
    const bool changed = type != type_ || variant != variant_;
    type_ = type;
    variant_ = variant;
    if (changed) {
        cameraTypeChanged.Raise(type);
        cameraChanged.Raise(type, variant);
    }
    Follow();
}

void CameraController::SetFarClipping(QualitySetting quality) {
    if (auto* camera = camera_.Get())
        camera->farClipPlane = static_cast<int>(quality) == 0 ? lowQualityFarClipping : farClipping;
}

void CameraController::SetCamerasAim(Runtime::Transform* aim) {
    aim_ = aim;
    Follow();
}

void CameraController::LateUpdate() { Follow(); }

void CameraController::Follow() {
    Runtime::Camera* camera = camera_.Get();
    Runtime::Transform* aim = aim_.Get();
    if (camera == nullptr || aim == nullptr)
        return;
    const glm::vec3 target = aim->position();
    const glm::vec3 position = target + menuOffset;
    const glm::vec3 direction = glm::normalize(target - position);
    const float yaw = std::atan2(direction.x, direction.z);
    const float pitch = std::asin(-direction.y);
    camera->transform().SetPositionAndRotation(position, glm::angleAxis(yaw, glm::vec3(0, 1, 0)) *
                                                             glm::angleAxis(pitch, glm::vec3(1, 0, 0)));
}

} // namespace Game
