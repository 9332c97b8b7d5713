#pragma once

#include <cstdint>

#include "game/actors/ActorController.h"

namespace Runtime {
class Camera;
}

namespace Game {

class GameInput;
enum class QualitySetting : std::int32_t;

// The player's actor. This first form keeps what the game flow hands it (quality, input and
// camera, stats, armour, drone) and passes quality and armour to its vehicles.
class PlayerController final : public Runtime::Cloneable<PlayerController, ActorController> {
public:
    float targetVelocity = 50.0f;

    float hp = 0.0f;
    float rateOfFireModifier = 1.0f;
    float damageModifier = 1.0f;
    float randomRange = 0.0f;
    int armor = 0;
    bool hasDrone = false;
    int quality = 2;
    GameInput* gameInput = nullptr;
    Runtime::Camera* gameCamera = nullptr;

    void SetQuality(QualitySetting setting);
    void SetReferences(GameInput* input, Runtime::Camera* camera);
    void SetStats(float hitPoints, float rateOfFire, float damage, float range);
    void SetArmor(int currentArmor);
    void SetDrone(bool drone);
};

} // namespace Game
