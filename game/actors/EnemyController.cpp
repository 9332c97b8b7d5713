/*
 * Turns an encounter record into a working enemy and takes it through arrival, chase, firing and
 * wreck. SetEnemyData spawns the gunners before it listens to their shots and sets their stats,
 * because those steps walk the gunner list. Activate, UpdateChasing and OnPositioned read offsets,
 * speeds and distances from the stored record, so SetEnemyData must come before them. FrameStep
 * then aims and fires while the game is being played. Shots and lost parts, tires and vehicles
 * come back through callbacks, which feed the missions, the heads-up display and the hints that
 * the save data marks as already given.
 */
#include "game/actors/EnemyController.h"

#include "core/engine/SceneObjectTemplates.h"
#include "game/IGameController.h"
#include "game/IGameplayHud.h"
#include "game/actors/DestroyablePart.h"
#include "game/actors/VehicleController.h"
#include "game/economy/Economy.h"
#include "game/enemies/CarController.h"
#include "game/records/SaveData.h"
#include "game/weapons/Grenade.h"
#include "game/weapons/Gunner.h"
#include "game/weapons/Projectile.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/random/Random.h"
#include "runtime/time/Time.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Game {
namespace {

const glm::vec3 kAimRaise{0.0f, 0.5f, 0.0f};
constexpr int kHideChanceOnArrival = 50;
constexpr const char* kHeadshot = "headshot";

// A zero, negative, infinite or NaN modifier counts as 1, so a record left at 0 keeps the plain
// value instead of wiping out damage, fire rate or hit points.
float Usable(float modifier) { return std::isfinite(modifier) && modifier > 0.0f ? modifier : 1.0f; }

std::int32_t Rounded(double value) { return static_cast<std::int32_t>(Economy::RoundHalfEven(value)); }

} // namespace

EnemyController::EnemyController(const EnemyController& other)
    : Cloneable(other), baseHp(other.baseHp), randomColors(other.randomColors),
      hintAllGrenades(other.hintAllGrenades), currencyReward(other.currencyReward) {}

GunnerTemplates EnemyController::LoadGunnerTemplates(const EncounterEnemyData& record) {
    GunnerTemplates templates;
    // The lookup before the load means a template shared by several gunners is loaded once. A name
    // that fails to load is not remembered and is tried again for the next gunner that names it.
    for (const EncounterEnemyGunnerData& gunner : record.gunners)
        if (templates.find(gunner.gunnerTemplate) == templates.end())
            if (Runtime::GameObject* found = Velmora::Engine::SceneObjectTemplates::Load(gunner.gunnerTemplate))
                templates.emplace(gunner.gunnerTemplate, Runtime::Ref<Runtime::GameObject>(found));
    return templates;
}

void EnemyController::Initialize(IGameController* gameController, bool hasExplosive) {
    ActorController::Initialize(gameController, hasExplosive);
    for (VehicleController* vehicle : Vehicles())
        vehicle->ChangeLayersToEnemy();
}

// --- the record --------------------------------------------------------------------------------

void EnemyController::SetEnemyData(const EncounterEnemyData& record, const GunnerTemplates& gunnerTemplates,
                                   const EncounterData& encounterData, float loopDmgModifier, float loopHpModifier) {
    if (!randomColors.empty()) {
        const auto count = static_cast<int>(randomColors.size());
        // A negative colour index asks for a random colour, and one past the end is held at the
        // last: index 7 with 3 colours gives 2. It is picked once, before the loop, so all
        // vehicles of the enemy share the colour.
        const int index = record.colorIndex < 0 ? Runtime::Random::Global().Range(0, count)
                                                : std::min(record.colorIndex, count - 1);
        for (VehicleController* vehicle : Vehicles())
            vehicle->ChangeColor(randomColors[static_cast<std::size_t>(index)]);
    }
    // Spawns only into an empty list; gunners already there are kept and just receive the record's
    // delays and stats.
    if (!gunnerTemplates.empty() && gunners.empty())
        SpawnGunners(record, gunnerTemplates);
    for (std::size_t i = 0; i < gunners.size(); ++i)
        if (Gunner* gunner = gunners[i].Get()) {
            ListenToShots(*gunner);
            SetGunnerShotDelay(i, record.minEnemyStartShotTime, record.maxEnemyStartShotTime);
        }
    // The modifiers scale the driver's present hit points, so 50 with 1.5 and 2 becomes 150.
    // Running this twice on one enemy would scale the result again.
    for (const auto& driver : drivers)
        if (DestroyablePart* part = driver.Get())
            part->hp = Rounded(static_cast<double>(part->hp) * record.driverHpModifier * loopHpModifier);
    enemyData = record;
    // A modifier of zero or less counts as 1. With a base of 100, a record at 1.5 and a loop
    // factor of 1.2 give 180 hit points.
    const float hpModifier = record.hpModifier > 0.0f ? record.hpModifier : 1.0f;
    SetStats(Rounded(static_cast<double>(hpModifier) * baseHp * loopHpModifier), record.gunners, loopDmgModifier,
             loopHpModifier);
    // Other encounter types stop here, so their vehicles keep the centre offset and wreck steering
    // they already have.
    if (encounterData.encounterType != EncounterType::Normal)
        return;
    for (VehicleController* vehicle : Vehicles()) {
        vehicle->randomCenterOffset = record.randomCenterOffset;
        // The sign of the summed z offsets picks the way the wreck steers: -2 plus 1.5 is -0.5 and
        // gives -1. A sum of exactly 0 also gives -1.
        vehicle->destroyedSteeringAngle = record.spawnOffsetFromPlayer.z + record.targetPositionOffset <= 0.0f ? -1.0f : 1.0f;
    }
    SetEncounterData(encounterData.cameraType, encounterData.encounterType);
}

void EnemyController::SetStats(std::int32_t hp, const std::vector<EncounterEnemyGunnerData>& gunnerRecords,
                               float loopDmgModifier, float loopHpModifier) {
    for (VehicleController* vehicle : Vehicles()) {
        vehicle->hp = hp;
        vehicle->currentHp = hp;
    }
    for (std::size_t i = 0; i < gunners.size(); ++i) {
        Gunner* gunner = gunners[i].Get();
        if (gunner == nullptr)
            continue;
        // The modifiers and hit points go in after Initialize, so nothing it sets can replace
        // them.
        gunner->Initialize();
        const EncounterEnemyGunnerData defaults{1.0f, 1.0f, 1.0f, {}};
        // Gunners beyond the end of the records take modifiers of 1, which leaves only the loop
        // factors acting on them.
        const EncounterEnemyGunnerData& record = i < gunnerRecords.size() ? gunnerRecords[i] : defaults;
        gunner->weaponData.damageModifier = Usable(record.damageModifier) * loopDmgModifier;
        gunner->weaponData.fireRateModifier = Usable(record.fireRateModifier);
        gunner->SetGunnerHp(Usable(record.hpModifier) * loopHpModifier);
    }
}

// --- gunners -----------------------------------------------------------------------------------

const Runtime::GameObject* EnemyController::FindTemplate(const GunnerTemplates& templates,
                                                         const EncounterEnemyGunnerData& record) {
    const auto found = templates.find(record.gunnerTemplate);
    return found != templates.end() ? found->second.Get() : nullptr;
}

Gunner* EnemyController::InstantiateGunner(const Runtime::GameObject& gunnerTemplate, Runtime::Transform& mount,
                                           VehicleController* vehicle) {
    Runtime::GameObject& copy = mount.gameObject().world().Instantiate(gunnerTemplate, &mount, false);
    // Clears any offset and turn that came with the template, so the gunner sits exactly on its
    // mount.
    copy.transform().SetLocalPosition(glm::vec3(0.0f));
    copy.transform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (!copy.activeSelf())
        copy.SetActive(true);
    Gunner* gunner = copy.GetComponentInChildren<Gunner>(true);
    if (gunner == nullptr) {
        copy.world().Destroy(copy);
        return nullptr;
    }
    if (vehicle != nullptr && vehicle->initialized)
        AdoptParts(*vehicle, copy);
    return gunner;
}

// A gunner made after its vehicle was set up: its body parts become the vehicle's, so shots and
// blasts reach them.
void EnemyController::AdoptParts(VehicleController& vehicle, Runtime::GameObject& gunner) {
    std::vector<DestroyablePart*> parts;
    for (DestroyablePart* part : gunner.GetComponentsInChildren<DestroyablePart>(true)) {
        // Parts the vehicle already holds are skipped, so none is initialized or added a second
        // time.
        const auto& live = vehicle.GetCurrentDestroyableParts();
        if (std::find(live.begin(), live.end(), Runtime::Ref<DestroyablePart>(part)) != live.end())
            continue;
        part->Initialize(&vehicle, vehicle.actorController.Get() != nullptr && vehicle.actorController->IsPlayer());
        parts.push_back(part);
    }
    // Handed over only after each part has been initialized, because a part's Initialize must come
    // before any other use of it.
    vehicle.AddDestroyableParts(parts);
}

void EnemyController::SpawnGunners(const EncounterEnemyData& record, const GunnerTemplates& gunnerTemplates) {
    for (VehicleController* vehicle : Vehicles()) {
        const std::size_t count = std::min(record.gunners.size(), vehicle->gunnerPositions.size());
        if (count == 0)
            continue;
        // Layouts are ordered by crew size, the first for one gunner. A record with 3 gunners on a
        // vehicle with 2 layouts gives a count of 2 and so the second layout. The loop then ends
        // with whichever runs out first, the mounts or the records, and each further vehicle
        // starts again at the first record.
        const GunnerPosition& layout = vehicle->gunnerPositions[count - 1];
        for (std::size_t j = 0; j < layout.positions.size() && j < record.gunners.size(); ++j) {
            Runtime::Transform* mount = layout.positions[j].Get();
            const Runtime::GameObject* found = FindTemplate(gunnerTemplates, record.gunners[j]);
            // An empty mount or a template that was not loaded leaves that seat free; the gunners
            // after it are still placed.
            if (mount == nullptr || found == nullptr)
                continue;
            if (Gunner* gunner = InstantiateGunner(*found, *mount, vehicle))
                gunners.emplace_back(gunner);
        }
    }
}

void EnemyController::SetGunnerShotDelay(std::size_t index, float min, float max) {
    if (index >= gunners.size())
        return;
    // Drawn separately for each gunner, so a crew does not open fire in unison.
    if (Gunner* gunner = gunners[index].Get())
        gunner->startFireDelay = Runtime::Random::Global().Range(min, max);
}

void EnemyController::ListenToShots(Gunner& gunner) {
    // The handler holds a bare `this`, so its connection is kept in a member and lasts no longer
    // than the enemy.
    connections_.emplace_back(gunner.Shot.Add(
        [this](const WeaponData& weaponData, Projectile* projectile) { Shot(weaponData, projectile); }));
}

// --- arrival and closing in --------------------------------------------------------------------

void EnemyController::Activate(glm::vec3 playerPosition, float velocity, float fadeTime) {
    // Moved before it is switched on, so it does not appear for a moment where it stood before.
    transform().SetPosition(playerPosition + enemyData.spawnOffsetFromPlayer);
    gameObject().SetActive(true);
    // Written as a negation so that NaN stops here too. Without a speed the enemy is only placed
    // and shown, with no hiding and no engine sound.
    if (!(velocity > 0.0f))
        return;
    for (const auto& gunner : gunners)
        if (Gunner* present = gunner.Get())
            present->SetHide(kHideChanceOnArrival);
    for (VehicleController* vehicle : Vehicles()) {
        vehicle->UpdateLookAheadPosition(0.0f);
        vehicle->SetVelocity(velocity);
        vehicle->PlayEngineSound(fadeTime);
    }
}

int EnemyController::UpdateChasing(float playerVelocity, glm::vec3 playerPosition) {
    int moving = 0;
    const float k = enemyData.enemyGetCloserSpeedModifier;
    for (VehicleController* vehicle : Vehicles()) {
        const glm::vec3 position = vehicle->transform().position();
        const float distance = playerPosition.x - position.x;
        bool approaching = false;
        // The limit is the smallest positive float, so in effect only a modifier of exactly 1
        // fails the test; such an enemy just keeps the player's speed. Below 1 it drives slower
        // while the x distance is above the target, above 1 faster while it is below. With a
        // modifier of 0.8, a target of 20 and a player speed of 25, an enemy at distance 30 drives
        // at 20, and from distance 20 on at 25.
        if (!(std::abs(k - 1.0f) < std::numeric_limits<float>::denorm_min()))
            approaching = k < 1.0f ? enemyData.targetDistance < distance : distance < enemyData.targetDistance;
        vehicle->SetVelocity(approaching ? k * playerVelocity : playerVelocity);
        if (playerPosition.y < position.y && vehicle->applyGravityOnChasing)
            vehicle->SetFallingWithGravity(playerPosition.y);
        // A vehicle at its distance still counts while its falling flag is set, so the caller does
        // not take an enemy in mid-air for one that has arrived.
        if (approaching || vehicle->applyFallingGravity)
            ++moving;
    }
    return moving;
}

void EnemyController::OnPositioned(float velocity, Runtime::Transform* targetTransform) {
    // Ends the hiding that Activate may have started, and resets the shot delay before the gunner
    // comes up.
    for (const auto& gunner : gunners)
        if (Gunner* present = gunner.Get()) {
            present->ResetDelayTime();
            present->UnHide();
        }
    for (VehicleController* vehicle : Vehicles()) {
        vehicle->UpdateLookAheadPosition(enemyData.targetPositionOffset);
        vehicle->StartMovement(enemyData.moveSpeed, targetTransform);
        vehicle->SetVelocity(velocity);
    }
}

void EnemyController::SetIsLastEnemy(CameraType cameraType) {
    // Charging belongs to the side views: with another camera no car is allowed to charge.
    if (cameraType != CameraType::Left && cameraType != CameraType::Right)
        return;
    // The same mapping as the player's dodge, Left to 1 and Right to -1; keep the two in step.
    const float direction = cameraType == CameraType::Left ? 1.0f : -1.0f;
    for (VehicleController* vehicle : Vehicles())
        if (auto* car = dynamic_cast<CarController*>(vehicle))
            car->AllowCharge(direction);
}

// --- every frame -------------------------------------------------------------------------------

void EnemyController::FrameStep() {
    Runtime::Transform* target = cachedTarget.Get();
    if (!initialized || target == nullptr)
        return;
    if (isDestroyed) {
        // Tested before the game state, so the wreck's time also runs out when the game is no
        // longer in the Playing state.
        if (static_cast<float>(Runtime::Time::time()) - destroyedTime > kWreckTime)
            gameObject().SetActive(false);
        return;
    }
    if (cachedGameController == nullptr || cachedGameController->GetCurrentGameState() != GameState::Playing)
        return;
    // All gunners share this raised point; each shot then gets its own random offset within a unit
    // sphere.
    const glm::vec3 point = target->position() + kAimRaise;
    for (const auto& gunner : gunners) {
        Gunner* present = gunner.Get();
        if (present == nullptr || !present->enabled() || present->IsDestroyed())
            continue;
        present->RotateBodyToTarget(point);
        (void)present->CanEnable(); // refills an empty magazine once its cool-down has passed
        present->TryShot(hitLayerMask, target, point, Runtime::Random::Global().insideUnitSphere());
    }
}

// --- grenades, kills and hints -----------------------------------------------------------------

void EnemyController::Shot(const WeaponData& /*weaponData*/, Projectile* projectile) {
    Grenade* grenade = projectile != nullptr ? projectile->gameObject().GetComponent<Grenade>() : nullptr;
    // A null projectile and projectiles without a Grenade end here; the rest of the method is
    // about thrown grenades.
    if (grenade == nullptr)
        return;
    IGameplayHud* hud = cachedGameController != nullptr ? cachedGameController->GetGameplayHud() : nullptr;
    SaveData* save = cachedGameController != nullptr ? cachedGameController->GetSaveData() : nullptr;
    Runtime::Transform* marker =
        projectile->transformForUiTarget ? projectile->transformForUiTarget.Get() : &projectile->transform();
    // With this flag the saved hint is neither read nor marked, so such an enemy does not use up
    // the one-time hint for the others.
    if (hintAllGrenades) {
        if (hud != nullptr)
            hud->ShowUiTarget(marker);
    } else if (save != nullptr && !save->wasGrenadeThrowHint) {
        if (hud != nullptr)
            hud->ShowUiTarget(marker);
        save->wasGrenadeThrowHint = true;
        cachedGameController->SaveData();
    }
    // The grenade may outlive this enemy: the handlers ask for it first.
    const Runtime::Ref<EnemyController> self(this);
    // These handlers are not kept in `connections_`, since they belong to the grenade's own
    // events; the check through the handle takes the place of disconnecting. Attaching shows the
    // warning, and both an explosion and a deflection take it away.
    grenade->Attached.Add([self](Runtime::Transform& node) {
        if (EnemyController* enemy = self.Get())
            enemy->ShowGrenadeHint(&node);
    });
    const auto hide = [self] {
        if (EnemyController* enemy = self.Get())
            enemy->HideGrenadeHint();
    };
    grenade->Exploded.Add(hide);
    grenade->Deflected.Add(hide);
}

void EnemyController::ShowGrenadeHint(Runtime::Transform* target) {
    if (IGameplayHud* hud = cachedGameController != nullptr ? cachedGameController->GetGameplayHud() : nullptr)
        hud->ShowGrenadeHintMessage(target);
}

void EnemyController::HideGrenadeHint() {
    if (IGameplayHud* hud = cachedGameController != nullptr ? cachedGameController->GetGameplayHud() : nullptr)
        hud->HideGrenadeHintMessage();
}

void EnemyController::OnPartDestroyed(VehicleController& vehicle, DestroyablePart& part) {
    ActorController::OnPartDestroyed(vehicle, part);
    if (cachedGameController == nullptr)
        return;
    // A window counts only when damage broke it, not when it goes down with its vehicle.
    if (part.wasHitWhenDestroyed && part.countAsWindowForMission)
        cachedGameController->ReportMissionProgress(MissionType::ShootWindows, 1);
    IGameplayHud* hud = cachedGameController->GetGameplayHud();
    if (const auto message = part.GetMessage(); message && !message->empty()) {
        if (hud != nullptr)
            hud->ShowMessage(*message);
        // Mission progress hangs on the message text itself, so a part given another text for its
        // head hit no longer counts as a headshot.
        if (*message == kHeadshot)
            cachedGameController->ReportMissionProgress(MissionType::HeadShots, 1);
    }
    SaveData* save = cachedGameController->GetSaveData();
    DestroyablePart* driver = vehicle.driver.Get();
    if (save == nullptr || save->wasDriverHint || driver == nullptr)
        return;
    // Empty slots count as fallen, and `all_of` is true for an empty list, so an enemy without
    // gunners gives the driver hint on the first part it loses.
    const bool gunnersDown = std::all_of(gunners.begin(), gunners.end(), [](const Runtime::Ref<Gunner>& gunner) {
        const Gunner* present = gunner.Get();
        return present == nullptr || present->IsDestroyed();
    });
    if (!gunnersDown)
        return;
    if (hud != nullptr)
        hud->ShowUiTargets({driver});
    save->wasDriverHint = true;
    cachedGameController->SaveData();
}

void EnemyController::OnVehicleDestroyed(VehicleController& vehicle) {
    if (cachedGameController != nullptr) {
        // The flags are tested separately, so one vehicle can count for several missions.
        if (vehicle.countAsCarForMission)
            cachedGameController->ReportMissionProgress(MissionType::DestroyCars, 1);
        if (vehicle.countAsDroneForMission)
            cachedGameController->ReportMissionProgress(MissionType::DestroyDrones, 1);
        if (vehicle.countAsQuadForMission)
            cachedGameController->ReportMissionProgress(MissionType::DestroyQuads, 1);
    }
    // The base class comes last, so the missions are told before it deals with the loss.
    ActorController::OnVehicleDestroyed(vehicle);
}

void EnemyController::OnTireDestroyed() {
    if (cachedGameController != nullptr)
        cachedGameController->ReportMissionProgress(MissionType::ShootTires, 1);
}

} // namespace Game
