#pragma once

#include "game/records/GameEnums.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime {
class Random;
}

namespace Game {

class LevelsConfig;
class SaveData;
struct EncounterData;
struct LevelData;

// The arithmetic of the level flow, apart from the scene: waits between encounters, when the
// mid-level interstitial comes, the explosive roll, the dodge gate, hit points, progress through
// the worlds, the unlock bar and the checkpoint walk. `GameController` applies them.
namespace LevelRules {

// An integer remote value, or `fallback` when the text is not one whole integer.
[[nodiscard]] int ParseInt(std::string_view text, int fallback);

// Seconds between two encounters before the previous one's enemies go away. `previous` is null
// for the first encounter; `cameraNow` is the camera's type while the previous encounter ran.
[[nodiscard]] float EncounterChangeWait(const EncounterData* previous, const EncounterData& current,
                                        CameraType cameraNow, bool stealVehicleOwned);
// The wait of a `Normal` encounter by the camera now and the one it changes to.
[[nodiscard]] float NormalEncounterWait(CameraType now, CameraType next);

// The encounter index at which the mid-level interstitial comes: half the count, rounded up.
[[nodiscard]] int MidLevelEncounterIndex(int encounterCount);
struct MidLevelQuestion {
    bool isFirstOrRetry = false;
    LevelType levelType = LevelType::Normal;
    int currentEncounter = 0;
    int encounterCount = 0;
    std::string remoteSwitch = "TRUE"; // "interstitial_mid_level"
    bool noAdsBought = false;
};
[[nodiscard]] bool IsMidLevelInterstitialDue(const MidLevelQuestion& question);

// Whether this enemy carries the explosive: never in a `Base` encounter, at most one per
// encounter, else 21 chances in 100 from the run's generator (drawn only when it can be given).
[[nodiscard]] bool RollExplosive(bool baseEncounter, bool encounterHasOne, Runtime::Random& random);

// Enemy cars may ram from the level overall given by "dodge_mechaic_from_level" minus one.
[[nodiscard]] bool IsDodgeAllowed(int currentLevelOverall, std::string_view remoteFromLevel);

// 1 + the per-loop modifier times the loop.
[[nodiscard]] float LoopFactor(float perLoopModifier, int currentLoop);

// The armour-table parameter scaled by the vehicle's health percentage, to the nearest integer
// (halves to the even neighbour).
[[nodiscard]] int PlayerHitPoints(float armorParameter, int vehicleHealthPercent);

// left / max in steps of ten, rounded up (0, 10, ..., 100); 0 for a maximum that is not positive.
[[nodiscard]] float DiscretePercentage(float left, float max);

// The world after `currentWorld`, or `loopWorldsAt` after the last one; -1 without worlds.
[[nodiscard]] int NextWorldIndex(int currentWorld, int worldCount, int loopWorldsAt);

// Advances the record past a completed regular level: the next level, or the first of the next
// world (after the last world: a new loop at `loopWorldsAt`), then the overall counters. Returns
// whether the world changed (the caller resets the items then).
bool AdvanceProgress(SaveData& save, const LevelsConfig& config);

struct UnlockBar {
    int lastProgress = 0; // before this level
    int progress = 0;     // after it, before a full bar empties
    bool vehicleEarned = false;
};
// Adds a completed level's share to the bar (capped at 100); a full bar empties and moves to the
// next vehicle of the level track. The record is changed; the result window gets the two values.
UnlockBar AddUnlockProgress(SaveData& save, int percentAdded, bool completed);

// The level a lost level returns to, walking back at most `limit` levels and stopping at a shop
// level; nothing when the lost level is a shop level or the first. `temporaryShop` says whether
// the level reached must start with a shop encounter.
struct Checkpoint {
    int level = 0;
    bool temporaryShop = false;
};
[[nodiscard]] std::optional<Checkpoint> CheckpointFor(const std::vector<LevelData>& levels, int lostLevel, int limit);

// A copy of the level whose first encounter is a shop when it has none.
[[nodiscard]] LevelData WithTemporaryShop(const LevelData& level, CameraType shopCamera, int shopVariant);

// Where the dummy boss of a boss intro or outro comes from; only worlds 0, 1 and 4 have one.
struct DummyBossPlacement {
    std::string templatePath;
    glm::vec3 spawnOffset{0.0f};
    float moveSpeed = 0.0f;
};
[[nodiscard]] std::optional<DummyBossPlacement> DummyBossFor(int worldIndex, bool intro, bool outro, int currentLevel);

// "level_07_start", "level_07_completed": the level in at least two digits.
[[nodiscard]] std::string LevelEventName(int levelOverall, std::string_view suffix);

} // namespace LevelRules
} // namespace Game
