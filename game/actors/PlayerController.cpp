#include "game/actors/PlayerController.h"

#include "game/actors/VehicleController.h"

namespace Game {

void PlayerController::SetQuality(QualitySetting setting) {
    quality = static_cast<int>(setting);
    for (auto* vehicle : Vehicles())
        vehicle->SetQuality(setting);
}

void PlayerController::SetReferences(GameInput* input, Runtime::Camera* camera) {
    gameInput = input;
    gameCamera = camera;
}

void PlayerController::SetStats(float hitPoints, float rateOfFire, float damage, float range) {
    hp = hitPoints;
    rateOfFireModifier = rateOfFire;
    damageModifier = damage;
    randomRange = range;
    for (auto* vehicle : Vehicles()) {
        vehicle->maxHp = hitPoints;
        vehicle->currentHp = hitPoints;
    }
}

void PlayerController::SetArmor(int currentArmor) {
    armor = currentArmor;
    for (auto* vehicle : Vehicles())
        vehicle->currentArmor = static_cast<float>(currentArmor);
}

void PlayerController::SetDrone(bool drone) { hasDrone = drone; }

} // namespace Game
