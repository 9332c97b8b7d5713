#pragma once

#include "game/records/GameEnums.h"
#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace Runtime {
class GameObject;
}

namespace Game {

// One piece of a world's road, on the world's chunk template: its length along x, where the
// player starts on it, the world's look (fog and sky colour, the reflection cube's name) and the
// camera an inserted shop encounter uses. Decoration that would stand between a side camera and
// the car is hidden while such a camera films; the template names it by path below the chunk
// (`disableOnRightCameraPaths`), found when the chunk wakes.
class Chunk final : public Runtime::Cloneable<Chunk> {
public:
    float width = 40.0f;
    glm::vec3 playerSpawnPosition{0.0f};
    std::string reflectionProbe;
    glm::vec4 fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    glm::vec4 skyBox{0.19f, 0.30f, 0.47f, 1.0f};
    CameraType shopCameraType = CameraType::Left;
    int shopCameraVariant = 0;
    std::vector<std::string> disableOnRightCameraPaths;
    std::vector<Runtime::Ref<Runtime::GameObject>> disableOnRightCamera;

    Chunk() = default;
    Chunk(const Chunk& other)
        : Cloneable(other), width(other.width), playerSpawnPosition(other.playerSpawnPosition),
          reflectionProbe(other.reflectionProbe), fogColor(other.fogColor), skyBox(other.skyBox),
          shopCameraType(other.shopCameraType), shopCameraVariant(other.shopCameraVariant),
          disableOnRightCameraPaths(other.disableOnRightCameraPaths), disableOnRightCamera(other.disableOnRightCamera) {}

    void CameraTypeChanged(CameraType cameraType);

protected:
    void Awake() override;
};

} // namespace Game
