#pragma once

#include <cstdint>

#include "runtime/base/Event.h"
#include "runtime/objects/Component.h"

namespace Game {

enum class QualitySetting : std::int32_t;

// One vehicle of an actor: it drives along -x at its target velocity (kinematic, each physics
// step) and keeps its hit points and armour. Damage, looks and wheels come with the vehicle body.
class VehicleController : public Runtime::Cloneable<VehicleController> {
public:
    float targetVelocity = 0.0f;
    float targetPosition = 0.0f;
    float maxHp = 100.0f;
    float currentHp = 100.0f;
    float currentArmor = 0.0f;
    int quality = 2;

    // The vehicle and the damage it took.
    Runtime::Event<VehicleController&, float> DamageReceived;

    VehicleController() = default;
    // A copy keeps the settings, not the listeners.
    VehicleController(const VehicleController& other)
        : Cloneable(other), targetVelocity(other.targetVelocity), targetPosition(other.targetPosition),
          maxHp(other.maxHp), currentHp(other.currentHp), currentArmor(other.currentArmor),
          quality(other.quality) {}

    void SetVelocity(float velocity) { targetVelocity = velocity; }
    void UpdateLookAheadPosition(float offset);
    void SetQuality(QualitySetting setting);
    [[nodiscard]] bool IsDestroyed() const { return currentHp <= 0.0f; }

protected:
    void FixedUpdate() override;
};

} // namespace Game
