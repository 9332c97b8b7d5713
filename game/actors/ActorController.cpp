/*
 * Ties an actor's vehicles, gunners and drivers together and then answers for them as a group.
 * Initialize stores the game controller, fills the lists the template left empty and passes itself
 * to the vehicles as their owner. The destruction handlers update the actor's state and forward to
 * that controller, or to nobody while it is null. The hit point and armour totals go through
 * Vehicles, which leaves out list entries whose object is gone.
 */
#include "game/actors/ActorController.h"

#include "core/diagnostics/Exceptions.h"
#include "game/IGameController.h"
#include "game/actors/DestroyablePart.h"
#include "game/actors/VehicleController.h"
#include "game/economy/Economy.h"
#include "game/templates/NodePath.h"
#include "game/weapons/Gunner.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/time/Time.h"

namespace Game {
namespace {

// The components of type T below `actor` that belong to it and not to an actor nested inside it.
template <typename T> std::vector<Runtime::Ref<T>> OwnComponents(const ActorController& actor) {
    std::vector<Runtime::Ref<T>> own;
    // The search downwards also reaches nested actors. For a gunner below one of those, the lookup
    // upwards yields the nested actor, so the comparison fails and the gunner is left out.
    for (T* component : actor.gameObject().GetComponentsInChildren<T>(true))
        if (component->gameObject().template GetComponentInParent<ActorController>(true) == &actor)
            own.emplace_back(component);
    return own;
}

} // namespace

// Run state such as isDestroyed, initialized and cachedGameController is missing from the list on
// purpose and starts at its default. A new template setting has to be added here by hand, or
// copies lose it.
ActorController::ActorController(const ActorController& other)
    : Component(other), gunners(other.gunners), hitLayerMask(other.hitLayerMask), drivers(other.drivers),
      vehicleControllers(other.vehicleControllers), driverPaths(other.driverPaths) {}

bool ActorController::CollectTemplateLists() {
    // A list that already has entries is left alone, so the template's choice wins and a second
    // call adds no duplicates.
    if (vehicleControllers.empty())
        vehicleControllers = OwnComponents<VehicleController>(*this);
    if (gunners.empty())
        gunners = OwnComponents<Gunner>(*this);
    if (drivers.empty())
        for (const std::string& path : driverPaths) {
            Runtime::Transform* node = FindNode(*this, path);
            // A path that leads to no node still adds a null entry. Skipping it would shift the
            // later drivers: if path 0 finds nothing, the driver of path 1 must still land at
            // index 1.
            drivers.emplace_back(node != nullptr ? node->gameObject().GetComponent<DestroyablePart>() : nullptr);
        }
    if (!vehicleControllers.empty())
        return true;
    Velmora::Exceptions::Throw(Velmora::InvalidOperationException(
        "The actor template '" + gameObject().name() + "' has no vehicle."));
    return false;
}

void ActorController::Initialize(IGameController* gameController, bool hasExplosive) {
    cachedGameController = gameController;
    CollectTemplateLists();
    // Walks the raw list and not Vehicles(), which drops dead entries and would break the match
    // with the driver index. With three vehicles and two drivers, the third vehicle gets null.
    for (std::size_t i = 0; i < vehicleControllers.size(); ++i)
        if (VehicleController* vehicle = vehicleControllers[i].Get())
            vehicle->Initialize(this, IsPlayer(), hasExplosive, i < drivers.size() ? drivers[i].Get() : nullptr);
    initialized = true;
}

void ActorController::SetQuality(QualitySetting quality, const std::string& cubeTexture) {
    for (VehicleController* vehicle : Vehicles())
        vehicle->SetQuality(quality, cubeTexture);
    for (const auto& gunner : gunners)
        if (Gunner* present = gunner.Get())
            present->SetQuality(quality);
}

void ActorController::OnVehicleDestroyed(VehicleController& vehicle) {
    bool all = true;
    // Judged by hit points, so the vehicle's currentHp must have reached 0 before this call.
    // Vehicles at 0 and 40 leave the actor alive; with no live vehicle at all it counts as
    // destroyed.
    for (VehicleController* each : Vehicles())
        all = all && each->currentHp <= 0;
    isDestroyed = all;
    if (isDestroyed)
        destroyedTime = static_cast<float>(Runtime::Time::time());
    // Told last, so the controller already finds isDestroyed and destroyedTime up to date.
    if (cachedGameController != nullptr)
        cachedGameController->ActorVehicleDestroyed(*this, vehicle);
}

void ActorController::OnPartDestroyed(VehicleController& /*vehicle*/, DestroyablePart& part) {
    // Only parts brought down by a hit count for missions; DestroyablePart::ApplyDamage sets this
    // flag when the hit points run out.
    if (!part.wasHitWhenDestroyed || cachedGameController == nullptr)
        return;
    if (part.countAsHumanForMission)
        cachedGameController->ReportMissionProgress(MissionType::KillHumans, 1);
    if (part.countAsBarrelForMission)
        cachedGameController->ReportMissionProgress(MissionType::DestroyBarrels, 1);
}

std::vector<DestroyablePart*> ActorController::GetAllExplosives() const {
    std::vector<DestroyablePart*> explosives;
    for (VehicleController* vehicle : Vehicles())
        for (DestroyablePart* part : vehicle->gameObject().GetComponentsInChildren<DestroyablePart>(true))
            if (part->damageModifier >= 100.0f)
                explosives.push_back(part);
    return explosives;
}

float ActorController::GetCurrentHp() const {
    float sum = 0.0f;
    for (VehicleController* vehicle : Vehicles())
        sum += static_cast<float>(vehicle->currentHp);
    return sum;
}

float ActorController::GetMaxHp() const {
    float sum = 0.0f;
    for (VehicleController* vehicle : Vehicles())
        sum += static_cast<float>(vehicle->hp);
    return sum;
}

int ActorController::GetCurrentArmor() const {
    const auto vehicles = Vehicles();
    // Also keeps the mean below from dividing by zero.
    if (vehicles.empty())
        return 0;
    double sum = 0.0;
    for (VehicleController* vehicle : vehicles)
        sum += static_cast<double>(vehicle->currentArmor);
    // Armour of 2 and 3 averages 2.5 and gives 2; 3 and 4 averages 3.5 and gives 4.
    return static_cast<int>(Economy::RoundHalfEven(sum / static_cast<double>(vehicles.size())));
}

void ActorController::SetEncounterData(CameraType cameraType, EncounterType encounterType) {
    for (const auto& gunner : gunners)
        if (Gunner* present = gunner.Get())
            present->SetEncounterData(cameraType, encounterType);
}

std::vector<VehicleController*> ActorController::Vehicles() const {
    std::vector<VehicleController*> vehicles;
    // Before Initialize the list may still be empty, so the hierarchy is searched instead. The
    // result is not stored, which means the search is repeated on each call until the list is
    // filled.
    if (vehicleControllers.empty()) {
        for (const auto& own : OwnComponents<VehicleController>(*this))
            vehicles.push_back(own.Get());
        return vehicles;
    }
    vehicles.reserve(vehicleControllers.size());
    for (const auto& vehicle : vehicleControllers)
        if (VehicleController* live = vehicle.Get())
            vehicles.push_back(live);
    return vehicles;
}

VehicleController* ActorController::FirstVehicle() const {
    if (!vehicleControllers.empty())
        return vehicleControllers.front().Get();
    const auto vehicles = Vehicles();
    return vehicles.empty() ? nullptr : vehicles.front();
}

} // namespace Game
