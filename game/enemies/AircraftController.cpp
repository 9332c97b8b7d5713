/*
 * Flies a vehicle along the path of a PathCart and turns its rotors. Awake resolves node paths
 * into references, Initialize parks the cart at the start, and StartMovement scales the path and
 * sets the cart going. Update then copies the cart's local position to the follow node each frame.
 * DestroyVehicle stops the cart, and once the vehicle counts as destroyed, Update lets the rotors
 * run down.
 */
#include "game/enemies/AircraftController.h"

#include "game/templates/NodePath.h"
#include "runtime/camera/PathCart.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/time/Time.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace Game {
namespace {

constexpr float kRotorWindDown = 0.98f; // per frame, once shot down
constexpr float kRotorStill = 0.1f;

} // namespace

// originalWaypoints_ and waypointsKept_ are left out, as they belong to the source's own cart.
AircraftController::AircraftController(const AircraftController& other)
    : Cloneable(other), rotors(other.rotors), rotorsRotationAxis(other.rotorsRotationAxis), dollyCart(other.dollyCart),
      followTransform(other.followTransform), destroyedRotationAxis(other.destroyedRotationAxis),
      rotorSpeed(other.rotorSpeed), ignoreMovement(other.ignoreMovement), rotorsPaths(other.rotorsPaths),
      dollyCartPath(other.dollyCartPath), followTransformPath(other.followTransformPath) {}

void AircraftController::Awake() {
    VehicleController::Awake();
    for (const std::string& path : rotorsPaths)
        rotors.emplace_back(FindNode(*this, path));
    // Copies take over both lists, so a path left here would add its rotor a second time in the
    // copy's Awake.
    rotorsPaths.clear();
    // A reference that is already set takes precedence over the path.
    if (!dollyCart)
        if (Runtime::Transform* node = FindNode(*this, dollyCartPath))
            dollyCart = node->gameObject().GetComponent<Runtime::PathCart>();
    if (!followTransform)
        followTransform = FindNode(*this, followTransformPath);
}

void AircraftController::Initialize(ActorController* actor, bool player, bool hasExplosives,
                                    DestroyablePart* driverReference) {
    VehicleController::Initialize(actor, player, hasExplosives, driverReference);
    if (Runtime::PathCart* cart = dollyCart.Get()) {
        cart->speed = 0.0f;
        cart->SetPosition(0.0f);
    }
}

void AircraftController::StartMovement(float speed, Runtime::Transform* /*targetTransform*/) {
    Runtime::PathCart* cart = dollyCart.Get();
    if (cart == nullptr)
        return;
    if (cart->HasPath()) {
        // The unscaled waypoints are kept at the first start and each later start scales from
        // them; otherwise two starts at 0.5 would shrink the path to a quarter.
        if (!waypointsKept_) {
            originalWaypoints_ = cart->waypoints;
            waypointsKept_ = true;
        }
        // Zero would collapse the path into one point, so it counts as 1, as does a non-finite
        // value. At 0.5 the point (4, 2, 6) becomes (2, 1, 3).
        const float scale = std::isfinite(randomCenterOffset.z) && randomCenterOffset.z != 0.0f ? randomCenterOffset.z : 1.0f;
        std::vector<glm::vec3> scaled = originalWaypoints_;
        for (glm::vec3& point : scaled)
            point *= scale;
        cart->waypoints = std::move(scaled);
    }
    cart->speed = speed;
}

void AircraftController::Update() {
    if (!initialized)
        return;
    if (IsDestroyed()) {
        // Falls by 2 % a frame: from 100 it takes about 342 frames to reach the 0.1 at which the
        // rotors stop.
        currentRotorSpeed *= kRotorWindDown;
    } else {
        currentRotorSpeed = rotorSpeed;
        if (Runtime::Transform* follow = followTransform.Get())
            if (const Runtime::PathCart* cart = dollyCart.Get())
                follow->SetLocalPosition(cart->transform().localPosition());
    }
    // A negative speed stops here too, so a rotor turns the other way only through a negated axis.
    if (!(currentRotorSpeed > kRotorStill))
        return;
    const float dt = Runtime::Time::deltaTime();
    for (std::size_t i = 0; i < rotors.size() && i < rotorsRotationAxis.size(); ++i)
        if (Runtime::Transform* rotor = rotors[i].Get())
            rotor->Rotate(glm::quat(glm::radians(rotorsRotationAxis[i] * currentRotorSpeed * dt)));
}

void AircraftController::MoveVehicle() {
    if (!ignoreMovement)
        VehicleController::MoveVehicle();
}

void AircraftController::DestroyVehicle(glm::vec3 explosionPoint, bool explosion) {
    VehicleController::DestroyVehicle(explosionPoint, explosion);
    if (Runtime::PathCart* cart = dollyCart.Get())
        cart->speed = 0.0f;
}

void AircraftController::AddExplosionOnDestroy(Runtime::Rigidbody& rigidBody, glm::vec3 /*point*/) {
    const Runtime::Transform& node = transform();
    // VelocityChange ignores mass, so heavy and light wrecks are thrown alike. The sign of
    // destroyedSteeringAngle picks the side, and the hit point plays no part.
    rigidBody.AddForce(node.right() * destroyedSteeringAngle * explosionForce, Runtime::ForceMode::VelocityChange);
    rigidBody.AddForce(node.up() * explosionForce, Runtime::ForceMode::VelocityChange);
    // Sets the spin outright, replacing any the body had.
    rigidBody.SetAngularVelocity(destroyedRotationAxis * explosionForce);
}

} // namespace Game
