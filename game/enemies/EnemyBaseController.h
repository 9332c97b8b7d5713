#pragma once

#include "game/actors/EnemyController.h"

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace Game {

// A fixed enemy base: its gunners stand on the base's own mounts, gunner i always belonging to
// gunner record i (a missing template leaves an empty entry), and each may have its own start
// delay range (a negative component means none).
class EnemyBaseController : public Runtime::Cloneable<EnemyBaseController, EnemyController> {
public:
    std::vector<Runtime::Ref<Runtime::Transform>> gunnerPositions;
    // (minimum, maximum) start delay of gunner i.
    std::vector<glm::vec2> overrideGunnersShotTime;
    // Template paths of the mounts, found when the base wakes.
    std::vector<std::string> gunnerPositionsPaths;

    EnemyBaseController() = default;
    EnemyBaseController(const EnemyBaseController& other);

    void SetGunnerShotDelay(std::size_t index, float min, float max) override;
    void SpawnGunners(const EncounterEnemyData& record, const GunnerTemplates& gunnerTemplates) override;

protected:
    void Awake() override;
};

} // namespace Game
