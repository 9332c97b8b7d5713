#pragma once

#include "core/time/DateTime.h"
#include "game/records/GameEnums.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Game {

// One vehicle's rental: it cannot be rented again before `nextRentTime`.
struct RentSaveData {
    std::string vehicleId;
    Velmora::DateTime nextRentTime;

    bool operator==(const RentSaveData&) const = default;
};

// One held mission; `reward` is fixed when the mission is dealt.
struct MissionSaveData {
    std::string missionId;
    std::int32_t progress = 0;
    bool claimed = false;
    std::int64_t reward = 0;

    bool operator==(const MissionSaveData&) const = default;
};

// The player's one save record, stored whole as the property "Game-SaveData4" of the default
// cloud container (a SmartProperty<std::shared_ptr<SaveData>>: code changes the record in place
// and then saves). The field names, types and order are the stored format; a field missing in
// stored data keeps the value below. A text the original format could hold as null is empty here.
class SaveData {
public:
    std::int32_t currentLevel = 0;
    std::int32_t currentLevelAttempt = 0;
    std::int32_t currentWorld = 0;
    std::int32_t currentWorldOverall = -1;
    std::int32_t currentLevelOverall = 0;
    std::int32_t maxLevelOverall = -1;
    std::int32_t armorUpgradeLevel = 0;
    std::int32_t dmgUpgradeLevel = 0;
    std::int32_t earningsUpgradeLevel = 0;
    std::string currentVehicleId;
    std::vector<std::string> unlockedVehicles;
    std::int32_t unlockCarProgress = 0;
    std::int64_t currencyCount = 0;
    bool wasRateUs = false;
    bool vibrations = true;
    QualitySetting qualitySetting = QualitySetting::High;
    Velmora::DateTime nexVehicleUnlockDate;
    bool firstLaunch = true;
    bool wasFreeUpgrade = false;
    std::int32_t lastFreeUpgradeType = -1;
    bool wasBossHint = false;
    bool wasBaseHint = false;
    bool wasDriverHint = false;
    bool wasChangeWeaponHint = false;
    bool wasGrenadeThrowHint = false;
    std::int32_t nextLevelVehicleIndex = 0;
    bool wasGrenadeAttachHint = false;
    bool isFirstLaunchDate = false;
    Velmora::DateTime firstLaunchDate;
    bool wasDodgeHint = false;
    std::int32_t currentArmor = 0;
    std::int32_t maxArmor = 0;
    std::vector<std::string> currentWeapons;
    bool restoredToTemporaryShop = false;
    bool shouldRestoreToCheckpoint = false;
    bool shopEntered = false;
    bool noAdsIAPBought = false;
    std::int32_t noAdsPopupLevelEndTries = 0;
    std::int32_t rateUsPopupLevelEndTries = 0;
    bool hasDroneUpgrade = false;
    bool wasFreeRewardedVideo = false;
    bool wasFakeIdfa = false;
    std::int32_t fakeIdfaVariant = 0;
    std::int32_t lostCountForHint = 2;
    // Null until the first chunk of missions is dealt: a new save and an emptied list differ.
    std::shared_ptr<std::vector<MissionSaveData>> missions;
    std::int32_t completedMissions = 0;
    std::vector<std::string> usedWeapons;
    std::int64_t bonusRewardValue = 0;
    Velmora::DateTime nextMissionsTime;
    bool wasAdditionalMission = false;
    std::vector<RentSaveData> rents;
    bool wasFreeVehicleSteal = false;
    std::int32_t currentLoop = 0;
    bool wasFbBribe = false;
    std::int32_t fbLoginVariant = 0;
    std::int32_t fbLoginAttempts = 0;
    std::string resetToVehicle;
    std::vector<std::uint8_t> freeUpgrades; // one flag (0 or 1) per UpgradeType

    // The level of one upgrade; a type outside the enumeration is an argument-out-of-range error
    // naming "type" (then 0 when errors are only logged).
    [[nodiscard]] std::int32_t GetUpgradeLevel(UpgradeType type) const;
    // Resets the loss counter of the upgrade hint, then raises the level by one.
    void IncreaseUpgradeLevel(UpgradeType type);
    // Hours from `firstLaunchDate` to the current local time.
    [[nodiscard]] double GetHoursSinceFirstLaunch() const;

    // The free-upgrade flag of a type; false when the list is short.
    [[nodiscard]] bool IsFreeUpgrade(UpgradeType type) const;
    void SetFreeUpgrade(UpgradeType type, bool free);

    // Deep equality (the missions compared by content).
    [[nodiscard]] bool operator==(const SaveData& other) const;

private:
    [[nodiscard]] std::int32_t* UpgradeLevelField(UpgradeType type);
};

} // namespace Game
