/*
 * Reads three JSON configs, for player, levels and missions, into records, then repairs, drops or
 * reports values that fit their type but break a rule of the content. FromTexts reads all three
 * and runs CheckContent only when each of them was read. The checks go in a fixed order, since the
 * vehicle ids left after the player check decide which ids the levels may name. A Checker sends
 * its faults through a ContentReader, so reading and checking fill the same error list. The usable
 * flag starts true and is only ever lowered.
 */
#include "game/content/TuningData.h"

#include "core/text/Format.h"
#include "runtime/platform/Resources.h"

#include <algorithm>
#include <set>

namespace Game {

namespace {

// Adds the extension for the error messages only; the resources are loaded by the path without it.
std::string FileOf(const char* resourcePath) {
    return std::string(resourcePath) + ".json";
}

std::string At(const std::string& path, std::string_view field) {
    return path + "." + std::string(field);
}

// At("$", "worlds", 2) gives $.worlds[2], the same form the reader uses for its own paths.
std::string At(const std::string& path, std::string_view list, std::size_t index) {
    return path + "." + std::string(list) + "[" + std::to_string(index) + "]";
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// The checks of one file: each fault is reported through the file's reader, so its line names
// the file and the path.
class Checker {
public:
    Checker(ContentReader& reader, const ContentReferences& references) : reader_(reader), references_(references) {}

    // A required template; false (reported, cleared) when it is missing or unknown.
    bool Template(const std::string& path, std::string& value) {
        if (value.empty()) {
            reader_.Report(path, "no template given");
            return false;
        }
        // Without a templateExists callback, any path that is not empty passes.
        if (!references_.templateExists || references_.templateExists(value))
            return true;
        reader_.Report(path, "unknown template \"" + value + "\"; dropped");
        value.clear();
        return false;
    }

    // A text key that every language must translate; an empty key is allowed when optional.
    void TextKey(const std::string& path, std::string& key, bool optional) {
        if (key.empty()) {
            if (!optional)
                reader_.Report(path, "no text key given");
            return;
        }
        // Without the callback no translation is tested. With it, one language lacking the key is
        // enough to clear the key.
        if (!references_.languagesMissingKey)
            return;
        const auto missing = references_.languagesMissingKey(key);
        if (missing.empty())
            return;
        reader_.Report(path, "text key \"" + key + "\" has no translation in " + Joined(missing) + "; dropped");
        key.clear();
    }

    // An id that must name one of `known`; cleared (reported) when it does not.
    void Id(const std::string& path, std::string& id, const std::set<std::string, std::less<>>& known,
            const char* what, bool optional) {
        if (id.empty()) {
            if (!optional)
                reader_.Report(path, std::string("no ") + what + " given");
            return;
        }
        if (known.contains(id))
            return;
        reader_.Report(path, std::string("unknown ") + what + " \"" + id + "\"; dropped");
        id.clear();
    }

    // Every id of the list must name one of `known`; the others are dropped.
    void Ids(const std::string& path, std::vector<std::string>& ids, const std::set<std::string, std::less<>>& known,
             const char* what) {
        // The path carries the index from before the drop. An empty id is reported as unknown,
        // because the sets passed in hold no empty ids. Repeated ids are kept.
        std::vector<std::string> kept;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (known.contains(ids[i]))
                kept.push_back(ids[i]);
            else
                reader_.Report(path + "[" + std::to_string(i) + "]",
                               std::string("unknown ") + what + " \"" + ids[i] + "\"; dropped");
        }
        ids = std::move(kept);
    }

    // The minimum itself passes, and the fallback may differ from it: with minimum 0 and fallback
    // 3, -1 reads 3 but 0 stays 0. Value, minimum and fallback must have one type, so a 64-bit
    // field needs its limits written as std::int64_t.
    template <typename T> void AtLeast(const std::string& path, T& value, T minimum, T fallback) {
        if (value >= minimum)
            return;
        reader_.Report(path, Velmora::Format("{0} is below {1}; reads {2}", value, minimum, fallback));
        value = fallback;
    }
    // Unlike AtLeast, refuses the minimum itself, which suits values that must not be zero, such
    // as a divisor.
    template <typename T> void Above(const std::string& path, T& value, T minimum, T fallback) {
        if (value > minimum)
            return;
        reader_.Report(path, Velmora::Format("{0} must be above {1}; reads {2}", value, minimum, fallback));
        value = fallback;
    }

    void Report(const std::string& path, const std::string& message) { reader_.Report(path, message); }

private:
    ContentReader& reader_;
    const ContentReferences& references_;
};

// Drops the elements whose index is in `dropped` (kept in order).
template <typename T> void DropIndexes(std::vector<T>& items, const std::vector<std::size_t>& dropped) {
    // Erases from the back, so the indexes still to come stay right: for 1 and 3, erasing 1 first
    // would move item 3 to place 2, and the second erase would hit the item after it. The indexes
    // must be ascending and unique, as a loop that pushes its counter yields them.
    for (auto index = dropped.rbegin(); index != dropped.rend(); ++index)
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(*index));
}

// The order matters: vehicles are settled before the lists that name them, and weapons before the
// default weapon and the shop items. Of the faults found here, only the lack of any vehicle clears
// usable.
void CheckPlayerConfig(PlayerConfig& config, Checker& check, bool& usable) {
    std::set<std::string, std::less<>> vehicles;
    std::vector<std::size_t> dropped;
    for (std::size_t i = 0; i < config.playerVehicles.size(); ++i) {
        PlayerVehicleData& vehicle = config.playerVehicles[i];
        const std::string path = At("$", "playerVehicles", i);
        // The first vehicle with an id keeps it. A later one is only marked, since erasing it
        // inside the loop would shift the vehicles behind it and make their paths wrong; its other
        // fields are not checked.
        if (vehicle.vehicleId.empty() || vehicles.contains(vehicle.vehicleId)) {
            check.Report(At(path, "vehicleId"), vehicle.vehicleId.empty()
                                                    ? "no vehicle id given; the vehicle is dropped"
                                                    : "the vehicle id \"" + vehicle.vehicleId +
                                                          "\" is used twice; the vehicle is dropped");
            dropped.push_back(i);
            continue;
        }
        vehicles.insert(vehicle.vehicleId);
        // The result is ignored, so a vehicle without a known template stays in the list, with an
        // empty path.
        check.Template(At(path, "templatePath"), vehicle.templatePath);
        check.TextKey(At(path, "vehicleName"), vehicle.vehicleName, false);
        check.TextKey(At(path, "extraLabelText"), vehicle.extraLabelText, true);
        check.Above(At(path, "health"), vehicle.health, 0, 100);
        check.Above(At(path, "firePower"), vehicle.firePower, 0, 100);
        check.Above(At(path, "fireRate"), vehicle.fireRate, 0, 100);
        check.AtLeast(At(path, "rentDelay"), vehicle.rentDelay, 0.0f, 0.0f);
    }
    DropIndexes(config.playerVehicles, dropped);
    // Tested after the drop, so a list whose vehicles were all refused counts as empty too.
    if (config.playerVehicles.empty()) {
        check.Report("$.playerVehicles", "no player vehicle: the game has no starting vehicle");
        usable = false;
    }
    check.Ids("$.timeUnlockableVehicles", config.timeUnlockableVehicles, vehicles, "vehicle");
    check.Ids("$.levelUnlockableVehicles", config.levelUnlockableVehicles, vehicles, "vehicle");
    check.Ids("$.iapUnlockableVehicles", config.iapUnlockableVehicles, vehicles, "vehicle");
    check.Ids("$.rentVehicles", config.rentVehicles, vehicles, "vehicle");
    check.Id("$.fbLoginVehicle", config.fbLoginVehicle, vehicles, "vehicle", true);
    check.AtLeast("$.unlockingNewCarTime", config.unlockingNewCarTime, 0.0f, 0.0f);

    // Pairs each name with a pointer to the table, so the repairs below reach the config itself
    // and not a copy.
    const std::pair<const char*, std::vector<Upgrade>*> tables[] = {
        {"armorUpgrades", &config.armorUpgrades},
        {"dmgUpgrades", &config.dmgUpgrades},
        {"earningsUpgrades", &config.earningsUpgrades}};
    for (const auto& [name, table] : tables) {
        if (table->empty())
            check.Report(At("$", name), "the upgrade table is empty: the upgrade has no level 0");
        for (std::size_t i = 0; i < table->size(); ++i)
            check.AtLeast(At(At("$", name, i), "cost"), (*table)[i].cost, std::int64_t{0}, std::int64_t{0});
    }

    std::set<std::string, std::less<>> weapons;
    // The vector still holds the vehicle indexes, which would otherwise erase weapons at the same
    // places.
    dropped.clear();
    for (std::size_t i = 0; i < config.playerWeapons.size(); ++i) {
        WeaponData& weapon = config.playerWeapons[i];
        const std::string path = At("$", "playerWeapons", i);
        if (weapon.weaponId.empty() || weapons.contains(weapon.weaponId)) {
            check.Report(At(path, "weaponId"), weapon.weaponId.empty()
                                                   ? "no weapon id given; the weapon is dropped"
                                                   : "the weapon id \"" + weapon.weaponId +
                                                         "\" is used twice; the weapon is dropped");
            dropped.push_back(i);
            continue;
        }
        weapons.insert(weapon.weaponId);
        // The rate of fire is divided by it.
        check.Above(At(path, "fireRateModifier"), weapon.fireRateModifier, 0.0f, 1.0f);
        check.AtLeast(At(path, "rateOfFire"), weapon.rateOfFire, 0.0f, 0.0f);
        check.AtLeast(At(path, "damage"), weapon.damage, 0, 0);
        check.AtLeast(At(path, "damageModifier"), weapon.damageModifier, 0.0f, 0.0f);
        check.Above(At(path, "bulletsPerShot"), weapon.bulletsPerShot, 0, 1);
        check.AtLeast(At(path, "bullets"), weapon.bullets, 0, 0);
        check.AtLeast(At(path, "coolDownTime"), weapon.coolDownTime, 0.0f, 0.0f);
    }
    DropIndexes(config.playerWeapons, dropped);
    check.Id("$.playerDefaultWeapon", config.playerDefaultWeapon, weapons, "weapon", false);

    // Both shop lists go through one loop by pointer, with the marked indexes cleared for each.
    // Only items of type weapon have their ID looked up; items of other types stay as they are.
    for (auto [name, items] : {std::pair{"shopItems", &config.shopItems},
                               std::pair{"firstShopEnterItems", &config.firstShopEnterItems}}) {
        dropped.clear();
        for (std::size_t i = 0; i < items->size(); ++i) {
            const ItemData& item = (*items)[i];
            if (item.itemType == ItemType::weapon && !weapons.contains(item.ID)) {
                check.Report(At(At("$", name, i), "ID"), "unknown weapon \"" + item.ID + "\"; the item is dropped");
                dropped.push_back(i);
            }
        }
        DropIndexes(*items, dropped);
    }
    // Zero is allowed in these three, but a negative value reads a fallback above zero: -1 for
    // maxOfflineTime reads 240.
    check.AtLeast("$.armorPercentage", config.armorPercentage, 0.0f, 0.2f);
    check.AtLeast("$.offlineEarningsPerMinute", config.offlineEarningsPerMinute, 0.0f, 0.07f);
    check.AtLeast("$.maxOfflineTime", config.maxOfflineTime, 0, 240);
}

// keep turns false when no known template is left, and the caller then drops the enemy. The other
// fields are checked all the same, so one load shows their faults too.
void CheckEnemy(EncounterEnemyData& enemy, const std::string& path, Checker& check, bool& keep) {
    keep = check.Template(At(path, "templatePath"), enemy.templatePath);
    check.AtLeast(At(path, "currencyReward"), enemy.currencyReward, std::int64_t{0}, std::int64_t{10});
    check.Above(At(path, "hpModifier"), enemy.hpModifier, 0.0f, 1.0f);
    check.Above(At(path, "driverHpModifier"), enemy.driverHpModifier, 0.0f, 1.0f);
    check.AtLeast(At(path, "moveSpeed"), enemy.moveSpeed, 0.0f, 1.0f);
    check.AtLeast(At(path, "minEnemyStartShotTime"), enemy.minEnemyStartShotTime, 0.0f, 0.5f);
    // Compared after minEnemyStartShotTime has been repaired: a minimum of -1 reads 0.5, and a
    // maximum of 0.2 then rises to 0.5, so the range never runs backwards.
    if (enemy.maxEnemyStartShotTime < enemy.minEnemyStartShotTime) {
        check.Report(At(path, "maxEnemyStartShotTime"),
                     Velmora::Format("{0} is below minEnemyStartShotTime; reads {1}", enemy.maxEnemyStartShotTime,
                                     enemy.minEnemyStartShotTime));
        enemy.maxEnemyStartShotTime = enemy.minEnemyStartShotTime;
    }
    std::vector<std::size_t> dropped;
    for (std::size_t g = 0; g < enemy.gunners.size(); ++g) {
        EncounterEnemyGunnerData& gunner = enemy.gunners[g];
        const std::string gunnerPath = At(path, "gunners", g);
        // A gunner without a known template is dropped, but the enemy stays, even with no gunner
        // left.
        if (!check.Template(At(gunnerPath, "gunnerTemplate"), gunner.gunnerTemplate))
            dropped.push_back(g);
        check.Above(At(gunnerPath, "fireRateModifier"), gunner.fireRateModifier, 0.0f, 1.0f);
        check.AtLeast(At(gunnerPath, "damageModifier"), gunner.damageModifier, 0.0f, 1.0f);
        check.Above(At(gunnerPath, "hpModifier"), gunner.hpModifier, 0.0f, 5.0f);
    }
    DropIndexes(enemy.gunners, dropped);
}

// Serves both level lists of a world. For a main level, bonusLevels is the number of bonus levels
// that bonusMissionId may index; for a bonus level, isBonusList refuses any such link.
void CheckLevel(LevelData& level, std::size_t bonusLevels, bool isBonusList, const std::string& path,
                const std::set<std::string, std::less<>>& vehicles, Checker& check) {
    if (level.unlockCarPercentAdded < 0 || level.unlockCarPercentAdded > 100) {
        check.Report(At(path, "unlockCarPercentAdded"),
                     Velmora::Format("{0} is outside 0 to 100; reads 0", level.unlockCarPercentAdded));
        level.unlockCarPercentAdded = 0;
    }
    // An empty vehicle is a fault only for a level of type Bonus; an unknown one is cleared in
    // either case.
    check.Id(At(path, "overrideVehicle"), level.overrideVehicle, vehicles, "vehicle",
             level.levelType != LevelType::Bonus);
    // A negative id passes unchanged as no bonus level, and testing it first keeps it out of the
    // cast to size_t. With 2 bonus levels, 0 and 1 pass and 2 reads -1.
    if (level.bonusMissionId >= 0 && (isBonusList || static_cast<std::size_t>(level.bonusMissionId) >= bonusLevels)) {
        check.Report(At(path, "bonusMissionId"),
                     isBonusList ? Velmora::Format("a bonus level offers no bonus level; reads -1")
                                 : Velmora::Format("{0} is no index of the world's {1} bonus levels; reads -1",
                                                   level.bonusMissionId, bonusLevels));
        level.bonusMissionId = -1;
    }
    // Reported but kept: dropping a bonus level would shift the places that bonusMissionId counts
    // on.
    if (level.encounters.empty())
        check.Report(At(path, "encounters"), "the level has no encounter");
    for (std::size_t e = 0; e < level.encounters.size(); ++e) {
        EncounterData& encounter = level.encounters[e];
        const std::string encounterPath = At(path, "encounters", e);
        check.AtLeast(At(encounterPath, "cameraVariant"), encounter.cameraVariant, 0, 0);
        // Only an encounter of type Steal has this id checked; elsewhere even an unknown one stays
        // as it is.
        if (encounter.encounterType == EncounterType::Steal)
            check.Id(At(encounterPath, "vehicleToSteal"), encounter.vehicleToSteal, vehicles, "vehicle", false);
        std::vector<std::size_t> dropped;
        for (std::size_t n = 0; n < encounter.enemies.size(); ++n) {
            bool keep = true;
            CheckEnemy(encounter.enemies[n], At(encounterPath, "enemies", n), check, keep);
            if (!keep)
                dropped.push_back(n);
        }
        DropIndexes(encounter.enemies, dropped);
    }
}

void CheckLevelsConfig(LevelsConfig& config, const std::set<std::string, std::less<>>& vehicles, Checker& check,
                       bool& usable) {
    if (!config.shopTemplatePath.empty())
        check.Template("$.shopTemplatePath", config.shopTemplatePath);
    // Returns early, because no value of loopWorldsAt could be a valid index of an empty list.
    if (config.worlds.empty()) {
        check.Report("$.worlds", "no world: the game has nothing to play");
        usable = false;
        return;
    }
    // With 3 worlds, 0 to 2 pass and 3 reads 0. No world is dropped below, so the index stays
    // valid.
    if (config.loopWorldsAt < 0 || static_cast<std::size_t>(config.loopWorldsAt) >= config.worlds.size()) {
        check.Report("$.loopWorldsAt",
                     Velmora::Format("{0} is no index of the {1} worlds; reads 0", config.loopWorldsAt, config.worlds.size()));
        config.loopWorldsAt = 0;
    }
    check.AtLeast("$.newLoopHpModifier", config.newLoopHpModifier, 0.0f, 0.0f);
    check.AtLeast("$.newLoopDmgModifier", config.newLoopDmgModifier, 0.0f, 0.0f);
    check.AtLeast("$.newLoopEarningsModifier", config.newLoopEarningsModifier, 0.0f, 0.0f);
    for (std::size_t w = 0; w < config.worlds.size(); ++w) {
        WorldData& world = config.worlds[w];
        const std::string path = At("$", "worlds", w);
        check.Template(At(path, "worldChunkTemplate"), world.worldChunkTemplate);
        if (world.icon.empty())
            check.Report(At(path, "icon"), "no icon given");
        // One world without levels is enough to clear usable; the loop still goes on to report the
        // faults of the remaining worlds.
        if (world.levels.empty()) {
            check.Report(At(path, "levels"), "the world has no level: the game has nothing to play there");
            usable = false;
        }
        for (std::size_t l = 0; l < world.levels.size(); ++l)
            CheckLevel(world.levels[l], world.bonusLevels.size(), false, At(path, "levels", l), vehicles, check);
        for (std::size_t l = 0; l < world.bonusLevels.size(); ++l)
            CheckLevel(world.bonusLevels[l], 0, true, At(path, "bonusLevels", l), vehicles, check);
    }
}

// Takes no usable flag, so a fault in the values of the missions cannot clear it.
void CheckMissionsConfig(MissionsConfig& config, Checker& check) {
    std::set<std::string, std::less<>> ids;
    std::set<MissionType> enabledTypes;
    std::vector<std::size_t> dropped;
    for (std::size_t i = 0; i < config.missions.size(); ++i) {
        Mission& mission = config.missions[i];
        const std::string path = At("$", "missions", i);
        if (mission.missionId.empty() || ids.contains(mission.missionId)) {
            check.Report(At(path, "missionId"), mission.missionId.empty()
                                                    ? "no mission id given; the mission is dropped"
                                                    : "the mission id \"" + mission.missionId +
                                                          "\" is used twice; the mission is dropped");
            dropped.push_back(i);
            continue;
        }
        // Disabled missions are entered too, so firstMissions may name them.
        ids.insert(mission.missionId);
        check.TextKey(At(path, "localeKey"), mission.localeKey, false);
        check.Above(At(path, "parameterValue"), mission.parameterValue, 0, 1);
        // Counts types, not missions: three enabled missions of one type add one entry.
        if (mission.enabled)
            enabledTypes.insert(mission.missionType);
    }
    DropIndexes(config.missions, dropped);
    check.AtLeast("$.missionsInterval", config.missionsInterval, 0.0f, 12.0f);
    // Repaired before the last check, which compares against it: -1 reads 3, and then at least 4
    // enabled types are needed to pass without a report.
    check.AtLeast("$.missionsInChunk", config.missionsInChunk, 0, 3);
    check.AtLeast("$.missionsForBonus", config.missionsForBonus, 0, 6);
    check.AtLeast("$.missionRewardPercentage", config.missionRewardPercentage, 0.0f, 0.2f);
    check.Ids("$.firstMissions", config.firstMissions, ids, "mission");
    // A replacement needs a type that no held mission has.
    if (static_cast<int>(enabledTypes.size()) <= config.missionsInChunk)
        check.Report("$.missions", Velmora::Format("{0} mission types are enabled; a chunk of {1} and its "
                                                   "replacements need more",
                                                   enabledTypes.size(), config.missionsInChunk));
}

} // namespace

TuningData TuningData::Load(const Runtime::Resources& resources, const Velmora::TypeRegistry& types,
                            const ContentReferences& references) {
    const auto levels = resources.LoadText(LevelsConfigPath);
    const auto player = resources.LoadText(PlayerConfigPath);
    const auto missions = resources.LoadText(MissionsConfigPath);
    // A text that could not be loaded becomes a null pointer, which FromTexts reports. The
    // pointers reach into the optionals above, which live until the call returns.
    return FromTexts(levels ? &*levels : nullptr, player ? &*player : nullptr, missions ? &*missions : nullptr,
                     types, references);
}

TuningData TuningData::FromTexts(const std::string* levelsText, const std::string* playerText,
                                 const std::string* missionsText, const Velmora::TypeRegistry& types,
                                 const ContentReferences& references) {
    TuningData data;
    data.usable = true;
    // Generic in the record, as the three configs have different types. A failure clears usable
    // but does not stop the later calls, so one load lists the faults of each file.
    const auto read = [&](const char* resourcePath, const std::string* text, auto& record) {
        ContentReader reader(types, FileOf(resourcePath), data.errors);
        if (text == nullptr) {
            reader.Report("$", "the file cannot be read");
            data.usable = false;
            return;
        }
        // Also false when the record's type is not registered, which adds no error to the list.
        if (!reader.Read(*text, record))
            data.usable = false;
    };
    read(PlayerConfigPath, playerText, data.playerConfig);
    read(LevelsConfigPath, levelsText, data.levelsConfig);
    read(MissionsConfigPath, missionsText, data.missionsConfig);
    // After a failed read the checks would mislead: the ids in the levels could be judged against
    // vehicles that were never read.
    if (data.usable)
        data.CheckContent(types, references);
    return data;
}

// The readers here parse nothing; each lends its Report and file name to one Checker.
void TuningData::CheckContent(const Velmora::TypeRegistry& types, const ContentReferences& references) {
    {
        ContentReader reader(types, FileOf(PlayerConfigPath), errors);
        Checker check(reader, references);
        CheckPlayerConfig(playerConfig, check, usable);
    }
    // Collected after CheckPlayerConfig, so it holds only the ids of vehicles that were kept.
    std::set<std::string, std::less<>> vehicles;
    for (const auto& vehicle : playerConfig.playerVehicles)
        vehicles.insert(vehicle.vehicleId);
    {
        ContentReader reader(types, FileOf(LevelsConfigPath), errors);
        Checker check(reader, references);
        CheckLevelsConfig(levelsConfig, vehicles, check, usable);
    }
    {
        ContentReader reader(types, FileOf(MissionsConfigPath), errors);
        Checker check(reader, references);
        CheckMissionsConfig(missionsConfig, check);
    }
}

} // namespace Game
