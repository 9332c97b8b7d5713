#pragma once

#include "game/actors/ActorController.h"
#include "game/records/PlayerConfig.h"
#include "runtime/objects/Ref.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace Runtime {
class Transform;
}

namespace Game {

// Where the drone hovers beside the player's car in one camera view: one offset per camera
// variant of that view.
struct DronePositionOffset {
    CameraType cameraType = CameraType::Menu;
    std::vector<glm::vec3> cameraVariantOffsets;
};

// The player's optional escort: an actor of its own that hovers beside the player's car and fires
// on the current encounter's enemy vehicles one after the other. It never reports its losses.
//
// It follows in the physics step, easing its offset toward the current view's (0.3 s) and its
// body toward the car plus that offset (0.01 s), both critically damped. It fires every frame;
// no weapon switch serves its gunners, so an empty magazine is refilled as soon as its cool-down
// allows.
class PlayerDrone : public Runtime::Cloneable<PlayerDrone, ActorController> {
public:
    Runtime::Ref<Runtime::Transform> followTransform;
    std::vector<DronePositionOffset> cameraVariantsOffsets;
    glm::vec3 currentOffset{0.0f};
    glm::vec3 followOffsetVelocity{0.0f};
    glm::vec3 followVelocity{0.0f};
    glm::vec3 currentTargetPositionOffset{0.0f};
    std::vector<Runtime::Ref<VehicleController>> targets;
    std::int32_t currentTarget = 0;

    PlayerDrone() = default;
    // A copy keeps the offset table, not the follow node, the targets or the filters' state.
    PlayerDrone(const PlayerDrone& other);

    void OnVehicleDestroyed(VehicleController& vehicle) override;
    void OnPartDestroyed(VehicleController& vehicle, DestroyablePart& part) override;
    void HandleTriggerContact(Runtime::Collider& collider) override;

    // Switched on beside `follow` (the player's first vehicle).
    void Activate(Runtime::Transform* follow);
    void SetStats(float rateOfFireModifier, float damageModifier, const std::vector<WeaponData>& weaponsData);
    void DestroyDrone();
    void SetCameraType(CameraType cameraType, int cameraVariant);
    // All vehicles of all the encounter's enemies, in enemy order.
    void SetEnemyVehiclesList(const std::vector<VehicleController*>& enemies);

protected:
    void FixedUpdate() override;
    void Update() override;
};

} // namespace Game
