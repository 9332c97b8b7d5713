#pragma once

#include "game/actors/VehicleController.h"
#include "runtime/base/Event.h"
#include "runtime/objects/Ref.h"
#include "runtime/routines/Routine.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Runtime {
class Collider;
class ParticleSystem;
class Transform;
class WheelCollider;
} // namespace Runtime

namespace Game {

class DestroyablePart;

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
//
// A car's front is its local -x, the way the road runs. Cars move kinematically; their wheels only spin, until a tyre is shot off and that wheel rests
// on its rim, following the wheel's pose. The runtime has no tyre forces, so a car set to be
// driven by its wheels (`usePhysic`) computes its steering and torque but is not moved: no
// shipped car uses it.
//
// The ram, the return to the lane, the knock-back of a rammed car and the dodge are routines of
// the car; starting one of the scripted moves stops whatever the car was running.
//
// Templates may name the nodes by path; without paths, the wheels are the car's own wheel
// components in hierarchy order, the visible wheel of each is the first part below it and its dust
// and sparks the effects named "Dust" and "Sparks" below it.
class CarController : public Runtime::Cloneable<CarController, VehicleController> {
public:
    std::vector<Runtime::Ref<Runtime::WheelCollider>> wheels;
    // The visible wheel of wheel i is entry i.
    std::vector<Runtime::Ref<DestroyablePart>> wheelsDestroyables;
    // By wheel index; may be shorter or hold empty entries.
    std::vector<Runtime::Ref<Runtime::ParticleSystem>> wheelsSparkParticles;
    std::vector<Runtime::Ref<Runtime::ParticleSystem>> wheelsDustParticles;
    // May ram when it is the last enemy.
    bool canCharge = false;
    bool usePhysic = false;
    // Steering limit (degrees) and turning rate (degrees per second).
    float maxAngle = 30.0f;
    Runtime::Ref<Runtime::ParticleSystem> hitSparksParticles;
    // Sideways speed, units per second; what is left of the current forward/backward sweep.
    float moveSpeed = 0.0f;
    float moveX = 0.0f;
    // Sideways speed factor while charging (z only).
    glm::vec3 chargeCenterOffset{0.0f};
    glm::vec3 lookAheadPos{0.0f};
    Runtime::Ref<Runtime::Transform> cachedTargetTransform;
    // A scripted sideways move (ram, return, dodge or knock-back) is running.
    bool isCharging = false;
    bool allowCharge = false;
    float chargeDirection = 0.0f;
    float lastChargeTime = 0.0f;
    // Sideways look offset while charging.
    float chargeAngle = 0.0f;
    Runtime::Event<ChargeState> ChargeStateChanged;
    ChargeState currentChargeState = ChargeState::None;

    // Template paths of the nodes above, found when the car wakes.
    std::vector<std::string> wheelsPaths;
    std::vector<std::string> wheelsDestroyablesPaths;
    std::vector<std::string> wheelsSparkParticlesPaths;
    std::vector<std::string> wheelsDustParticlesPaths;
    std::string hitSparksParticlesPath;

    CarController() = default;
    // A copy keeps the settings, not the listeners.
    CarController(const CarController& other);

    void Initialize(ActorController* actor, bool player, bool hasExplosives, DestroyablePart* driverReference) override;
    void DestroyVehicle(glm::vec3 explosionPoint, bool explosion) override;
    void HandleTriggerContact(Runtime::Collider& collider) override;
    void MoveVehicle() override;
    void StartMovement(float speed, Runtime::Transform* targetTransform) override;
    void OnPartDestroyed(DestroyablePart& part) override;

    // The player's car steps aside (+1 or -1 along z); false while another scripted move runs.
    bool Dodge(float direction);
    // The last enemy may ram toward `direction`.
    void AllowCharge(float direction);
    // This car was rammed from `direction` and is knocked aside.
    void ChargeHitImpact(float direction);
    void ChangeChargeState(ChargeState state);

    // What the wheels were last told (degrees; newton metres).
    [[nodiscard]] float steeringAngle() const { return steeringAngle_; }
    [[nodiscard]] float motorTorque() const { return motorTorque_; }

protected:
    void Awake() override;
    void Update() override;

private:
    Runtime::Routine Charge();
    Runtime::Routine Return();
    Runtime::Routine KnockBack(float direction);
    Runtime::Routine DodgeAside(float direction);
    // Every frame while the car is beyond its lane on the side of `direction`.
    Runtime::Routine BackToLane(float direction);
    [[nodiscard]] bool BeyondLane(float direction) const;
    void UpdateSteering();
    void UpdateWheel(std::size_t index);

    float steeringAngle_ = 0.0f;
    float motorTorque_ = 0.0f;
};

} // namespace Game
