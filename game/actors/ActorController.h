#pragma once

#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Runtime {
class Collider;
}

namespace Game {

class DestroyablePart;
class Gunner;
class IGameController;
class VehicleController;
enum class CameraType : std::int32_t;
enum class EncounterType : std::int32_t;
enum class QualitySetting : std::int32_t;

// One side of the fight: one or more vehicles, the gunners mounted on them and their drivers. The
// base wires its vehicles to itself, sums their hit points and armour, hands the camera and the
// encounter kind to its gunners, and reports destroyed vehicles and parts to the game flow and to
// the missions. The player, the drone and every enemy derive from it; the virtual operations keep
// their order.
//
// The lists are the template's; empty ones are filled at `Initialize` from the actor's own
// hierarchy (objects below another actor belong to that one). An actor without a vehicle is a
// template error.
class ActorController : public Runtime::Component {
public:
    // Every vehicle has no hit points left.
    bool isDestroyed = false;
    // Entries may be empty.
    std::vector<Runtime::Ref<Gunner>> gunners;
    // The layers this actor's shots may hit.
    std::uint32_t hitLayerMask = 0;
    // The driver of vehicle i is entry i; a missing entry means no driver.
    std::vector<Runtime::Ref<DestroyablePart>> drivers;
    bool initialized = false;
    std::vector<Runtime::Ref<VehicleController>> vehicleControllers;
    IGameController* cachedGameController = nullptr;
    // Game time `isDestroyed` became true.
    float destroyedTime = 0.0f;
    // Template paths of the drivers (entry i for vehicle i; empty for none), found at `Initialize`
    // when `drivers` is empty.
    std::vector<std::string> driverPaths;

    virtual void Initialize(IGameController* gameController, bool hasExplosive);
    // `cubeTexture` names the road's reflection cube.
    virtual void SetQuality(QualitySetting quality, const std::string& cubeTexture);
    [[nodiscard]] virtual bool IsPlayer() const { return false; }
    virtual void OnVehicleDestroyed(VehicleController& vehicle);
    virtual void OnPartDestroyed(VehicleController& vehicle, DestroyablePart& part);
    virtual void OnTireDestroyed() {}
    // A vehicle of the actor touched a trigger.
    virtual void HandleTriggerContact(Runtime::Collider& /*collider*/) {}

    // Every part of every vehicle with `damageModifier` at least 100 (the explosive barrels).
    [[nodiscard]] std::vector<DestroyablePart*> GetAllExplosives() const;
    [[nodiscard]] float GetCurrentHp() const;
    [[nodiscard]] float GetMaxHp() const;
    // The vehicles' mean armour to the nearest integer (halves to even); 0 without vehicles.
    [[nodiscard]] int GetCurrentArmor() const;
    void SetEncounterData(CameraType cameraType, EncounterType encounterType);

    // The actor's live vehicles, in list order.
    [[nodiscard]] std::vector<VehicleController*> Vehicles() const;
    // The first of them; null when the actor has none.
    [[nodiscard]] VehicleController* FirstVehicle() const;

protected:
    ActorController() = default;
    // A copy keeps the template's settings; it is not initialized and reaches no game.
    ActorController(const ActorController& other);

    // Fills empty lists from the actor's own hierarchy; false (with a template error) when the
    // actor has no vehicle.
    bool CollectTemplateLists();
};

} // namespace Game
