/*
 * Turns world and level indices into pointers, or null when out of range; the level lookup goes
 * through the world lookup, so a bad world also yields null.
 */
#include "game/records/LevelsConfig.h"

namespace Game {

const WorldData* LevelsConfig::GetWorld(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= worlds.size())
        return nullptr;
    return &worlds[static_cast<std::size_t>(index)];
}

const LevelData* LevelsConfig::GetLevel(int world, int level) const {
    const WorldData* data = GetWorld(world);
    if (data == nullptr || level < 0 || static_cast<std::size_t>(level) >= data->levels.size())
        return nullptr;
    return &data->levels[static_cast<std::size_t>(level)];
}

} // namespace Game
