/*
 * Drives the player's side: it sets up gunners, drone and vehicles and turns the finger on the
 * screen into aiming, firing and dodging. Initialize and SetReferences must both have run before a
 * finger has any effect. The finger is followed twice, each time with its own last state:
 * PhysicsStep presses, releases and aims, while Update dodges on release. SwitchWeapon keeps one
 * gunner active at a time, unless `useAllGunners` lets all of them fire. The save data, missions
 * and heads-up display are reached through the game controller, and each may be absent.
 */
#include "game/actors/PlayerController.h"

#include "game/GameLayers.h"
#include "game/IGameController.h"
#include "game/IGameInput.h"
#include "game/IGameplayHud.h"
#include "game/actors/DestroyablePart.h"
#include "game/actors/VehicleController.h"
#include "game/drone/PlayerDrone.h"
#include "game/economy/Economy.h"
#include "game/records/SaveData.h"
#include "game/weapons/Gunner.h"
#include "game/weapons/Grenade.h"
#include "runtime/fx/Haptics.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/physics/Collider.h"
#include "runtime/render/Camera.h"
#include "runtime/time/Time.h"

#include <glm/gtc/quaternion.hpp>

namespace Game {
namespace {

// Present, active, enabled and alive: a gunner that may aim, fire and wear armour.
bool Usable(const Gunner* gunner) {
    return gunner != nullptr && gunner->gameObject().activeInHierarchy() && gunner->enabled() &&
           !gunner->IsDestroyed();
}

} // namespace

// The listeners on gunners, vehicles and input are not copied, so a copy needs its own Initialize
// and SetReferences.
PlayerController::PlayerController(const PlayerController& other)
    : Cloneable(other), isPremium(other.isPremium), useAllGunners(other.useAllGunners),
      targetVelocity(other.targetVelocity), menuParticlesParent(other.menuParticlesParent),
      dmgUpgradeParticles(other.dmgUpgradeParticles), hpUpgradeParticles(other.hpUpgradeParticles),
      earningsUpgradeParticles(other.earningsUpgradeParticles), playerDrone(other.playerDrone) {}

PlayerController::~PlayerController() = default;

IGameplayHud* PlayerController::Hud() const {
    return cachedGameController != nullptr ? cachedGameController->GetGameplayHud() : nullptr;
}

bool PlayerController::Vibrations() const {
    const SaveData* save = cachedGameController != nullptr ? cachedGameController->GetSaveData() : nullptr;
    return save != nullptr && save->vibrations;
}

std::string PlayerController::DefaultWeapon() const {
    const PlayerConfig* config = cachedGameController != nullptr ? cachedGameController->GetPlayerConfig() : nullptr;
    return config != nullptr ? config->playerDefaultWeapon : std::string{};
}

// Null until the first SwitchWeapon and after the gunner is gone. Initialize makes no switch when
// `useAllGunners` is set, so callers have to cope with null there as well.
Gunner* PlayerController::ActiveGunner() const { return lastGunner.Get(); }

bool PlayerController::FingerDown() const { return cachedGameInput != nullptr && cachedGameInput->dragging; }

// --- Set-up -------------------------------------------------------------------------------------

void PlayerController::Initialize(IGameController* gameController, bool hasExplosive) {
    cachedGameController = gameController;
    // Only this layer's bit is set, so the tap ray in CachedGameInputOnPointerDown passes
    // everything else by.
    clickableLayerMask = LayerBit(Layers::Clickable);
    // Returning here skips the base class's Initialize as well as everything below.
    if (!CollectTemplateLists())
        return;
    if (!playerDrone)
        playerDrone = gameObject().GetComponentInChildren<PlayerDrone>(true);

    // The first gunner sits on the first mount of the first vehicle's first layout.
    Runtime::Transform* mount = nullptr;
    if (VehicleController* first = FirstVehicle(); first != nullptr && !first->gunnerPositions.empty() &&
                                                    !first->gunnerPositions.front().positions.empty())
        mount = first->gunnerPositions.front().positions.front().Get();

    // Drops the listeners of an earlier call; without this a second Initialize would make each
    // shot count twice for the missions.
    connections_.clear();
    for (std::size_t i = 0; i < gunners.size(); ++i) {
        Gunner* gunner = gunners[i].Get();
        if (gunner == nullptr)
            continue;
        connections_.emplace_back(gunner->Shot.Add(
            [this](const WeaponData& weaponData, Projectile* projectile) { GunnerShot(weaponData, projectile); }));
        connections_.emplace_back(gunner->OutOfAmmunition.Add([this] { OnOutOfAmmunition(); }));
        if (i == 0 && mount != nullptr)
            if (Runtime::Transform* node = gunner->gunnerTransform.Get()) {
                // The parent changes first, because the local position and rotation set next are
                // relative to it.
                node->SetParent(mount, false);
                node->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
                node->SetLocalPosition(glm::vec3(0.0f));
            }
        gunner->Initialize();
    }

    if (PlayerDrone* drone = playerDrone.Get()) {
        drone->Initialize(gameController, false);
        // Set up here but kept off until SetDrone asks for it.
        drone->gameObject().SetActive(false);
    }
    // Every gunner is switched off first, so that the SwitchWeapon further down leaves just the
    // chosen one enabled. That call has to stay after this loop, which would otherwise disable its
    // choice.
    if (!useAllGunners)
        for (const auto& gunner : gunners)
            if (Gunner* present = gunner.Get())
                present->DisableGunner();

    ActorController::Initialize(gameController, hasExplosive);

    if (Runtime::Transform* particles = menuParticlesParent.Get())
        if (VehicleController* first = FirstVehicle())
            particles->SetParent(&first->transform(), true);
    if (!useAllGunners)
        SwitchWeapon(DefaultWeapon());
    for (VehicleController* vehicle : Vehicles()) {
        vehicle->PlayEngineSound(1.0f);
        connections_.emplace_back(vehicle->DamageReceived.Add(
            [this](float hp, float armor, float damage, glm::vec3 point, bool areaDamage, bool damageInRagdoll) {
                OnDamageReceived(hp, armor, damage, point, areaDamage, damageInRagdoll);
            }));
    }
}

void PlayerController::SetQuality(QualitySetting quality, const std::string& cubeTexture) {
    ActorController::SetQuality(quality, cubeTexture);
    if (PlayerDrone* drone = playerDrone.Get())
        drone->SetQuality(quality, cubeTexture);
}

void PlayerController::SetReferences(IGameInput* gameInput, Runtime::Camera* camera) {
    cachedGameInput = gameInput;
    cachedCamera = camera;
    // Drops the old connection first, so a change to another input, or to null, leaves no listener
    // on the former one.
    pointerDown_ = {};
    if (gameInput != nullptr)
        pointerDown_ = gameInput->PointerDown.Add([this](glm::vec3 point) { CachedGameInputOnPointerDown(point); });
}

void PlayerController::SetStats(float hitPoints, float rateOfFire, float damage,
                                const std::vector<WeaponData>& weaponsData, float range) {
    hp = hitPoints;
    rateOfFireModifier = rateOfFire;
    damageModifier = damage;
    randomRange = range;
    for (VehicleController* vehicle : Vehicles()) {
        // The rounded value goes into both fields, so this also brings a damaged vehicle back to
        // full.
        vehicle->hp = static_cast<std::int32_t>(Economy::RoundHalfEven(hitPoints));
        vehicle->currentHp = vehicle->hp;
    }
    for (const auto& gunner : gunners) {
        Gunner* present = gunner.Get();
        if (present == nullptr)
            continue;
        for (const WeaponData& data : weaponsData) {
            // Matched by weapon id, and the first record with the id wins. A gunner whose weapon
            // is not in the list keeps its own numbers, modifiers included.
            if (data.weaponId != present->weaponData.weaponId)
                continue;
            WeaponData& own = present->weaponData;
            own.rateOfFire = data.rateOfFire;
            own.damage = data.damage;
            own.bullets = data.bullets;
            own.bulletsPerShot = data.bulletsPerShot;
            own.coolDownTime = data.coolDownTime;
            own.randomRange = range;
            own.damageModifier = damage;
            own.fireRateModifier = rateOfFire;
            // The wait before the first shot is the weapon's plain rate of fire, without the
            // modifier. It is also the length the heads-up display receives in TellHudWeaponDelay.
            present->startFireDelay = own.rateOfFire;
            break;
        }
    }
    if (PlayerDrone* drone = playerDrone.Get())
        drone->SetStats(rateOfFire, damage, weaponsData);
}

void PlayerController::SetArmor(int currentArmor) {
    armor = currentArmor;
    // Each vehicle gets the whole amount, not a share: 50 on two vehicles is 50 on each.
    for (VehicleController* vehicle : Vehicles())
        vehicle->currentArmor = currentArmor;
    UpdateVisualArmor(currentArmor > 0);
}

void PlayerController::SetDrone(bool drone) {
    // Recorded even when there is no drone to switch on.
    hasDrone = drone;
    PlayerDrone* present = playerDrone.Get();
    if (present == nullptr)
        return;
    present->gameObject().SetActive(drone);
    // The drone is switched on before it is activated, and is given the vehicle's own body node
    // when there is one, else the vehicle's root.
    if (drone)
        if (VehicleController* first = FirstVehicle())
            present->Activate(first->vehicleTransform ? first->vehicleTransform.Get() : &first->transform());
}

void PlayerController::InitializeForSteal() {
    if (PlayerDrone* drone = playerDrone.Get())
        drone->gameObject().SetActive(false);
    // Only gunners with an animation controller disappear along with the drone and the drivers;
    // the others stay in view.
    for (const auto& gunner : gunners)
        if (Gunner* present = gunner.Get(); present != nullptr && present->animationController)
            present->gameObject().SetActive(false);
    for (const auto& driver : drivers)
        if (DestroyablePart* present = driver.Get())
            present->gameObject().SetActive(false);
}

Runtime::Transform* PlayerController::GetShootingTarget() const {
    VehicleController* first = FirstVehicle();
    return first != nullptr ? first->GetShootingTarget() : nullptr;
}

// --- Weapons ------------------------------------------------------------------------------------

void PlayerController::TellHudWeaponDelay(const Gunner& gunner) {
    if (IGameplayHud* hud = Hud())
        hud->SetWeaponDelay(gunner.GetShotDelayEndTime(), gunner.startFireDelay);
}

void PlayerController::SwitchWeapon(const std::string& weaponId) {
    Gunner* chosen = nullptr;
    for (const auto& gunner : gunners)
        if (Gunner* present = gunner.Get(); present != nullptr && present->weaponData.weaponId == weaponId) {
            chosen = present;
            break;
        }
    // An unknown id takes the first gunner the list still holds.
    for (std::size_t i = 0; chosen == nullptr && i < gunners.size(); ++i)
        chosen = gunners[i].Get();
    // Asked before the previous gunner is touched, so a refusal leaves the weapon in hand as it
    // was.
    if (chosen == nullptr || !chosen->CanEnable())
        return;

    // The previous gunner may be the chosen one, for instance when the default weapon itself runs
    // out. Disabling comes before enabling, so it still ends up enabled.
    if (Gunner* previous = ActiveGunner())
        previous->DisableGunner();
    lastGunner = chosen;
    chosen->EnableGunner();
    chosen->ResetDelayTime();

    if (IGameplayHud* hud = Hud()) {
        const int maximum = chosen->weaponData.GetDamage();
        int minimum = maximum;
        // The game controller needs no test of its own here, because Hud() returns null without
        // one.
        const PlayerConfig* config = cachedGameController->GetPlayerConfig();
        // The lower figure is the damage at the first upgrade step: a maximum of 40 with a first
        // parameter of 0.5 shows 20 to 40. Without a config or upgrades both figures are the same.
        if (config != nullptr && !config->dmgUpgrades.empty())
            minimum = static_cast<int>(Economy::RoundHalfEven(
                static_cast<double>(maximum) * static_cast<double>(config->dmgUpgrades.front().additionalParameter)));
        hud->OnWeaponSwitched(chosen->weaponData.weaponId, minimum, maximum);
    }
    // A finger already down gives PhysicsStep no new press, so the new gunner is told here;
    // otherwise it would stay silent until the player let go and pressed again.
    if (FingerDown()) {
        chosen->OnInputChanged(true);
        TellHudWeaponDelay(*chosen);
    }
}

void PlayerController::OnOutOfAmmunition() { SwitchWeapon(DefaultWeapon()); }

void PlayerController::OnPositioned() {
    Gunner* active = ActiveGunner();
    if (active == nullptr)
        return;
    active->ResetDelayTime();
    // Outside the Playing state PhysicsStep releases the gunner but keeps its last finger state. A
    // finger held all the while is therefore no new press once play resumes, and is passed on
    // here.
    if (FingerDown()) {
        active->OnInputChanged(true);
        TellHudWeaponDelay(*active);
    }
}

void PlayerController::GunnerShot(const WeaponData& weaponData, Projectile* /*projectile*/) {
    if (Vibrations())
        Runtime::Haptics::Play(Runtime::HapticType::LightImpact);
    // When all gunners fire together, no single weapon stands behind the button.
    if (!useAllGunners)
        if (IGameplayHud* hud = Hud())
            hud->RefreshWeaponButton(ActiveGunner());
    if (cachedGameController != nullptr) {
        // Each shot is reported twice, once as a shot of whatever weapon and once under its weapon
        // id.
        cachedGameController->ReportMissionProgress(MissionType::Shoot, 1);
        cachedGameController->ReportMissionWeaponProgress(MissionType::UseWeapons, 1, weaponData.weaponId);
    }
}

void PlayerController::OnDamageReceived(float /*hp*/, float armor, float /*damage*/, glm::vec3 /*point*/,
                                        bool areaDamage, bool /*damageInRagdoll*/) {
    // This is the armour passed with the event, not the member of the same name, so the plates go
    // as soon as it reaches 0.
    UpdateVisualArmor(armor > 0.0f);
    // Only an explosion or a ram shakes the device; single bullets do not.
    if (areaDamage && Vibrations())
        Runtime::Haptics::Play(Runtime::HapticType::MediumImpact);
}

void PlayerController::UpdateVisualArmor(bool hasArmor) {
    for (const auto& gunner : gunners) {
        Gunner* present = gunner.Get();
        if (!Usable(present))
            continue;
        if (Runtime::GameObject* plate = present->armorObject.Get())
            plate->SetActive(hasArmor);
    }
}

// --- Losses and triggers --------------------------------------------------------------------------

void PlayerController::OnVehicleDestroyed(VehicleController& vehicle) {
    // A drone that is already switched off is not destroyed again.
    if (PlayerDrone* drone = playerDrone.Get(); drone != nullptr && drone->gameObject().activeSelf())
        drone->DestroyDrone();
    // PhysicsStep does nothing once the actor is destroyed, so it could no longer release the
    // trigger; that is done here, before the base class handles the loss.
    if (Gunner* active = ActiveGunner())
        active->OnInputChanged(false);
    ActorController::OnVehicleDestroyed(vehicle);
}

void PlayerController::HandleTriggerContact(Runtime::Collider& collider) {
    ActorController::HandleTriggerContact(collider);
    // The layer alone marks such a trigger; the base class has handled the contact by then.
    if (collider.gameObject().layer() == Layers::SkipEncounter && cachedGameController != nullptr)
        cachedGameController->SkipEncounter();
}

// --- Finger -------------------------------------------------------------------------------------

void PlayerController::FixedUpdate() { PhysicsStep(); }

void PlayerController::PhysicsStep() {
    if (!initialized || isDestroyed)
        return;
    Gunner* active = ActiveGunner();
    // Repeated on every step outside play, so a gunner pressed in the meantime is released again.
    // The last finger state is deliberately left as it was; see OnPositioned.
    if (cachedGameController == nullptr || cachedGameController->GetCurrentGameState() != GameState::Playing) {
        if (active != nullptr)
            active->OnInputChanged(false);
        return;
    }
    const bool down = FingerDown();
    if (lastInputStatePhysicsStep && !down) {
        if (active != nullptr)
            active->OnInputChanged(false);
        // An end time of now leaves no wait to show.
        if (IGameplayHud* hud = Hud())
            hud->SetWeaponDelay(static_cast<float>(Runtime::Time::realtimeSinceStartup()), 1.0f);
    } else if (!lastInputStatePhysicsStep && down && active != nullptr) {
        // The delay restarts before the press is passed on, and the heads-up display is told last,
        // so that it shows the new end time and not the old one.
        active->ResetDelayTime();
        active->OnInputChanged(true);
        TellHudWeaponDelay(*active);
    }
    // Written only after both comparisons, which need the state of the previous step to see a
    // press or a release.
    lastInputStatePhysicsStep = down;
    if (down)
        Aim();
}

// An empty span returns its size, 0, which Aim reads as no hit. Distances 7, 4 and 4 give index 1.
std::size_t PlayerController::NearestHit(std::span<const Runtime::PhysicsHit> hits) {
    // Strictly nearer replaces, so the first of equal distances stays.
    std::size_t nearest = hits.size();
    for (std::size_t i = 0; i < hits.size(); ++i)
        if (nearest == hits.size() || hits[i].distance < hits[nearest].distance)
            nearest = i;
    return nearest;
}

void PlayerController::Aim() {
    const Runtime::Camera* camera = cachedCamera.Get();
    if (camera == nullptr || cachedGameInput == nullptr)
        return;
    const glm::vec3 screen = cachedGameInput->GetCurrentPoint();
    const Runtime::Ray ray = camera->ScreenPointToRay({screen.x, screen.y});
    const Runtime::Physics* physics = Runtime::Physics::TryCurrent();
    const std::size_t count =
        physics != nullptr ? physics->SphereCast(ray.origin, kAimRadius, ray.direction, raycastHits_, kAimDistance,
                                                 hitLayerMask, Runtime::QueryTriggerInteraction::Ignore)
                           : 0;
    // The buffer is reused from step to step, and only its first `count` entries belong to this
    // cast. Searching further could pick a hit from an earlier one.
    const std::size_t nearest = NearestHit(std::span(raycastHits_).first(count));
    if (nearest < count) {
        raycastHit = raycastHits_[nearest];
        raycastHitNode_ = raycastHit.transform;
        aimPoint_ = raycastHit.point;
    } else {
        // With nothing under the finger the gunners still turn with it, towards a point far along
        // the ray.
        aimPoint_ = ray.GetPoint(kMissDistance);
    }
    // The previous hit's node may have gone since; the handle reads empty then.
    Runtime::Transform* node = raycastHitNode_.Get();
    for (const auto& gunner : gunners) {
        Gunner* present = gunner.Get();
        if (!Usable(present))
            continue;
        present->RotateBodyToTarget(aimPoint_);
        // No weapon switch serves gunners that all fire at once, so their magazines refill here.
        if (useAllGunners)
            (void)present->CanEnable();
        present->TryShot(hitLayerMask, node, aimPoint_, glm::vec3(0.0f));
    }
}

void PlayerController::Update() {
    if (!initialized || isDestroyed)
        return;
    const bool down = FingerDown();
    // Letting go of the screen is the dodge, but only while the last reported state of a charge is
    // Start or Positioned. In other states a release just stops the firing.
    if (lastInputStateFrame && !down &&
        (lastEnemyChargeState == ChargeState::Start || lastEnemyChargeState == ChargeState::Positioned)) {
        if (isDodgeTutorial) {
            if (cachedGameController != nullptr)
                if (SaveData* save = cachedGameController->GetSaveData()) {
                    // Saved only once the player has let go during the tutorial, so the hint comes
                    // back in later charges until then.
                    save->wasDodgeHint = true;
                    cachedGameController->SaveData();
                }
            isDodgeTutorial = false;
            if (IGameplayHud* hud = Hud())
                hud->HideDodgeHint();
        }
        // Any camera but Left, and a missing game controller too, gives -1.
        const bool left = cachedGameController != nullptr &&
                          cachedGameController->GetCurrentCameraType() == CameraType::Left;
        const float direction = left ? 1.0f : -1.0f;
        // One car that accepts the dodge is enough to set the flag. It stays set until a charge
        // hits or finishes.
        for (VehicleController* vehicle : Vehicles())
            if (auto* car = dynamic_cast<CarController*>(vehicle); car != nullptr && car->Dodge(direction))
                wasDodge = true;
    }
    // Kept apart from the state in PhysicsStep: with a shared one, whichever method ran first
    // would use up the release and the other would miss it.
    lastInputStateFrame = down;
}

void PlayerController::OnEnemyCarChargeStateChanged(ChargeState state) {
    switch (state) {
    case ChargeState::Hit:
        // A hit cancels the dodge, so the end of this charge brings no praise.
        wasDodge = false;
        break;
    case ChargeState::Finished:
        // The last state is still the previous one at this point. Positioned, a dodge and Finished
        // show the message; with a Hit in between they do not.
        if (wasDodge && lastEnemyChargeState != ChargeState::Hit) {
            if (IGameplayHud* hud = Hud())
                hud->ShowMessage("dodged");
            wasDodge = false;
        }
        break;
    case ChargeState::Positioned:
        // A player who already dodged at the start of the charge is not shown the hint.
        if (!wasDodge && cachedGameController != nullptr) {
            const SaveData* save = cachedGameController->GetSaveData();
            if (save != nullptr && !save->wasDodgeHint) {
                isDodgeTutorial = true;
                if (IGameplayHud* hud = Hud())
                    hud->ShowDodgeHint();
            }
        }
        break;
    default:
        break;
    }
    // Written after the switch, which compares the new state with the one before it.
    lastEnemyChargeState = state;
}

void PlayerController::CachedGameInputOnPointerDown(glm::vec3 screenPoint) {
    const Runtime::Physics* physics = Runtime::Physics::TryCurrent();
    const Runtime::Camera* camera = cachedCamera.Get();
    if (camera == nullptr || physics == nullptr)
        return;
    const Runtime::Ray ray = camera->ScreenPointToRay({screenPoint.x, screenPoint.y});
    Runtime::PhysicsHit hit;
    // A tap that meets nothing clickable leaves the last hit alone.
    if (!physics->Raycast(ray.origin, ray.direction, hit, kAimDistance, clickableLayerMask) || hit.collider == nullptr)
        return;
    // These fields are shared with Aim, so if its next cast misses, the node tapped here is the
    // one passed on with the shots.
    raycastHit = hit;
    raycastHitNode_ = hit.transform;
    // The collider may sit on a child node, so the grenade is looked for upwards from it.
    if (Grenade* grenade = hit.collider->gameObject().GetComponentInParent<Grenade>(true))
        grenade->Deflect();
}

} // namespace Game
