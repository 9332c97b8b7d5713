/*
 * Describes the game's data types to a type registry: enumerations by their members, and records
 * by a text and a pointer to member for each listed field. One public function runs the private
 * steps over the registry it is given, and the registry holds the whole result, as no state is
 * kept here. The tuning data is loaded with the help of the registry, so this has to run before
 * the game is started. The lists are written by hand: a new enumerator or field stays unknown to
 * the registry until it gets a line here.
 */
#include "game/GameTypes.h"

#include "core/reflection/TypeRegistry.h"
#include "data/properties/SmartPropertyTypes.h"
#include "game/iap/IAPConfig.h"
#include "game/missions/MissionsConfig.h"
#include "game/records/LevelsConfig.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace Game {

namespace {

// Passed as the module of each type below. The type names spell out their own "Game." prefix, so
// changing this constant would change the module and leave names such as "Game.SaveData" as they
// are.
constexpr std::string_view Module = "Game";

// Pairs each enumerator with its text. The compiler checks that the enumerator exists, but not
// that the text matches it, so a spelling slip in the text goes unnoticed here.
void RegisterEnumerations(Velmora::TypeRegistry& types) {
    const std::string module(Module);
    types.Enum<QualitySetting>("Game.QualitySetting", module)
        .Member("Low", QualitySetting::Low)
        .Member("Medium", QualitySetting::Medium)
        .Member("High", QualitySetting::High);
    types.Enum<UpgradeType>("Game.UpgradeType", module)
        .Member("hp", UpgradeType::hp)
        .Member("dmg", UpgradeType::dmg)
        .Member("earnings", UpgradeType::earnings);
    types.Enum<ItemType>("Game.ItemType", module)
        .Member("weapon", ItemType::weapon)
        .Member("armor", ItemType::armor)
        .Member("cash", ItemType::cash)
        .Member("drone", ItemType::drone);
    // The plus sign is how .NET writes a type nested in another. In C++ the enumeration is plain
    // LevelType, so the registered name cannot be worked out from the C++ one: it is
    // "Game.LevelData+LevelType", not "Game.LevelType".
    types.Enum<LevelType>("Game.LevelData+LevelType", module)
        .Member("Normal", LevelType::Normal)
        .Member("Boss", LevelType::Boss)
        .Member("Shop", LevelType::Shop)
        .Member("Bonus", LevelType::Bonus);
    // "Normal" and "Shop" also occur in LevelType. Each chain adds members to its own enumeration,
    // so the same text can stand for a level type and for an encounter type.
    types.Enum<EncounterType>("Game.EncounterData+EncounterType", module)
        .Member("Normal", EncounterType::Normal)
        .Member("Base", EncounterType::Base)
        .Member("Shop", EncounterType::Shop)
        .Member("Steal", EncounterType::Steal);
    types.Enum<CameraType>("Game.CameraController+CameraType", module)
        .Member("Menu", CameraType::Menu)
        .Member("Front", CameraType::Front)
        .Member("Left", CameraType::Left)
        .Member("Back", CameraType::Back)
        .Member("Right", CameraType::Right);
    types.Enum<MissionType>("Game.MissionType", module)
        .Member("KillHumans", MissionType::KillHumans)
        .Member("DestroyCars", MissionType::DestroyCars)
        .Member("DestroyQuads", MissionType::DestroyQuads)
        .Member("DestroyBarrels", MissionType::DestroyBarrels)
        .Member("DestroyDrones", MissionType::DestroyDrones)
        .Member("CompleteLevels", MissionType::CompleteLevels)
        .Member("MakeUpgrades", MissionType::MakeUpgrades)
        .Member("UseWeapons", MissionType::UseWeapons)
        .Member("EquipKevlar", MissionType::EquipKevlar)
        .Member("ChangeCar", MissionType::ChangeCar)
        .Member("VisitShop", MissionType::VisitShop)
        .Member("Shoot", MissionType::Shoot)
        .Member("ShootTires", MissionType::ShootTires)
        .Member("ShootWindows", MissionType::ShootWindows)
        .Member("HeadShots", MissionType::HeadShots);
}

// Vectors and colours of the tuning data, unless a lower module named them already.
void RegisterVectors(Velmora::TypeRegistry& types) {
    const std::string module(Module);
    // Registers when the type is unknown, or known without a name; the null test comes first so
    // that FullName() is not called on a null pointer. If another module has already named
    // glm::vec3, the whole chain is skipped, and that module's name and fields stand.
    if (const auto* known = types.Find<glm::vec3>(); known == nullptr || known->FullName().empty())
        types.Record<glm::vec3>("Game.Vector3", module)
            .Field("x", &glm::vec3::x)
            .Field("y", &glm::vec3::y)
            .Field("z", &glm::vec3::z);
    // Checked apart from glm::vec3, so one can be named here while the other keeps an earlier
    // name. The description belongs to the C++ type, not to one use of it: a glm::vec4 that is no
    // colour also gets the fields r, g, b and a, which in glm share storage with x, y, z and w.
    if (const auto* known = types.Find<glm::vec4>(); known == nullptr || known->FullName().empty())
        types.Record<glm::vec4>("Game.Color", module)
            .Field("r", &glm::vec4::r)
            .Field("g", &glm::vec4::g)
            .Field("b", &glm::vec4::b)
            .Field("a", &glm::vec4::a);
}

// Describes the two small records first and SaveData after them. The shared pointer comes last,
// when the record it points to has already been described.
void RegisterSaveRecords(Velmora::TypeRegistry& types) {
    const std::string module(Module);
    types.Record<RentSaveData>("Game.RentSaveData", module)
        .Field("vehicleId", &RentSaveData::vehicleId)
        .Field("nextRentTime", &RentSaveData::nextRentTime);
    types.Record<MissionSaveData>("Game.MissionSaveData", module)
        .Field("missionId", &MissionSaveData::missionId)
        .Field("progress", &MissionSaveData::progress)
        .Field("claimed", &MissionSaveData::claimed)
        .Field("reward", &MissionSaveData::reward);
    // Text and pointer are tied together only by standing in the same call. Some names differ by
    // one word, such as currentLevel and currentLevelOverall: with the two pointers swapped the
    // code would still compile, and each name would lead to the other's value.
    types.Record<SaveData>("Game.SaveData", module)
        .Field("currentLevel", &SaveData::currentLevel)
        .Field("currentLevelAttempt", &SaveData::currentLevelAttempt)
        .Field("currentWorld", &SaveData::currentWorld)
        .Field("currentWorldOverall", &SaveData::currentWorldOverall)
        .Field("currentLevelOverall", &SaveData::currentLevelOverall)
        .Field("maxLevelOverall", &SaveData::maxLevelOverall)
        .Field("armorUpgradeLevel", &SaveData::armorUpgradeLevel)
        .Field("dmgUpgradeLevel", &SaveData::dmgUpgradeLevel)
        .Field("earningsUpgradeLevel", &SaveData::earningsUpgradeLevel)
        .Field("currentVehicleId", &SaveData::currentVehicleId)
        .Field("unlockedVehicles", &SaveData::unlockedVehicles)
        .Field("unlockCarProgress", &SaveData::unlockCarProgress)
        .Field("currencyCount", &SaveData::currencyCount)
        .Field("wasRateUs", &SaveData::wasRateUs)
        .Field("vibrations", &SaveData::vibrations)
        .Field("qualitySetting", &SaveData::qualitySetting)
        .Field("nexVehicleUnlockDate", &SaveData::nexVehicleUnlockDate)
        .Field("firstLaunch", &SaveData::firstLaunch)
        .Field("wasFreeUpgrade", &SaveData::wasFreeUpgrade)
        .Field("lastFreeUpgradeType", &SaveData::lastFreeUpgradeType)
        .Field("wasBossHint", &SaveData::wasBossHint)
        .Field("wasBaseHint", &SaveData::wasBaseHint)
        .Field("wasDriverHint", &SaveData::wasDriverHint)
        .Field("wasChangeWeaponHint", &SaveData::wasChangeWeaponHint)
        .Field("wasGrenadeThrowHint", &SaveData::wasGrenadeThrowHint)
        .Field("nextLevelVehicleIndex", &SaveData::nextLevelVehicleIndex)
        .Field("wasGrenadeAttachHint", &SaveData::wasGrenadeAttachHint)
        .Field("isFirstLaunchDate", &SaveData::isFirstLaunchDate)
        .Field("firstLaunchDate", &SaveData::firstLaunchDate)
        .Field("wasDodgeHint", &SaveData::wasDodgeHint)
        .Field("currentArmor", &SaveData::currentArmor)
        .Field("maxArmor", &SaveData::maxArmor)
        .Field("currentWeapons", &SaveData::currentWeapons)
        .Field("restoredToTemporaryShop", &SaveData::restoredToTemporaryShop)
        .Field("shouldRestoreToCheckpoint", &SaveData::shouldRestoreToCheckpoint)
        .Field("shopEntered", &SaveData::shopEntered)
        .Field("noAdsIAPBought", &SaveData::noAdsIAPBought)
        .Field("noAdsPopupLevelEndTries", &SaveData::noAdsPopupLevelEndTries)
        .Field("rateUsPopupLevelEndTries", &SaveData::rateUsPopupLevelEndTries)
        .Field("hasDroneUpgrade", &SaveData::hasDroneUpgrade)
        .Field("wasFreeRewardedVideo", &SaveData::wasFreeRewardedVideo)
        .Field("wasFakeIdfa", &SaveData::wasFakeIdfa)
        .Field("fakeIdfaVariant", &SaveData::fakeIdfaVariant)
        .Field("lostCountForHint", &SaveData::lostCountForHint)
        .Field("missions", &SaveData::missions)
        .Field("completedMissions", &SaveData::completedMissions)
        .Field("usedWeapons", &SaveData::usedWeapons)
        .Field("bonusRewardValue", &SaveData::bonusRewardValue)
        .Field("nextMissionsTime", &SaveData::nextMissionsTime)
        .Field("wasAdditionalMission", &SaveData::wasAdditionalMission)
        .Field("rents", &SaveData::rents)
        .Field("wasFreeVehicleSteal", &SaveData::wasFreeVehicleSteal)
        .Field("currentLoop", &SaveData::currentLoop)
        .Field("wasFbBribe", &SaveData::wasFbBribe)
        .Field("fbLoginVariant", &SaveData::fbLoginVariant)
        .Field("fbLoginAttempts", &SaveData::fbLoginAttempts)
        .Field("resetToVehicle", &SaveData::resetToVehicle)
        .Field("freeUpgrades", &SaveData::freeUpgrades);
    // The type registered is the shared pointer to SaveData, not the record itself. A smart
    // property over another type needs a call of its own.
    Velmora::Data::RegisterSmartPropertyType<std::shared_ptr<SaveData>>(types);
}

// Works from the inside out: gunner, enemy, encounter, level, world, then the config with the
// worlds. Put a new record ahead of the one that lists it, so that the parts are described before
// the whole.
void RegisterLevelRecords(Velmora::TypeRegistry& types) {
    const std::string module(Module);
    // damageModifier and fireRateModifier are also fields of WeaponData, and hpModifier of
    // EncounterEnemyData. The texts can repeat because each chain describes one record, and the
    // pointer to member ties the field to that class.
    types.Record<EncounterEnemyGunnerData>("Game.EncounterEnemyGunnerData", module)
        .Field("damageModifier", &EncounterEnemyGunnerData::damageModifier)
        .Field("fireRateModifier", &EncounterEnemyGunnerData::fireRateModifier)
        .Field("hpModifier", &EncounterEnemyGunnerData::hpModifier)
        .Field("gunnerTemplate", &EncounterEnemyGunnerData::gunnerTemplate);
    // Only names and members are recorded, no ranges or defaults. minEnemyStartShotTime and
    // maxEnemyStartShotTime are two independent fields here, so a rule between them belongs where
    // the values are loaded or used.
    types.Record<EncounterEnemyData>("Game.EncounterEnemyData", module)
        .Field("templatePath", &EncounterEnemyData::templatePath)
        .Field("colorIndex", &EncounterEnemyData::colorIndex)
        .Field("currencyReward", &EncounterEnemyData::currencyReward)
        .Field("hpModifier", &EncounterEnemyData::hpModifier)
        .Field("driverHpModifier", &EncounterEnemyData::driverHpModifier)
        .Field("gunners", &EncounterEnemyData::gunners)
        .Field("spawnOffsetFromPlayer", &EncounterEnemyData::spawnOffsetFromPlayer)
        .Field("targetDistance", &EncounterEnemyData::targetDistance)
        .Field("enemyGetCloserSpeedModifier", &EncounterEnemyData::enemyGetCloserSpeedModifier)
        .Field("targetPositionOffset", &EncounterEnemyData::targetPositionOffset)
        .Field("randomCenterOffset", &EncounterEnemyData::randomCenterOffset)
        .Field("moveSpeed", &EncounterEnemyData::moveSpeed)
        .Field("minEnemyStartShotTime", &EncounterEnemyData::minEnemyStartShotTime)
        .Field("maxEnemyStartShotTime", &EncounterEnemyData::maxEnemyStartShotTime);
    types.Record<EncounterData>("Game.EncounterData", module)
        .Field("cameraType", &EncounterData::cameraType)
        .Field("cameraVariant", &EncounterData::cameraVariant)
        .Field("encounterType", &EncounterData::encounterType)
        .Field("vehicleToSteal", &EncounterData::vehicleToSteal)
        .Field("enemies", &EncounterData::enemies);
    types.Record<LevelData>("Game.LevelData", module)
        .Field("levelType", &LevelData::levelType)
        .Field("unlockCarPercentAdded", &LevelData::unlockCarPercentAdded)
        .Field("encounters", &LevelData::encounters)
        .Field("overrideVehicle", &LevelData::overrideVehicle)
        .Field("bonusMissionId", &LevelData::bonusMissionId)
        .Field("playerSpawnOffset", &LevelData::playerSpawnOffset)
        .Field("bossOutro", &LevelData::bossOutro)
        .Field("bossIntro", &LevelData::bossIntro);
    types.Record<WorldData>("Game.WorldData", module)
        .Field("worldChunkTemplate", &WorldData::worldChunkTemplate)
        .Field("levels", &WorldData::levels)
        .Field("bonusLevels", &WorldData::bonusLevels)
        .Field("icon", &WorldData::icon);
    // One of the three configs that the game scene hands to the game controller, with PlayerConfig
    // and MissionsConfig.
    types.Record<LevelsConfig>("Game.LevelsConfig", module)
        .Field("upgradesGoogleSheetUrl", &LevelsConfig::upgradesGoogleSheetUrl)
        .Field("upgradesGoogleSheetName", &LevelsConfig::upgradesGoogleSheetName)
        .Field("shopTemplatePath", &LevelsConfig::shopTemplatePath)
        .Field("worlds", &LevelsConfig::worlds)
        .Field("loopWorldsAt", &LevelsConfig::loopWorldsAt)
        .Field("newLoopHpModifier", &LevelsConfig::newLoopHpModifier)
        .Field("newLoopDmgModifier", &LevelsConfig::newLoopDmgModifier)
        .Field("newLoopEarningsModifier", &LevelsConfig::newLoopEarningsModifier);
}

void RegisterPlayerRecords(Velmora::TypeRegistry& types) {
    const std::string module(Module);
    types.Record<PlayerVehicleData>("Game.PlayerVehicleData", module)
        .Field("vehicleId", &PlayerVehicleData::vehicleId)
        .Field("vehicleName", &PlayerVehicleData::vehicleName)
        .Field("templatePath", &PlayerVehicleData::templatePath)
        .Field("iconName", &PlayerVehicleData::iconName)
        .Field("health", &PlayerVehicleData::health)
        .Field("firePower", &PlayerVehicleData::firePower)
        .Field("fireRate", &PlayerVehicleData::fireRate)
        .Field("extraCash", &PlayerVehicleData::extraCash)
        .Field("extraLabelText", &PlayerVehicleData::extraLabelText)
        .Field("iapKey", &PlayerVehicleData::iapKey)
        .Field("rentDelay", &PlayerVehicleData::rentDelay);
    types.Record<Upgrade>("Game.Upgrade", module)
        .Field("cost", &Upgrade::cost)
        .Field("parameter", &Upgrade::parameter)
        .Field("additionalParameter", &Upgrade::additionalParameter);
    types.Record<ItemData>("Game.ItemData", module)
        .Field("itemType", &ItemData::itemType)
        .Field("ID", &ItemData::ID);
    types.Record<WeaponData>("Game.WeaponData", module)
        .Field("weaponId", &WeaponData::weaponId)
        .Field("rateOfFire", &WeaponData::rateOfFire)
        .Field("damage", &WeaponData::damage)
        .Field("applyRandom", &WeaponData::applyRandom)
        .Field("bullets", &WeaponData::bullets)
        .Field("bulletsPerShot", &WeaponData::bulletsPerShot)
        .Field("coolDownTime", &WeaponData::coolDownTime)
        .Field("frameColor", &WeaponData::frameColor)
        .Field("randomRange", &WeaponData::randomRange)
        .Field("damageModifier", &WeaponData::damageModifier)
        .Field("fireRateModifier", &WeaponData::fireRateModifier);
    // upgradesGoogleSheetUrl and upgradesGoogleSheetName are registered on LevelsConfig too. The
    // pointers here name PlayerConfig members, so the two configs hold separate values under the
    // same field texts.
    types.Record<PlayerConfig>("Game.PlayerConfig", module)
        .Field("upgradesGoogleSheetUrl", &PlayerConfig::upgradesGoogleSheetUrl)
        .Field("upgradesGoogleSheetName", &PlayerConfig::upgradesGoogleSheetName)
        .Field("playerVehicles", &PlayerConfig::playerVehicles)
        .Field("timeUnlockableVehicles", &PlayerConfig::timeUnlockableVehicles)
        .Field("levelUnlockableVehicles", &PlayerConfig::levelUnlockableVehicles)
        .Field("iapUnlockableVehicles", &PlayerConfig::iapUnlockableVehicles)
        .Field("rentVehicles", &PlayerConfig::rentVehicles)
        .Field("fbLoginVehicle", &PlayerConfig::fbLoginVehicle)
        .Field("unlockingNewCarTime", &PlayerConfig::unlockingNewCarTime)
        .Field("dmgUpgrades", &PlayerConfig::dmgUpgrades)
        .Field("armorUpgrades", &PlayerConfig::armorUpgrades)
        .Field("earningsUpgrades", &PlayerConfig::earningsUpgrades)
        .Field("playerDefaultWeapon", &PlayerConfig::playerDefaultWeapon)
        .Field("playerWeapons", &PlayerConfig::playerWeapons)
        .Field("shopItems", &PlayerConfig::shopItems)
        .Field("firstShopEnterItems", &PlayerConfig::firstShopEnterItems)
        .Field("armorPercentage", &PlayerConfig::armorPercentage)
        .Field("offlineEarningsPerMinute", &PlayerConfig::offlineEarningsPerMinute)
        .Field("maxOfflineTime", &PlayerConfig::maxOfflineTime);
}

// Describes how missions are defined; how far the player has come with one is in MissionSaveData,
// which has progress, claimed and reward. Both Mission and MissionSaveData have a field called
// missionId, so check which record is meant before changing either.
void RegisterMissionRecords(Velmora::TypeRegistry& types) {
    const std::string module(Module);
    types.Record<Mission>("Game.Mission", module)
        .Field("missionId", &Mission::missionId)
        .Field("missionType", &Mission::missionType)
        .Field("localeKey", &Mission::localeKey)
        .Field("parameterValue", &Mission::parameterValue)
        .Field("enabled", &Mission::enabled);
    types.Record<MissionsConfig>("Game.MissionsConfig", module)
        .Field("missions", &MissionsConfig::missions)
        .Field("missionsInterval", &MissionsConfig::missionsInterval)
        .Field("missionsInChunk", &MissionsConfig::missionsInChunk)
        .Field("missionsForBonus", &MissionsConfig::missionsForBonus)
        .Field("missionRewardPercentage", &MissionsConfig::missionRewardPercentage)
        .Field("firstMissions", &MissionsConfig::firstMissions);
}

} // namespace

namespace {

// The editor's purchase asset; its product kinds are the purchase module's enumeration.
void RegisterIapRecords(Velmora::TypeRegistry& types) {
    // Module comes from the first unnamed namespace above. Unnamed namespaces inside the same
    // enclosing namespace are one and the same within a source file, so it can be used here
    // without being declared again.
    const std::string module(Module);
    // The class sits in the nested namespace IAP, so its name has one part more than the others,
    // while the module remains "Game". The type behind productType is not among the enumerations
    // registered above; describing it is left to the purchase module.
    types.Record<IAP::IAPDefinition>("Game.IAP.IAPDefinition", module)
        .Field("name", &IAP::IAPDefinition::name)
        .Field("productType", &IAP::IAPDefinition::productType)
        .Field("iOSKey", &IAP::IAPDefinition::iOSKey)
        .Field("androidKey", &IAP::IAPDefinition::androidKey);
    types.Record<IAP::IAPConfig>("Game.IAP.IAPConfig", module)
        .Field("noAdsIap", &IAP::IAPConfig::noAdsIap)
        .Field("iapDefinitions", &IAP::IAPConfig::iapDefinitions);
}

} // namespace

// Run this after the lower modules: the vector step looks for an existing glm::vec3 and glm::vec4,
// and a module that names them after this call comes too late to be seen. Only that step looks
// first; the others make their calls unconditionally, so a second run over the same registry would
// register the enumerations and records again.
void RegisterGameTypes(Velmora::TypeRegistry& types) {
    // Enumerations and vectors come ahead of the records, so that a type such as MissionType or
    // glm::vec3 already has its name when a record that uses it is described.
    RegisterEnumerations(types);
    RegisterVectors(types);
    RegisterSaveRecords(types);
    RegisterLevelRecords(types);
    RegisterPlayerRecords(types);
    RegisterIapRecords(types);
    RegisterMissionRecords(types);
}

} // namespace Game
