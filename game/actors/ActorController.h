#pragma once

#include "runtime/objects/Component.h"

#include <vector>

namespace Game {

class GameController;
class VehicleController;

// Base of the player, the drone and every enemy: one or more vehicles, destroyed when all of
// them are. This first form keeps what it is given; behaviour comes with the actors.
class ActorController : public Runtime::Component {
public:
    bool initialized = false;
    bool isDestroyed = false;
    float destroyedTime = 0.0f;

    // The actor's vehicles below its object, in hierarchy order.
    [[nodiscard]] std::vector<VehicleController*> Vehicles() const;
    // The first of them; null when the actor has none.
    [[nodiscard]] VehicleController* FirstVehicle() const;

    virtual void Initialize(GameController* controller, bool isEnemy);

protected:
    ActorController() = default;
    ActorController(const ActorController& other)
        : Component(other), initialized(false), isDestroyed(other.isDestroyed),
          destroyedTime(other.destroyedTime) {}

    GameController* gameController_ = nullptr;
};

} // namespace Game
