#pragma once

#include "game/actors/EnemyController.h"

#include <vector>

namespace Game {

// A truck that rushes the player: faster than the player until a hit on its body slows it to the
// player's speed for a while; it crushes whatever vehicle it touches, and each of its gunners
// comes back `gunnerSpawnTime` seconds after it died.
//
// A gunner slot without a record, a mount or a template to come back from is logged and stays
// empty. The crush never touches the truck's own side.
class MiningTruckEnemyController : public Runtime::Cloneable<MiningTruckEnemyController, EnemyController> {
public:
    float chasingSpeedMultiplier = 1.2f;
    float backChasingAfterSeconds = 1.0f;
    float gunnerSpawnTime = 2.0f;
    float currentVelocity = 0.0f;
    float targetVelocity = 0.0f;
    bool positioned = false;
    // Game time of the last hit on the body; -1 for none.
    float lastHitTime = -1.0f;
    EncounterEnemyData cachedEncounterEnemyData;
    GunnerTemplates cachedGunnerTemplates;
    // Game time gunner i died; -1 while it lives.
    std::vector<float> nextSpawnTimes;
    float loopHpModifier = 1.0f;
    float loopDmgModifier = 1.0f;

    MiningTruckEnemyController() = default;
    MiningTruckEnemyController(const MiningTruckEnemyController& other);

    void Initialize(IGameController* gameController, bool hasExplosive) override;
    void HandleTriggerContact(Runtime::Collider& collider) override;
    void FrameStep() override;
    void SetEnemyData(const EncounterEnemyData& record, const GunnerTemplates& gunnerTemplates,
                      const EncounterData& encounterData, float loopDmgModifier, float loopHpModifier) override;
    void OnPositioned(float velocity, Runtime::Transform* targetTransform) override;

private:
    void OnDamageReceived(bool damageInRagdoll);
    void GunnerDestroyed(DestroyablePart& part);
    void ListenToGunnerPart(Gunner& gunner);
    void GiveVelocity(float velocity);
    void Respawn(std::size_t index);

    std::vector<Runtime::ScopedConnection> truckConnections_;
};

} // namespace Game
