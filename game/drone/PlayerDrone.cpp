/*
 * Runs the escort drone in two separate loops. FixedUpdate moves the first vehicle's body after
 * followTransform plus an eased offset, while Update aims and fires the gunners at one enemy of
 * the target list at a time. SetCameraType only sets the offset that FixedUpdate then approaches,
 * and SetEnemyVehiclesList only sets the list and index that Update then walks. Neither loop does
 * its work before the actor is initialized, and DestroyDrone ends both the following and the
 * firing through isDestroyed.
 */
#include "game/drone/PlayerDrone.h"

#include "game/IGameController.h"
#include "game/actors/VehicleController.h"
#include "game/weapons/Gunner.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/random/Random.h"
#include "runtime/time/Time.h"
#include "runtime/tween/SmoothDamp.h"

#include <algorithm>

namespace Game {
namespace {

constexpr float kOffsetSmoothTime = 0.3f;
constexpr float kFollowSmoothTime = 0.01f;
constexpr float kAimSpread = 0.8f;
// Added to the aim point in world space, so the gunners aim half a unit above the target's
// shooting node.
const glm::vec3 kAimRaise{0.0f, 0.5f, 0.0f};

} // namespace

// As followTransform stays empty here, FixedUpdate of a copy returns early until Activate gives it
// a node.
PlayerDrone::PlayerDrone(const PlayerDrone& other)
    : Cloneable(other), cameraVariantsOffsets(other.cameraVariantsOffsets) {}

void PlayerDrone::OnVehicleDestroyed(VehicleController& /*vehicle*/) {}

void PlayerDrone::OnPartDestroyed(VehicleController& /*vehicle*/, DestroyablePart& /*part*/) {}

void PlayerDrone::HandleTriggerContact(Runtime::Collider& /*collider*/) {}

void PlayerDrone::Activate(Runtime::Transform* follow) {
    followTransform = follow;
    if (VehicleController* vehicle = FirstVehicle()) {
        // Must be set before StartMovement: an AircraftController reads this z there as the scale
        // of its cart's waypoints, so 0.5 halves the path.
        vehicle->randomCenterOffset = glm::vec3(0.0f, 0.0f, 0.5f);
        vehicle->StartMovement(0.5f, nullptr);
    }
    for (const auto& gunner : gunners)
        if (Gunner* present = gunner.Get())
            present->Initialize();
}

// Weapons are matched by weaponId. A gunner whose weapon is not in the list keeps all its values,
// the two modifiers included.
void PlayerDrone::SetStats(float rateOfFireModifier, float damageModifier, const std::vector<WeaponData>& weaponsData) {
    for (const auto& gunner : gunners) {
        Gunner* present = gunner.Get();
        if (present == nullptr)
            continue;
        const auto found = std::find_if(weaponsData.begin(), weaponsData.end(), [&](const WeaponData& weapon) {
            return weapon.weaponId == present->weaponData.weaponId;
        });
        if (found == weaponsData.end())
            continue;
        WeaponData& own = present->weaponData;
        own.rateOfFire = found->rateOfFire;
        own.damage = found->damage;
        own.bullets = found->bullets;
        own.bulletsPerShot = found->bulletsPerShot;
        own.coolDownTime = found->coolDownTime;
        own.damageModifier = damageModifier;
        own.fireRateModifier = rateOfFireModifier;
        // The wait before the first shot is set to the weapon's own rateOfFire value, without the
        // modifier.
        present->startFireDelay = found->rateOfFire;
    }
}

void PlayerDrone::DestroyDrone() {
    for (VehicleController* vehicle : Vehicles())
        if (!vehicle->IsDestroyed()) {
            vehicle->currentHp = 0; // a wreck: later hits on it are ignored
            vehicle->DestroyVehicle(vehicle->transform().position(), true);
        }
    isDestroyed = true;
}

// A view without a record, or a record without variants, puts the drone on the follow point.
void PlayerDrone::SetCameraType(CameraType cameraType, int cameraVariant) {
    // Cleared first, so that both early exits below leave a zero offset instead of the previous
    // view's.
    currentTargetPositionOffset = glm::vec3(0.0f);
    const auto record =
        std::find_if(cameraVariantsOffsets.begin(), cameraVariantsOffsets.end(),
                     [&](const DronePositionOffset& offset) { return offset.cameraType == cameraType; });
    if (record == cameraVariantsOffsets.end() || record->cameraVariantOffsets.empty())
        return;
    const auto& variants = record->cameraVariantOffsets;
    // The sign is tested before the cast, since a negative int would turn into a huge index. With
    // three variants, 2 picks the third, while 3 or -1 falls back to the first.
    const bool inside = cameraVariant >= 0 && static_cast<std::size_t>(cameraVariant) < variants.size();
    currentTargetPositionOffset = variants[inside ? static_cast<std::size_t>(cameraVariant) : 0];
}

void PlayerDrone::SetEnemyVehiclesList(const std::vector<VehicleController*>& enemies) {
    targets.assign(enemies.begin(), enemies.end());
    // Update only counts this index up, so a new list has to restart it; a leftover index would
    // skip the first enemies or lie past the end.
    currentTarget = 0;
    for (const auto& gunner : gunners)
        if (Gunner* present = gunner.Get())
            present->ResetDelayTime();
}

void PlayerDrone::FixedUpdate() {
    Runtime::Transform* follow = followTransform.Get();
    VehicleController* vehicle = FirstVehicle();
    if (!initialized || isDestroyed || follow == nullptr || vehicle == nullptr || !vehicle->vehicleRigidBody)
        return;
    const float dt = Runtime::Time::deltaTime();
    // The offset is eased apart from the body: a change of camera view glides over, while the body
    // stays close behind the moving car. Each filter keeps its own velocity between steps.
    currentOffset = Runtime::SmoothDamp(currentOffset, currentTargetPositionOffset, followOffsetVelocity,
                                        kOffsetSmoothTime, dt);
    Runtime::Transform& body = vehicle->transform();
    const glm::vec3 position =
        Runtime::SmoothDamp(body.position(), follow->position() + currentOffset, followVelocity, kFollowSmoothTime, dt);
    body.SetPosition(position);
    // The body's own lane keeping must not pull the drone back toward an old lane.
    vehicle->targetPosition = position.z;
}

void PlayerDrone::Update() {
    // Also the resting state once the last target is gone: the index then equals the list's size
    // and nothing fires until a new list arrives.
    if (!initialized || targets.empty() || currentTarget < 0 ||
        static_cast<std::size_t>(currentTarget) >= targets.size())
        return;
    // A target that is gone, destroyed or inactive costs one frame. With three targets of which
    // the first two are dead, firing starts on the third frame. The index does not go back, so a
    // target that becomes active later is not revisited.
    VehicleController* target = targets[static_cast<std::size_t>(currentTarget)].Get();
    if (target == nullptr || target->IsDestroyed() || !target->gameObject().activeInHierarchy()) {
        ++currentTarget; // the next one is taken up on the next frame
        return;
    }
    // Tested after the target check, so dead targets are passed over even while the game is not in
    // the Playing state.
    if (isDestroyed || cachedGameController == nullptr ||
        cachedGameController->GetCurrentGameState() != GameState::Playing)
        return;
    Runtime::Transform* aim = target->GetShootingTarget();
    if (aim == nullptr)
        return;
    const glm::vec3 point = aim->position() + kAimRaise;
    for (const auto& gunner : gunners) {
        Gunner* present = gunner.Get();
        if (present == nullptr || !present->isActiveAndEnabled() || present->IsDestroyed())
            continue;
        present->RotateBodyToTarget(point);
        (void)present->CanEnable(); // refills an empty magazine once its cool-down has passed
        // Each gunner draws its own random offset, at most 0.8 units long, so their shots spread
        // around the shared point.
        present->TryShot(hitLayerMask, aim, point, Runtime::Random::Global().insideUnitSphere() * kAimSpread);
    }
}

} // namespace Game
