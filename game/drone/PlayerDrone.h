#pragma once

#include "game/actors/ActorController.h"
#include "game/records/PlayerConfig.h"

#include <vector>

namespace Runtime {
class Transform;
}

namespace Game {

// The player's optional escort: an actor of its own that hovers beside the player's car and fires
// on the current encounter's enemy vehicles one after the other. It never reports its losses.
class PlayerDrone : public Runtime::Cloneable<PlayerDrone, ActorController> {
public:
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
};

} // namespace Game
