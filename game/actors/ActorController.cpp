#include "game/actors/ActorController.h"

#include "game/actors/VehicleController.h"
#include "runtime/objects/GameObject.h"

namespace Game {

std::vector<VehicleController*> ActorController::Vehicles() const {
    return gameObject().GetComponentsInChildren<VehicleController>(true);
}

VehicleController* ActorController::FirstVehicle() const {
    const auto vehicles = Vehicles();
    return vehicles.empty() ? nullptr : vehicles.front();
}

void ActorController::Initialize(GameController* controller, bool /*isEnemy*/) {
    gameController_ = controller;
    initialized = true;
}

} // namespace Game
