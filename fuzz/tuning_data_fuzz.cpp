// Any text as each of the three tuning-data files beside the other two (the input's first byte
// picks the file), read and checked: faults must be reported, never crash, and a usable result
// must keep the repairs the checks promise.
#include "core/diagnostics/Exceptions.h"
#include "core/reflection/CoreTypes.h"
#include "core/reflection/TypeRegistry.h"
#include "data/DataTypes.h"
#include "game/GameTypes.h"
#include "game/content/TuningData.h"
#include "runtime/base/Log.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The lambda reaches types without a capture because it is static; types is declared first so that
// it is constructed before the one-time registration fills it.
const Velmora::TypeRegistry& Types() {
    static Velmora::TypeRegistry types;
    static const bool ready = [] {
        Runtime::SetLogSink([](Runtime::LogLevel, std::string_view, void*) {}, nullptr);
        Velmora::RegisterCoreTypes(types);
        Velmora::Data::RegisterDataTypes(types);
        Game::RegisterGameTypes(types);
        Velmora::Exceptions::Initialize(std::make_shared<Velmora::SmartProperty<std::string>>("false"));
        return true;
    }();
    (void)ready;
    return types;
}

// The levels and player texts go together: tank, named here, is a vehicleId in kPlayer, so an id
// renamed in one must be renamed in the other.
const std::string kLevels = R"({"worlds": [{"worldChunkTemplate": "Prefabs/Road/Chunk_City", "icon": "city",
    "levels": [{"bonusMissionId": 0, "encounters": [{"encounterType": "Steal", "vehicleToSteal": "tank",
    "enemies": [{"templatePath": "Prefabs/Enemies/Sedan", "gunners": [{}]}]}]}],
    "bonusLevels": [{"levelType": "Bonus", "overrideVehicle": "tank", "encounters": [{}]}]}]})";
const std::string kPlayer = R"({"playerVehicles": [{"vehicleId": "jeep", "templatePath": "Prefabs/Vehicles/Jeep"},
    {"vehicleId": "tank"}], "rentVehicles": ["tank"], "armorUpgrades": [{}], "dmgUpgrades": [{}],
    "earningsUpgrades": [{}], "playerDefaultWeapon": "ak", "playerWeapons": [{"weaponId": "ak"}],
    "shopItems": [{"itemType": "weapon", "ID": "ak"}]})";
const std::string kMissions = R"({"missions": [{"missionId": "a", "missionType": "Shoot", "parameterValue": 3}],
    "firstMissions": ["a"]})";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Empty input has returned by now, so the first byte exists. A first byte of 4 gives 4 % 3 =
    // 1: the rest of the input replaces the player text, while levels and missions keep theirs.
    const int file = data[0] % 3;
    const Game::TuningData tuning =
        Game::TuningData::FromTexts(file == 0 ? &text : &kLevels, file == 1 ? &text : &kPlayer,
                                    file == 2 ? &text : &kMissions, Types());
    if (!tuning.usable)
        return 0;
    // The negated comparison also traps on NaN, which a plain test for zero or less would let
    // through.
    for (const auto& weapon : tuning.playerConfig.playerWeapons)
        if (!(weapon.fireRateModifier > 0.0f))
            __builtin_trap();
    // The cast keeps the comparison signed, so a negative id passes; with one bonus level, 0
    // passes and 1 traps.
    for (const auto& world : tuning.levelsConfig.worlds)
        for (const auto& level : world.levels)
            if (level.bonusMissionId >= static_cast<int>(world.bonusLevels.size()))
                __builtin_trap();
    // With no worlds, every value of loopWorldsAt fails one of the two tests, so a usable result
    // must hold at least one world.
    if (tuning.levelsConfig.loopWorldsAt < 0 ||
        tuning.levelsConfig.loopWorldsAt >= static_cast<int>(tuning.levelsConfig.worlds.size()))
        __builtin_trap();
    return 0;
}
