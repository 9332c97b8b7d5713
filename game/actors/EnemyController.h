#pragma once

#include "game/actors/ActorController.h"
#include "game/records/LevelsConfig.h"
#include "runtime/base/Event.h"
#include "runtime/objects/Ref.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Runtime {
class GameObject;
class Transform;
} // namespace Runtime

namespace Game {

class Projectile;
struct WeaponData;

// Gunner templates by template name ("Prefabs/Gunners/EnemyGunner_AK").
using GunnerTemplates = std::map<std::string, Runtime::Ref<Runtime::GameObject>, std::less<>>;

// An enemy actor, made by the level flow for each enemy record of an encounter. It takes its
// record (hit points, colour, gunners, offsets, speeds), spawns its gunners from templates, comes
// into view beside the player, closes in to its distance, then aims and fires at the player every
// frame; it reports its kills to the missions and the hints, and hides its wreck 10 seconds after
// its end. The virtual operations after the actor's keep their order.
//
// No weapon switch serves an enemy's gunners, so an empty magazine is refilled as soon as its
// cool-down allows.
class EnemyController : public Runtime::Cloneable<EnemyController, ActorController> {
public:
    static constexpr float kWreckTime = 10.0f;

    std::int32_t baseHp = 100;
    Runtime::Ref<Runtime::Transform> cachedTarget;
    std::vector<glm::vec4> randomColors;
    EncounterEnemyData enemyData;
    // Every grenade it throws is marked on the heads-up display, not only the game's first.
    bool hintAllGrenades = false;
    // Coins for destroying it.
    std::int64_t currencyReward = 10;

    EnemyController() = default;
    // A copy keeps the template's settings, not the record, the target or the listeners.
    EnemyController(const EnemyController& other);

    void Initialize(IGameController* gameController, bool hasExplosive) override;
    void OnVehicleDestroyed(VehicleController& vehicle) override;
    void OnPartDestroyed(VehicleController& vehicle, DestroyablePart& part) override;
    void OnTireDestroyed() override;

    virtual void FrameStep();
    virtual void SetEnemyData(const EncounterEnemyData& record, const GunnerTemplates& gunnerTemplates,
                              const EncounterData& encounterData, float loopDmgModifier, float loopHpModifier);
    virtual void SetGunnerShotDelay(std::size_t index, float min, float max);
    virtual void SpawnGunners(const EncounterEnemyData& record, const GunnerTemplates& gunnerTemplates);
    virtual void OnPositioned(float velocity, Runtime::Transform* targetTransform);
    // How many of its vehicles are still closing in or falling.
    [[nodiscard]] virtual int UpdateChasing(float playerVelocity, glm::vec3 playerPosition);

    // The node its gunners aim at (the player's shooting target).
    void SetTarget(Runtime::Transform* target) { cachedTarget = target; }
    void SetStats(std::int32_t hp, const std::vector<EncounterEnemyGunnerData>& gunnerRecords, float loopDmgModifier,
                  float loopHpModifier);
    // Comes into view at the player's position plus its spawn offset.
    void Activate(glm::vec3 playerPosition, float velocity, float fadeTime);
    void SetIsLastEnemy(CameraType cameraType);
    void ShowGrenadeHint(Runtime::Transform* target);
    void HideGrenadeHint();
    // Heard on every gunner's `Shot`.
    void Shot(const WeaponData& weaponData, Projectile* projectile);

    // The templates an enemy record names, loaded; names without a template are left out.
    [[nodiscard]] static GunnerTemplates LoadGunnerTemplates(const EncounterEnemyData& record);

protected:
    void Update() override { FrameStep(); }

    // The gunner made from `gunnerTemplate` as a child of `mount`, placed on it, its body parts
    // made parts of `vehicle` once that is set up; null when the template has no gunner (the copy
    // is then destroyed).
    static Gunner* InstantiateGunner(const Runtime::GameObject& gunnerTemplate, Runtime::Transform& mount,
                                     VehicleController* vehicle);
    static void AdoptParts(VehicleController& vehicle, Runtime::GameObject& gunner);
    // The template a gunner record names, or null.
    static const Runtime::GameObject* FindTemplate(const GunnerTemplates& templates,
                                                   const EncounterEnemyGunnerData& record);
    void ListenToShots(Gunner& gunner);

    std::vector<Runtime::ScopedConnection> connections_;
};

} // namespace Game
