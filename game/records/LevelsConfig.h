#pragma once

#include "game/records/GameEnums.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Game {

// One gunner mounted on an enemy.
struct EncounterEnemyGunnerData {
    float damageModifier = 1.0f;
    float fireRateModifier = 1.0f;
    float hpModifier = 5.0f;
    std::string gunnerTemplate = "Gunners/EnemyGunner_AK";
};

// One enemy of an encounter: its template, paint, reward, modifiers and placement.
struct EncounterEnemyData {
    std::string templatePath;
    std::int32_t colorIndex = -1;
    std::int64_t currencyReward = 10;
    float hpModifier = 1.0f;
    float driverHpModifier = 1.0f;
    std::vector<EncounterEnemyGunnerData> gunners;
    glm::vec3 spawnOffsetFromPlayer{0.0f, 0.0f, 0.0f};
    float targetDistance = 5.0f;
    float enemyGetCloserSpeedModifier = 2.0f;
    float targetPositionOffset = 0.0f;
    glm::vec3 randomCenterOffset{0.0f, 0.0f, 0.0f};
    float moveSpeed = 1.0f;
    float minEnemyStartShotTime = 0.5f;
    float maxEnemyStartShotTime = 1.5f;
};

struct EncounterData {
    using EncounterType = Game::EncounterType;

    CameraType cameraType = CameraType::Menu;
    std::int32_t cameraVariant = 0;
    EncounterType encounterType = EncounterType::Normal;
    std::string vehicleToSteal; // vehicle id offered in a steal encounter
    std::vector<EncounterEnemyData> enemies;
};

struct LevelData {
    using LevelType = Game::LevelType;

    LevelType levelType = LevelType::Normal;
    std::int32_t unlockCarPercentAdded = 0;
    std::vector<EncounterData> encounters;
    std::string overrideVehicle;       // the vehicle driven in a bonus level
    std::int32_t bonusMissionId = -1;  // index into the world's bonusLevels; negative for none
    float playerSpawnOffset = 0.0f;    // added to the spawn z of a bonus level
    bool bossOutro = false;
    bool bossIntro = false;
};

struct WorldData {
    std::string worldChunkTemplate; // resource path of the road chunk template
    std::vector<LevelData> levels;
    std::vector<LevelData> bonusLevels;
    std::string icon;
};

// The level design: worlds in play order and what changes on each pass past the last world.
class LevelsConfig {
public:
    std::string upgradesGoogleSheetUrl;
    std::string upgradesGoogleSheetName;
    std::string shopTemplatePath;
    std::vector<WorldData> worlds;
    std::int32_t loopWorldsAt = 0;
    float newLoopHpModifier = 0.0f;
    float newLoopDmgModifier = 0.0f;
    float newLoopEarningsModifier = 0.0f;

    // Null for an index outside the lists.
    [[nodiscard]] const WorldData* GetWorld(int index) const;
    [[nodiscard]] const LevelData* GetLevel(int world, int level) const;
};

} // namespace Game
