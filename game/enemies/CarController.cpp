/*
 * Drives a wheeled car along the road toward -x, weaves it about its lane and runs the scripted
 * sideways moves: ram, dodge and knock-back. The scripted moves are routines that do not touch the
 * position: they set `chargeCenterOffset`, `chargeAngle` and `isCharging`, and MoveVehicle turns
 * these into motion while `isCharging` holds. A ram needs AllowCharge first; Update then starts
 * one after each pause, and a trigger contact during the lunge turns it into a hit. Wheels are off
 * while the car drives and are switched on one by one as tyres are lost, or together when the car
 * is destroyed, which changes the branch UpdateWheel takes.
 */
#include "game/enemies/CarController.h"

#include "core/Core.h"
#include "core/facade/IAudioService.h"
#include "game/GameLayers.h"
#include "game/actors/ActorController.h"
#include "game/actors/DestroyablePart.h"
#include "game/economy/Economy.h"
#include "game/templates/NodePath.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/WheelCollider.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/time/Time.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace Game {
namespace {

constexpr float kChargePause = 3.0f;     // seconds between the end of one ram and the next
constexpr float kChargeLane = 4.0f;      // the ramming lane lies this far beside the target
constexpr float kChargeSpeedFactor = 4.0f;
constexpr float kKinematicTorque = 550.0f;
constexpr float kAheadTorque = 800.0f;
constexpr float kCruiseTorque = 400.0f;
constexpr float kTyreRimFactor = 0.6f;
constexpr float kLookAhead = 50.0f;
constexpr const char* kCrashSound = "car_crash";

float Sign(float value) { return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f); }

float Now() { return static_cast<float>(Runtime::Time::time()); }

// A car's front is its local -x, the way the road runs: the yaw that turns it to head along
// `direction` (flattened).
glm::quat HeadingRotation(glm::vec3 direction) {
    // Turning (-1, 0, 0) by a yaw t about +y gives (-cos t, 0, sin t), hence the minus on x.
    // Straight down the road, (-50, 0, 0), is yaw 0; (-50, 0, 8) is about 9 degrees.
    return glm::angleAxis(std::atan2(direction.z, -direction.x), glm::vec3(0, 1, 0));
}

constexpr glm::vec3 kFront{-1.0f, 0.0f, 0.0f};

// `from` turned toward `to` by at most `maxDegrees`.
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped to measure the shorter way. The cap at 1 keeps acos defined when rounding pushes the
    // product slightly above it.
    const float cosine = std::min(std::abs(glm::dot(from, to)), 1.0f);
    const float angle = glm::degrees(2.0f * std::acos(cosine));
    // Written as a negated test so that a NaN angle also ends here, and so that the division below
    // cannot be by zero.
    if (!(angle > 0.0f) || angle <= maxDegrees)
        return to;
    // With 90 degrees left and 15 allowed, the blend is 15 / 90, a sixth of the way. The clamp
    // turns a negative allowance into no turn.
    return glm::slerp(from, to, std::clamp(maxDegrees / angle, 0.0f, 1.0f));
}

// The point of `collider` nearest to `point`: exact for boxes, the collider's node otherwise.
glm::vec3 ClosestPoint(const Runtime::Collider& collider, glm::vec3 point) {
    const Runtime::Transform& node = collider.transform();
    if (const auto* box = dynamic_cast<const Runtime::BoxCollider*>(&collider)) {
        const glm::vec3 half = 0.5f * box->size();
        // Works relative to the box's centre in node space, so a rotated or scaled box needs no
        // special case. A point inside the box comes back unchanged.
        const glm::vec3 local = glm::clamp(node.InverseTransformPoint(point) - box->center(), -half, half);
        return node.TransformPoint(local + box->center());
    }
    return node.position();
}

template <typename T> T* ComponentAt(const Runtime::Component& owner, const std::string& path) {
    Runtime::Transform* node = FindNode(owner, path);
    return node != nullptr ? node->gameObject().GetComponent<T>() : nullptr;
}

Runtime::ParticleSystem* EffectBelow(const Runtime::Transform& wheel, std::string_view name) {
    for (Runtime::ParticleSystem* effect : wheel.gameObject().GetComponentsInChildren<Runtime::ParticleSystem>(true))
        if (effect->gameObject().name() == name)
            return effect;
    return nullptr;
}

template <typename T> T* At(const std::vector<Runtime::Ref<T>>& list, std::size_t index) {
    // An index past the end and an empty entry both give null, so callers need one test for the
    // optional per-wheel lists.
    return index < list.size() ? list[index].Get() : nullptr;
}

} // namespace

// Members not listed here start from their defaults in the header: a copy has no target, no
// permission to ram and no move running. A new setting has to be added to this list to survive
// copying.
CarController::CarController(const CarController& other)
    : Cloneable(other), wheels(other.wheels), wheelsDestroyables(other.wheelsDestroyables),
      wheelsSparkParticles(other.wheelsSparkParticles), wheelsDustParticles(other.wheelsDustParticles),
      canCharge(other.canCharge), usePhysic(other.usePhysic), maxAngle(other.maxAngle),
      hitSparksParticles(other.hitSparksParticles), moveSpeed(other.moveSpeed), moveX(other.moveX),
      chargeCenterOffset(other.chargeCenterOffset), lookAheadPos(other.lookAheadPos),
      wheelsPaths(other.wheelsPaths), wheelsDestroyablesPaths(other.wheelsDestroyablesPaths),
      wheelsSparkParticlesPaths(other.wheelsSparkParticlesPaths),
      wheelsDustParticlesPaths(other.wheelsDustParticlesPaths), hitSparksParticlesPath(other.hitSparksParticlesPath) {}

void CarController::Awake() {
    VehicleController::Awake();
    // A path that finds no wheel still adds an empty entry, which keeps the later entries at the
    // index the other wheel lists use.
    for (const std::string& path : wheelsPaths)
        wheels.emplace_back(ComponentAt<Runtime::WheelCollider>(*this, path));
    for (const std::string& path : wheelsDestroyablesPaths)
        wheelsDestroyables.emplace_back(ComponentAt<DestroyablePart>(*this, path));
    for (const std::string& path : wheelsSparkParticlesPaths)
        wheelsSparkParticles.emplace_back(ComponentAt<Runtime::ParticleSystem>(*this, path));
    for (const std::string& path : wheelsDustParticlesPaths)
        wheelsDustParticles.emplace_back(ComponentAt<Runtime::ParticleSystem>(*this, path));
    if (!hitSparksParticles)
        hitSparksParticles = ComponentAt<Runtime::ParticleSystem>(*this, hitSparksParticlesPath);
    // Copies take over both the paths and the lists they filled. Emptying the paths keeps a copy
    // of a woken car from appending the same nodes a second time.
    wheelsPaths.clear();
    wheelsDestroyablesPaths.clear();
    wheelsSparkParticlesPaths.clear();
    wheelsDustParticlesPaths.clear();
    // Without lists in the template: the car's own wheels, each with what hangs below it.
    if (wheels.empty())
        for (Runtime::WheelCollider* wheel : gameObject().GetComponentsInChildren<Runtime::WheelCollider>(true))
            if (wheel->gameObject().GetComponentInParent<CarController>(true) == this)
                wheels.emplace_back(wheel);
    // Decided before the loop, because the loop itself fills these lists; testing inside it would
    // stop after the first wheel.
    const bool ownDust = wheelsDustParticles.empty();
    const bool ownSparks = wheelsSparkParticles.empty();
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        const Runtime::WheelCollider* wheel = wheels[i].Get();
        if (i >= wheelsDestroyables.size())
            wheelsDestroyables.resize(i + 1);
        // Fills only the gaps, so a part named by the template keeps its place.
        if (!wheelsDestroyables[i] && wheel != nullptr)
            wheelsDestroyables[i] = wheel->gameObject().GetComponentInChildren<DestroyablePart>(true);
        if (ownDust)
            wheelsDustParticles.emplace_back(wheel != nullptr ? EffectBelow(wheel->transform(), "Dust") : nullptr);
        if (ownSparks)
            wheelsSparkParticles.emplace_back(wheel != nullptr ? EffectBelow(wheel->transform(), "Sparks") : nullptr);
    }
}

void CarController::Initialize(ActorController* actor, bool player, bool hasExplosives,
                               DestroyablePart* driverReference) {
    // With its wheel collider off, UpdateWheel spins the visible wheel from the car's speed
    // instead of placing it at the collider's pose.
    VehicleController::Initialize(actor, player, hasExplosives, driverReference);
    for (const auto& wheel : wheels)
        if (Runtime::WheelCollider* live = wheel.Get())
            live->SetEnabled(false);
}

void CarController::StartMovement(float speed, Runtime::Transform* targetTransform) {
    moveSpeed = speed;
    cachedTargetTransform = targetTransform;
    moveX = randomCenterOffset.x;
    // A car that starts beyond the lane on the +z side gets its first weave edge on the -z side,
    // so it crosses the lane at once. With the lane at 0, the car at 5 and an offset of 2, it
    // heads for -2.
    if (transform().position().z > targetPosition && randomCenterOffset.z > 0.0f)
        randomCenterOffset.z = -randomCenterOffset.z;
}

void CarController::AllowCharge(float direction) {
    if (!canCharge)
        return;
    // Moves the car's lane beside the target, on the side it will ram from: with the target at z 0
    // and direction 1 the lane is z -4 and the lunge goes toward +z. Setting `lastChargeTime`
    // makes the first ram wait out a full pause too.
    allowCharge = true;
    chargeDirection = direction;
    if (Runtime::Transform* target = cachedTargetTransform.Get())
        targetPosition = target->position().z - kChargeLane * direction;
    lastChargeTime = Now();
}

bool CarController::Dodge(float direction) {
    if (isCharging)
        return false;
    chargeDirection = direction;
    StopAllRoutines();
    return static_cast<bool>(StartRoutine(DodgeAside(direction)));
}

void CarController::ChargeHitImpact(float direction) {
    // Unlike Dodge, this does not ask whether a move is running: being rammed cuts off even the
    // car's own ram. KnockBack then sets the shared charge fields afresh.
    StopAllRoutines();
    chargeDirection = direction;
    StartRoutine(KnockBack(direction));
}

void CarController::ChangeChargeState(ChargeState state) {
    // Stored before the event is raised, so a listener that reads `currentChargeState` sees the
    // new state.
    currentChargeState = state;
    ChargeStateChanged.Raise(state);
}

void CarController::DestroyVehicle(glm::vec3 explosionPoint, bool explosion) {
    // Routines stop before the wheels come on, so no scripted move goes on steering a wreck. The
    // enabled wheels make UpdateWheel follow their poses.
    ChangeChargeState(ChargeState::None);
    StopAllRoutines();
    for (const auto& wheel : wheels)
        if (Runtime::WheelCollider* live = wheel.Get())
            live->SetEnabled(true);
    VehicleController::DestroyVehicle(explosionPoint, explosion);
}

// --- the ram -----------------------------------------------------------------------------------

Runtime::Routine CarController::Charge() {
    // Read once, so the wind-up and the lunge go opposite ways along the same axis even if
    // `chargeDirection` is set again during the waits.
    const float direction = chargeDirection;
    ChangeChargeState(ChargeState::Start);
    isCharging = true;
    chargeCenterOffset = glm::vec3(0.0f, 0.0f, -direction); // backs away sideways at 4 units a second
    chargeAngle = -10.0f * direction;
    // Half a second at 4 units a second backs the car about 2 units off its lane. The lunge then
    // covers about 4.8 units in 0.3 seconds, ending some 2.8 units past the lane toward the
    // target.
    co_await Runtime::WaitForSeconds{0.5f};
    // Opens the window in which HandleTriggerContact accepts a hit; the change to Back closes it
    // if nothing was touched.
    ChangeChargeState(ChargeState::Positioned);
    chargeCenterOffset.z = 4.0f * direction; // the lunge, at 16 units a second
    chargeAngle = 8.0f * direction;
    co_await Runtime::WaitForSeconds{0.3f};
    ChangeChargeState(ChargeState::Back);
    StartRoutine(Return());
}

Runtime::Routine CarController::Return() {
    const float direction = chargeDirection;
    ChangeChargeState(ChargeState::Back);
    // Against the ram direction at 8 units a second. BackToLane reads this value for its look
    // offset, so it must be set before the await.
    chargeCenterOffset = glm::vec3(0.0f, 0.0f, -2.0f * direction);
    co_await BackToLane(direction);
    ChangeChargeState(ChargeState::Finished);
    isCharging = false;
    chargeCenterOffset = glm::vec3(0.0f);
    // The pause before the next ram counts from the end of the return, not from the lunge.
    lastChargeTime = Now();
}

Runtime::Routine CarController::KnockBack(float direction) {
    isCharging = true;
    moveSpeed = 4.0f;
    chargeCenterOffset = glm::vec3(0.0f, 0.0f, 3.0f * direction); // 3 units aside at 12 units a second
    chargeAngle = 0.0f;
    co_await Runtime::WaitForSeconds{0.25f};
    chargeCenterOffset.z = -direction;
    co_await BackToLane(direction);
    chargeCenterOffset = glm::vec3(0.0f);
    isCharging = false;
    // With `moveSpeed` at 0 the car holds its place in the lane instead of weaving, until
    // StartMovement gives it a speed again.
    moveSpeed = 0.0f;
}

Runtime::Routine CarController::DodgeAside(float direction) {
    chargeCenterOffset = glm::vec3(0.0f, 0.0f, 4.0f * direction);
    isCharging = true;
    moveSpeed = 4.0f;
    chargeAngle = 8.0f * direction;
    // A quarter second at 16 units a second carries the car about 4 units aside. It stays there
    // for 0.15 seconds and then comes back at 8 units a second.
    co_await Runtime::WaitForSeconds{0.25f};
    chargeCenterOffset = glm::vec3(0.0f);
    chargeAngle = 0.0f;
    co_await Runtime::WaitForSeconds{0.15f};
    chargeCenterOffset.z = -2.0f * direction;
    co_await BackToLane(direction);
    chargeCenterOffset = glm::vec3(0.0f);
    isCharging = false;
    moveSpeed = 0.0f;
}

bool CarController::BeyondLane(float direction) const {
    const float z = transform().position().z;
    // Strict on both sides: a car exactly on its lane is not beyond it, and a direction of 0 gives
    // false. A car still short of its lane also ends BackToLane at once.
    return (direction > 0.0f && z > targetPosition) || (direction < 0.0f && z < targetPosition);
}

// A car that cannot move (standing still, or destroyed) would never get back: the return ends.
Runtime::Routine CarController::BackToLane(float direction) {
    // The caller must already have pointed `chargeCenterOffset.z` against `direction`; otherwise
    // MoveVehicle would carry the car further out and the loop would go on.
    const float startDistance = std::abs(targetPosition - transform().position().z);
    while (BeyondLane(direction) && targetVelocity > 0.0f && !IsDestroyed()) {
        const float left = std::abs(targetPosition - transform().position().z);
        const float fraction = startDistance > 0.0f ? std::clamp(left / startDistance, 0.0f, 1.0f) : 0.0f;
        // The nose straightens as the lane comes nearer: an offset of -2 gives a look of -4 at the
        // start, -2 halfway and 0 on the lane.
        chargeAngle = 2.0f * chargeCenterOffset.z * fraction;
        co_await Runtime::NextFrame{};
    }
}

void CarController::HandleTriggerContact(Runtime::Collider& collider) {
    VehicleController::HandleTriggerContact(collider);
    if (!allowCharge || currentChargeState != ChargeState::Positioned)
        return;
    if (collider.gameObject().layer() == Layers::SkipEncounter)
        return;
    CarController* victim = collider.gameObject().GetComponentInParent<CarController>();
    if (victim == nullptr || victim == this)
        return;
    if (actorController && victim->actorController.Get() == actorController.Get())
        return; // the ramming side's own cars are never rammed
    // Leaving Positioned before the damage is dealt keeps a second contact in the same lunge from
    // ramming again.
    ChangeChargeState(ChargeState::Hit);
    if (auto* audio = Velmora::Core::Audio())
        audio->Play(kCrashSound, Velmora::Audio::SceneObject(&gameObject()));
    // A quarter of the victim's `hp`, not of its `currentHp`, so earlier damage does not weaken
    // the ram: an `hp` of 200 gives 50.
    const auto damage = static_cast<float>(Economy::RoundHalfEven(static_cast<double>(victim->hp) * 0.25));
    victim->OnHit(damage, victim->transform().position(), true, true, std::nullopt, true);
    victim->ChargeHitImpact(chargeDirection);
    if (Runtime::ParticleSystem* sparks = hitSparksParticles.Get()) {
        sparks->transform().SetPosition(ClosestPoint(collider, transform().position()) + glm::vec3(0, 1, 0));
        sparks->Play();
    }
    // Charge may still be waiting out its lunge; left running, it would start a second Return
    // beside this one.
    StopAllRoutines();
    StartRoutine(Return());
}

// --- the drive ---------------------------------------------------------------------------------

void CarController::MoveVehicle() {
    // Builds the whole step in a local position and sets it once, then turns the body toward a
    // point 50 units ahead. `look` is that point's sideways offset, taken from the z the car had
    // before the step.
    if (targetVelocity <= 0.0f || IsDestroyed() || usePhysic)
        return;
    const float dt = Runtime::Time::deltaTime();
    Runtime::Transform& node = transform();
    glm::vec3 position = node.position();
    const float z = position.z;
    position.x -= targetVelocity * dt;
    float look = 0.0f;
    if (isCharging) {
        // The routines store a factor, not a speed: -2 here means 8 units a second toward -z.
        position.z += chargeCenterOffset.z * kChargeSpeedFactor * dt;
        look = chargeAngle;
    } else {
        // The signed distance left to the current weave edge. With the lane at 0, an offset of 2
        // and the car at 1.5 it is 0.5; a `moveSpeed` of 4 over 0.02 seconds closes 0.08 of it.
        look = targetPosition + randomCenterOffset.z - z;
        if (moveSpeed > 0.0f) {
            // The sideways weave: to the lane's edge, never past it, then toward the other edge.
            if (std::abs(look) > 0.01f)
                position.z += Sign(look) * std::min(moveSpeed * dt, std::abs(look));
            else
                randomCenterOffset.z = -randomCenterOffset.z;
        }
        if (std::abs(randomCenterOffset.x) > 0.01f) {
            // `moveX` counts down what is left of the sweep along the road. An offset of 3 moves
            // the car 3 units toward +x, then flips to -3 and sweeps back. A negative starting
            // value flips at once.
            if (moveX > 0.01f) {
                moveX -= moveSpeed * dt;
                position.x += Sign(randomCenterOffset.x) * moveSpeed * dt;
            } else {
                randomCenterOffset.x = -randomCenterOffset.x;
                moveX = std::abs(randomCenterOffset.x);
            }
        }
    }
    // Gravity's y is used as a fixed speed, not an acceleration, so the car sinks evenly. Landing
    // clears the flag, which limits the impulse to one per fall.
    if (applyFallingGravity) {
        const Runtime::Physics* physics = Runtime::Physics::TryCurrent();
        position.y += (physics != nullptr ? physics->world().Gravity().y : -9.81f) * dt;
        if (position.y <= targetHeight) {
            position.y = targetHeight;
            applyFallingGravity = false;
            GenerateImpulse();
        }
    }
    node.SetPosition(position);
    // `maxAngle` serves as degrees per second here: 30 allows 0.6 degrees in a 0.02 second frame,
    // or 1.8 during a scripted move, whose short phases need a quicker turn.
    const float turn = maxAngle * dt * (isCharging ? 3.0f : 1.0f);
    node.SetRotation(RotateTowards(node.rotation(), HeadingRotation(glm::vec3(-kLookAhead, 0.0f, look)), turn));
}

// --- wheels ------------------------------------------------------------------------------------

void CarController::Update() {
    if (!initialized)
        return;
    if (IsDestroyed()) {
        steeringAngle_ = destroyedSteeringAngle * maxAngle;
    } else {
        if (allowCharge && !isCharging && Now() - lastChargeTime >= kChargePause)
            StartRoutine(Charge());
        UpdateSteering();
    }
    for (std::size_t i = 0; i < wheels.size(); ++i)
        UpdateWheel(i);
}

void CarController::UpdateSteering() {
    // Moving cars that do not use physics keep these two values; the rest aims the wheels at a
    // point ahead on the lane.
    steeringAngle_ = 0.0f;
    motorTorque_ = kKinematicTorque;
    if (!usePhysic)
        return;
    const Runtime::Transform& node = transform();
    const glm::vec3 position = node.position();
    lookAheadPos = glm::vec3(position.x - kLookAhead, position.y, targetPosition + chargeCenterOffset.z);
    glm::vec3 toLook = lookAheadPos - position;
    glm::vec3 forward = node.rotation() * kFront;
    toLook.y = 0.0f;
    forward.y = 0.0f;
    // Normalizing a zero vector would give NaN and spread it into the steering angle.
    if (glm::length(toLook) > 0.0f && glm::length(forward) > 0.0f) {
        toLook = glm::normalize(toLook);
        forward = glm::normalize(forward);
        // Signed angle about +y from the look direction to the forward axis.
        const float signedAngle = glm::degrees(std::atan2(glm::dot(glm::cross(toLook, forward), glm::vec3(0, 1, 0)),
                                                          glm::dot(toLook, forward)));
        // The angle runs from the look direction to the nose, so steering back takes the opposite
        // sign. A nose 10 degrees off gives -10; one 40 degrees off is held to -30 with a
        // `maxAngle` of 30.
        steeringAngle_ = std::clamp(-signedAngle, -maxAngle, maxAngle);
    }
    motorTorque_ = kCruiseTorque;
    if (const Runtime::Transform* target = cachedTargetTransform.Get()) {
        // Travel is toward -x, so a positive value means the target is in front and the car has to
        // catch up, which earns the higher torque.
        const float ahead = position.x - target->position().x;
        const Runtime::Rigidbody* body = vehicleRigidBody.Get();
        const float speed = body != nullptr ? glm::length(body->velocity()) : 0.0f;
        if (ahead > 0.5f || (std::abs(ahead) <= 0.5f && speed < targetVelocity))
            motorTorque_ = kAheadTorque;
    }
}

void CarController::UpdateWheel(std::size_t index) {
    Runtime::WheelCollider* wheel = wheels[index].Get();
    if (wheel == nullptr)
        return;
    DestroyablePart* part = At(wheelsDestroyables, index);
    // An ejected part moves by itself; writing the wheel's pose to it would pull it back to the
    // car.
    if (part != nullptr && part->ejected)
        return;
    Runtime::ParticleSystem* dust = At(wheelsDustParticles, index);
    const bool low = lastQualitySetting == QualitySetting::Low;
    if (wheel->enabled()) {
        // The first half of the list steers, so the front wheels must be listed first: entries 0
        // and 1 of four.
        if (index < wheels.size() / 2)
            wheel->steerAngle = steeringAngle_;
        wheel->motorTorque = IsDestroyed() || targetVelocity <= 0.0f ? 0.0f : motorTorque_;
        if (part != nullptr) {
            glm::vec3 position;
            glm::quat rotation;
            wheel->GetWorldPose(position, rotation);
            part->transform().SetPositionAndRotation(position, rotation);
        }
        const bool grounded = wheel->isGrounded();
        if (dust != nullptr) {
            if (dust->isPlaying() && (!grounded || low))
                dust->Stop();
            else if (!dust->isPlaying() && grounded && !low)
                dust->Play();
        }
        Runtime::ParticleSystem* sparks = At(wheelsSparkParticles, index);
        // On a living car the sparks keep playing once the tyre is gone, even when the rim leaves
        // the ground; on a wreck they follow ground contact.
        if (sparks != nullptr && part != nullptr && part->wasSelfDestroyed) {
            if (sparks->isPlaying() && IsDestroyed() && !grounded)
                sparks->Stop();
            else if (!sparks->isPlaying() && (!IsDestroyed() || grounded))
                sparks->Play();
        }
        return;
    }
    if (part != nullptr && wheel->radius > 0.0f) {
        // Distance over circumference gives the turns: at 20 units a second and a radius of 0.5
        // the wheel makes about 6.4 turns, or 2292 degrees, a second.
        const float degrees = Runtime::Time::deltaTime() * 360.0f * targetVelocity /
                              (2.0f * glm::pi<float>() * wheel->radius);
        part->transform().Rotate(glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0)));
    }
    if (dust != nullptr) {
        // A disabled collider is not asked for ground contact, so a fall in progress stands for
        // being off the ground.
        if (dust->isPlaying() && (low || applyFallingGravity))
            dust->Stop();
        else if (!dust->isPlaying() && !low && !applyFallingGravity)
            dust->Play();
    }
}

// A tyre shot off (not lost in the car's explosion): that wheel rests on its rim from now on.
void CarController::OnPartDestroyed(DestroyablePart& part) {
    // Relies on part i and wheel i sharing an index, as Awake arranged. The base handling runs for
    // every destroyed part, wheel or not.
    if (part.wasSelfDestroyed)
        for (std::size_t i = 0; i < wheelsDestroyables.size() && i < wheels.size(); ++i)
            if (wheelsDestroyables[i].Get() == &part) {
                if (Runtime::WheelCollider* wheel = wheels[i].Get()) {
                    // Enabling the wheel moves it to the pose branch of UpdateWheel. The smaller
                    // radius lowers the car onto the rim: 0.5 becomes 0.3.
                    wheel->SetEnabled(true);
                    wheel->radius *= kTyreRimFactor;
                }
                if (ActorController* actor = actorController.Get())
                    actor->OnTireDestroyed();
                break;
            }
    VehicleController::OnPartDestroyed(part);
}

} // namespace Game
