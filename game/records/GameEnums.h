#pragma once

#include <cstdint>

namespace Game {

// The enumerations the game's records store. Their values are the stored format.

enum class QualitySetting : std::int32_t {
    Low = 0,
    Medium = 1,
    High = 2,
};

enum class UpgradeType : std::int32_t {
    hp = 0,
    dmg = 1,
    earnings = 2,
};
inline constexpr int UpgradeTypeCount = 3;

enum class ItemType : std::int32_t {
    weapon = 0,
    armor = 1,
    cash = 2,
    drone = 3,
};

enum class LevelType : std::int32_t {
    Normal = 0,
    Boss = 1,
    Shop = 2,
    Bonus = 3,
};

enum class EncounterType : std::int32_t {
    Normal = 0,
    Base = 1,
    Shop = 2,
    Steal = 3,
};

// The camera set-ups an encounter asks for; the camera controller names the same values.
enum class CameraType : std::int32_t {
    Menu = 0,
    Front = 1,
    Left = 2,
    Back = 3,
    Right = 4,
};

enum class MissionType : std::int32_t {
    KillHumans = 0,
    DestroyCars = 1,
    DestroyQuads = 2,
    DestroyBarrels = 3,
    DestroyDrones = 4,
    CompleteLevels = 5,
    MakeUpgrades = 6,
    UseWeapons = 7,
    EquipKevlar = 8,
    ChangeCar = 9,
    VisitShop = 10,
    Shoot = 11,
    ShootTires = 12,
    ShootWindows = 13,
    HeadShots = 14,
};
inline constexpr int MissionTypeCount = 15;

} // namespace Game
