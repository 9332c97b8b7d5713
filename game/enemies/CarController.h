#pragma once

#include "game/actors/VehicleController.h"
#include "runtime/base/Event.h"

#include <cstdint>

namespace Game {

// The progress of a ram, as the ramming car publishes it.
enum class ChargeState : std::int32_t {
    None = 0,
    Start = 1,      // winding up
    Positioned = 2, // lunging: a contact now rams
    Hit = 3,        // rammed
    Back = 4,       // returning to the lane
    Finished = 5,
};

// The body of every wheeled car, the player's and the enemies': wheels, a weaving drive, and the
// ram of the last enemy of a side-view encounter, which the player's car may dodge.
class CarController : public Runtime::Cloneable<CarController, VehicleController> {
public:
    // May ram when it is the last enemy.
    bool canCharge = false;
    // A scripted sideways move (ram, return, dodge or knock-back) is running.
    bool isCharging = false;
    ChargeState currentChargeState = ChargeState::None;
    Runtime::Event<ChargeState> ChargeStateChanged;

    CarController() = default;
    // A copy keeps the settings, not the listeners.
    CarController(const CarController& other);

    // The player's car steps aside (+1 or -1 along z); false while another scripted move runs.
    bool Dodge(float direction);
    // The last enemy may ram toward `direction`.
    void AllowCharge(float direction);
    // This car was rammed from `direction` and is knocked aside.
    void ChargeHitImpact(float direction);
    void ChangeChargeState(ChargeState state);
};

} // namespace Game
