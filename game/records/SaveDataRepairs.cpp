/*
 * Brings a loaded save record, in place, to values the given worlds and levels allow. Values
 * borrowed from another field are taken first and the limits applied after them, so a borrowed
 * negative number is raised to 0 as well.
 */
#include "game/records/SaveDataRepairs.h"

#include "game/records/LevelsConfig.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"

#include <algorithm>

namespace Game {

namespace {
// An empty list gives 0 here because std::clamp needs an upper bound that is not below the lower
// one. With 5 entries, 7 becomes 4 and -2 becomes 0.
int Clamp(int value, std::size_t count) {
    return count == 0 ? 0 : std::clamp(value, 0, static_cast<int>(count) - 1);
}
} // namespace

void RepairSaveData(SaveData& save, const LevelsConfig& levels, const PlayerConfig& player) {
    if (save.freeUpgrades.empty())
        save.freeUpgrades.assign(UpgradeTypeCount, 0);
    if (save.currentWeapons.empty() && !player.playerDefaultWeapon.empty())
        save.currentWeapons.push_back(player.playerDefaultWeapon);
    if (save.maxLevelOverall < 0)
        save.maxLevelOverall = save.currentLevelOverall;
    if (save.currentWorldOverall < 0)
        save.currentWorldOverall = save.currentWorld;
    save.currentWorld = Clamp(save.currentWorld, levels.worlds.size());
    const WorldData* world = levels.GetWorld(save.currentWorld);
    // The limit is the level count of the world picked by the clamped index, so the world has to
    // be settled first; no world gives level 0.
    save.currentLevel = Clamp(save.currentLevel, world != nullptr ? world->levels.size() : 0);
    save.currentLevelOverall = std::max(save.currentLevelOverall, 0);
    save.maxLevelOverall = std::max(save.maxLevelOverall, 0);
    save.currentWorldOverall = std::max(save.currentWorldOverall, 0);
    save.currentLoop = std::max(save.currentLoop, 0);
    save.armorUpgradeLevel = std::max(save.armorUpgradeLevel, 0);
    save.dmgUpgradeLevel = std::max(save.dmgUpgradeLevel, 0);
    save.earningsUpgradeLevel = std::max(save.earningsUpgradeLevel, 0);
    save.nextLevelVehicleIndex = std::max(save.nextLevelVehicleIndex, 0);
    save.unlockCarProgress = std::clamp(save.unlockCarProgress, 0, 100);
    const auto quality = static_cast<int>(save.qualitySetting);
    if (quality < static_cast<int>(QualitySetting::Low) || quality > static_cast<int>(QualitySetting::High))
        save.qualitySetting = QualitySetting::High;
}

} // namespace Game
