#include "game/enemies/CarController.h"

namespace Game {

CarController::CarController(const CarController& other) : Cloneable(other), canCharge(other.canCharge) {}

bool CarController::Dodge(float /*direction*/) { return !isCharging; }

void CarController::AllowCharge(float /*direction*/) {}

void CarController::ChargeHitImpact(float /*direction*/) {}

void CarController::ChangeChargeState(ChargeState state) {
    currentChargeState = state;
    ChargeStateChanged.Raise(state);
}

} // namespace Game
