/*
 * Places a base's gunners on its own mounts and lets each slot replace the start delay range it is
 * given. Mounts, gunner records and delay ranges are matched by index alone, so empty entries are
 * kept rather than skipped.
 */
#include "game/enemies/EnemyBaseController.h"

#include "game/actors/VehicleController.h"
#include "game/templates/NodePath.h"
#include "game/weapons/Gunner.h"
#include "runtime/objects/Transform.h"

#include <algorithm>

namespace Game {

EnemyBaseController::EnemyBaseController(const EnemyBaseController& other)
    : Cloneable(other), gunnerPositions(other.gunnerPositions), overrideGunnersShotTime(other.overrideGunnersShotTime),
      gunnerPositionsPaths(other.gunnerPositionsPaths) {}

void EnemyBaseController::Awake() {
    EnemyController::Awake();
    for (const std::string& path : gunnerPositionsPaths)
        gunnerPositions.emplace_back(FindNode(*this, path));
    // Keeps a copy made after waking from adding the same mounts twice.
    gunnerPositionsPaths.clear();
}

void EnemyBaseController::SetGunnerShotDelay(std::size_t index, float min, float max) {
    if (index < overrideGunnersShotTime.size()) {
        const glm::vec2 range = overrideGunnersShotTime[index];
        // Both ends must be set: (0, 0) replaces the given range, while (-1, 2) leaves it as
        // passed in.
        if (range.x >= 0.0f && range.y >= 0.0f) {
            min = range.x;
            max = range.y;
        }
    }
    EnemyController::SetGunnerShotDelay(index, min, max);
}

void EnemyBaseController::SpawnGunners(const EncounterEnemyData& record, const GunnerTemplates& gunnerTemplates) {
    const std::size_t count = std::min(gunnerPositions.size(), record.gunners.size());
    for (std::size_t j = 0; j < count; ++j) {
        Runtime::Transform* mount = gunnerPositions[j].Get();
        const Runtime::GameObject* found = FindTemplate(gunnerTemplates, record.gunners[j]);
        // A mount under no vehicle falls back to the base's first one.
        VehicleController* vehicle = mount != nullptr ? mount->gameObject().GetComponentInParent<VehicleController>(true) : nullptr;
        if (vehicle == nullptr)
            vehicle = FirstVehicle();
        gunners.emplace_back(mount != nullptr && found != nullptr ? InstantiateGunner(*found, *mount, vehicle) : nullptr);
    }
}

} // namespace Game
