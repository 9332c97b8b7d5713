#pragma once

#include "game/actors/VehicleController.h"
#include "runtime/objects/Ref.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace Runtime {
class PathCart;
class Transform;
} // namespace Runtime

namespace Game {

// An enemy that flies: its body follows a path cart along a waypoint path (the cart and the body
// share a parent, so the body takes the cart's local position), its rotors spin, and when shot
// down it is thrown sideways and up, tumbling, while its rotors wind down.
//
// The path is scaled by the lane weave's z (-1 mirrors it to the other side) from the waypoints
// the cart had when the flight first started, so a second start does not scale it again; a scale
// of 0 or one that is not a number counts as 1.
class AircraftController : public Runtime::Cloneable<AircraftController, VehicleController> {
public:
    std::vector<Runtime::Ref<Runtime::Transform>> rotors;
    // Degrees per second per unit of rotor speed, by rotor; a rotor without an entry stays still.
    std::vector<glm::vec3> rotorsRotationAxis;
    Runtime::Ref<Runtime::PathCart> dollyCart;
    Runtime::Ref<Runtime::Transform> followTransform;
    glm::vec3 destroyedRotationAxis{1.0f, 1.0f, 1.0f};
    float rotorSpeed = 0.0f;
    bool ignoreMovement = false;
    float currentRotorSpeed = 0.0f;

    // Template paths of the nodes above, found when the aircraft wakes.
    std::vector<std::string> rotorsPaths;
    std::string dollyCartPath;
    std::string followTransformPath;

    AircraftController() = default;
    AircraftController(const AircraftController& other);

    void Initialize(ActorController* actor, bool player, bool hasExplosives, DestroyablePart* driverReference) override;
    void DestroyVehicle(glm::vec3 explosionPoint, bool explosion) override;
    void AddExplosionOnDestroy(Runtime::Rigidbody& rigidBody, glm::vec3 point) override;
    void MoveVehicle() override;
    void StartMovement(float speed, Runtime::Transform* targetTransform) override;

protected:
    void Awake() override;
    void Update() override;

private:
    std::vector<glm::vec3> originalWaypoints_;
    bool waypointsKept_ = false;
};

} // namespace Game
