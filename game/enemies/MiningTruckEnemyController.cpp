/*
 * Runs a truck that chases faster than the player, drops to the player's speed when its body is
 * hit, and brings its gunners back some time after they die. Damage and part events only record
 * times and set speeds; FrameStep compares those times with the clock and does the rest. Respawn
 * rebuilds a gunner from the data SetEnemyData stored, so that call has to come first.
 * `nextSpawnTimes` runs parallel to `gunners`, and a negative time means nothing is pending.
 */
#include "game/enemies/MiningTruckEnemyController.h"

#include "core/logging/Log.h"
#include "game/actors/DestroyablePart.h"
#include "game/actors/VehicleController.h"
#include "game/weapons/Gunner.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/random/Random.h"
#include "runtime/time/Time.h"

#include <algorithm>

namespace Game {
namespace {

constexpr int kHideAlways = 100;
constexpr float kRagdollPush = 10.0f;

float Now() { return static_cast<float>(Runtime::Time::time()); }

} // namespace

MiningTruckEnemyController::MiningTruckEnemyController(const MiningTruckEnemyController& other)
    : Cloneable(other), chasingSpeedMultiplier(other.chasingSpeedMultiplier),
      backChasingAfterSeconds(other.backChasingAfterSeconds), gunnerSpawnTime(other.gunnerSpawnTime) {}

void MiningTruckEnemyController::Initialize(IGameController* gameController, bool hasExplosive) {
    EnemyController::Initialize(gameController, hasExplosive);
    for (VehicleController* vehicle : Vehicles())
        truckConnections_.emplace_back(vehicle->DamageReceived.Add(
            [this](float, float, float, glm::vec3, bool, bool damageInRagdoll) { OnDamageReceived(damageInRagdoll); }));
}

void MiningTruckEnemyController::SetEnemyData(const EncounterEnemyData& record, const GunnerTemplates& gunnerTemplates,
                                              const EncounterData& encounterData, float loopDmg, float loopHp) {
    // Kept because Respawn has to repeat the gunner setup long after this call has returned.
    loopDmgModifier = loopDmg;
    loopHpModifier = loopHp;
    cachedEncounterEnemyData = record;
    cachedGunnerTemplates = gunnerTemplates;
    EnemyController::SetEnemyData(record, gunnerTemplates, encounterData, loopDmg, loopHp);
    nextSpawnTimes.clear();
    // Runs after the base call so that it sees the gunners now in the list. Empty slots get a time
    // as well, which keeps both lists aligned.
    for (const auto& gunner : gunners) {
        if (Gunner* present = gunner.Get())
            ListenToGunnerPart(*present);
        nextSpawnTimes.push_back(-1.0f);
    }
}

void MiningTruckEnemyController::ListenToGunnerPart(Gunner& gunner) {
    if (DestroyablePart* part = gunner.GetDestroyablePart())
        truckConnections_.emplace_back(part->destroyed.Add([this](DestroyablePart& dead) { GunnerDestroyed(dead); }));
}

void MiningTruckEnemyController::OnPositioned(float velocity, Runtime::Transform* targetTransform) {
    // With a velocity of 10 and a multiplier of 1.5 the truck chases at 15, while `targetVelocity`
    // keeps the plain 10 to fall back to after a hit.
    currentVelocity = velocity * chasingSpeedMultiplier;
    targetVelocity = velocity;
    EnemyController::OnPositioned(currentVelocity, targetTransform);
    positioned = true;
}

void MiningTruckEnemyController::GiveVelocity(float velocity) {
    currentVelocity = velocity;
    for (VehicleController* vehicle : Vehicles())
        vehicle->SetVelocity(velocity);
}

// A hit on the body (not on a gunner's ragdoll) slows the truck to the player's speed.
void MiningTruckEnemyController::OnDamageReceived(bool damageInRagdoll) {
    if (damageInRagdoll)
        return;
    GiveVelocity(targetVelocity);
    // Each further hit restarts the wait, so a truck under steady fire stays slow.
    lastHitTime = Now();
}

void MiningTruckEnemyController::FrameStep() {
    EnemyController::FrameStep();
    if (!initialized || isDestroyed || !positioned)
        return;
    const float now = Now();
    if (lastHitTime >= 0.0f && now - lastHitTime >= backChasingAfterSeconds) {
        GiveVelocity(targetVelocity * chasingSpeedMultiplier);
        // Clearing the time makes the speed-up happen once per slowdown instead of on each later
        // frame.
        lastHitTime = -1.0f;
    }
    // Must stay ahead of the respawn loop: a gunner that Respawn leaves disabled is then enabled
    // on the next frame, not in the one that created it.
    for (const auto& gunner : gunners)
        if (Gunner* present = gunner.Get(); present != nullptr && !present->enabled()) {
            present->ResetDelayTime();
            present->SetEnabled(true);
            present->UnHide();
        }
    for (std::size_t i = 0; i < nextSpawnTimes.size(); ++i)
        if (nextSpawnTimes[i] >= 0.0f && now - nextSpawnTimes[i] >= gunnerSpawnTime) {
            // Cleared before the attempt, so a slot that cannot be filled is not tried again every
            // frame.
            nextSpawnTimes[i] = -1.0f;
            Respawn(i);
        }
}

void MiningTruckEnemyController::Respawn(std::size_t index) {
    if (index < gunners.size())
        if (Gunner* dead = gunners[index].Get())
            dead->gameObject().world().Destroy(dead->gameObject());
    const auto& records = cachedEncounterEnemyData.gunners;
    VehicleController* vehicle = FirstVehicle();
    // Entry n - 1 of the vehicle's layouts is used for n gunners. Three records with only two
    // layouts use the second one, and a slot outside its positions finds no mount.
    const std::size_t count = vehicle != nullptr ? std::min(records.size(), vehicle->gunnerPositions.size()) : 0;
    const GunnerPosition* layout = count > 0 ? &vehicle->gunnerPositions[count - 1] : nullptr;
    Runtime::Transform* mount =
        layout != nullptr && index < layout->positions.size() ? layout->positions[index].Get() : nullptr;
    const Runtime::GameObject* found = index < records.size() ? FindTemplate(cachedGunnerTemplates, records[index]) : nullptr;
    Gunner* gunner = mount != nullptr && found != nullptr ? InstantiateGunner(*found, *mount, vehicle) : nullptr;
    if (gunner == nullptr) {
        Velmora::Log::Warning("The truck '" + gameObject().name() + "' cannot bring back gunner " +
                              std::to_string(index) + " (no record, mount or template); the slot stays empty.");
        return;
    }
    const EncounterEnemyGunnerData& record = records[index];
    gunner->Initialize();
    gunner->weaponData.damageModifier = loopDmgModifier * record.damageModifier;
    gunner->SetGunnerHp(record.hpModifier * loopHpModifier);
    gunner->weaponData.fireRateModifier = record.fireRateModifier;
    // The listeners of the old gunner do not carry over; without the second call the replacement's
    // death would go unnoticed and its slot would stay empty.
    ListenToShots(*gunner);
    ListenToGunnerPart(*gunner);
    gunner->startFireDelay = Runtime::Random::Global().Range(cachedEncounterEnemyData.minEnemyStartShotTime,
                                                             cachedEncounterEnemyData.maxEnemyStartShotTime);
    gunner->SetHide(kHideAlways);
    gunner->SetEnabled(false); // enabled again on the next frame
    if (index >= gunners.size())
        gunners.resize(index + 1);
    gunners[index] = gunner;
}

void MiningTruckEnemyController::GunnerDestroyed(DestroyablePart& part) {
    for (std::size_t i = 0; i < gunners.size() && i < nextSpawnTimes.size(); ++i) {
        const Gunner* gunner = gunners[i].Get();
        // Slots are found by part, since the event does not carry an index. An empty slot is
        // passed over.
        if (gunner == nullptr || gunner->GetDestroyablePart() != &part)
            continue;
        nextSpawnTimes[i] = Now();
        break;
    }
    const glm::vec3 forward = part.transform().forward();
    // Throws the ragdoll forward and up: a level forward of (0, 0, 1) gives (0, 5, 10).
    const glm::vec3 push(forward.x * kRagdollPush, (forward.y + 0.5f) * kRagdollPush, forward.z * kRagdollPush);
    for (Runtime::Rigidbody* body : part.gameObject().GetComponentsInChildren<Runtime::Rigidbody>(true))
        if (body != part.partRigidbody.Get() && !body->isKinematic())
            body->AddForce(push, Runtime::ForceMode::VelocityChange);
}

// The truck crushes what it drives into, unless it is already a wreck or it is its own.
void MiningTruckEnemyController::HandleTriggerContact(Runtime::Collider& collider) {
    EnemyController::HandleTriggerContact(collider);
    if (isDestroyed)
        return;
    VehicleController* victim = collider.gameObject().GetComponentInParent<VehicleController>();
    if (victim == nullptr || victim->actorController.Get() == this)
        return;
    // The damage equals what the victim has left: 80 `currentHp` and 20 `currentArmor` make a hit
    // of 100.
    victim->OnHit(static_cast<float>(victim->currentHp + victim->currentArmor), victim->transform().position(), true,
                  true, std::nullopt, false);
}

} // namespace Game
