#pragma once

namespace Game {

class LevelsConfig;
class PlayerConfig;
class SaveData;

// The repairs a loaded save record needs before the game reads it: missing lists are made
// (three free-upgrade flags, the default weapon), the -1 counters of a new record take their
// values, indexes are clamped both ways to the configured worlds and levels (negative reads 0),
// upgrade levels below 0 read 0 and a quality outside the enumeration reads High.
void RepairSaveData(SaveData& save, const LevelsConfig& levels, const PlayerConfig& player);

} // namespace Game
