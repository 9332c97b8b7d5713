/*
 * Gives the save record its upgrade levels, free-upgrade flags, time since first launch and
 * comparison by content. Reading and raising a level both go through `UpgradeLevelField`, so the
 * mapping from type to field is kept in one place. Equality compares the missions behind their
 * pointer and the remaining fields through `Tie`.
 */
#include "game/records/SaveData.h"

#include "core/diagnostics/Exceptions.h"
#include "runtime/time/Clock.h"

#include <tuple>

namespace Game {

std::int32_t* SaveData::UpgradeLevelField(UpgradeType type) {
    switch (type) {
    case UpgradeType::hp:
        return &armorUpgradeLevel;
    case UpgradeType::dmg:
        return &dmgUpgradeLevel;
    case UpgradeType::earnings:
        return &earningsUpgradeLevel;
    }
    Velmora::Exceptions::Throw(Velmora::ArgumentOutOfRangeException("type", "Specified argument was out of the range of valid values."));
    return nullptr;
}

std::int32_t SaveData::GetUpgradeLevel(UpgradeType type) const {
    // The cast only lets this const method reuse the field lookup; the level is read and not
    // written.
    const std::int32_t* level = const_cast<SaveData*>(this)->UpgradeLevelField(type);
    return level != nullptr ? *level : 0;
}

void SaveData::IncreaseUpgradeLevel(UpgradeType type) {
    // Reset before the type is checked, so the hint count returns to 0 even when the type has no
    // field.
    lostCountForHint = 0;
    if (std::int32_t* level = UpgradeLevelField(type))
        ++*level;
}

double SaveData::GetHoursSinceFirstLaunch() const {
    const Runtime::Ticks now = Runtime::CurrentClock().LocalNow();
    // Converted to double before dividing, so parts of an hour are kept: 90 minutes give 1.5. Both
    // times are local, and a clock set back before the first launch gives a negative result.
    return static_cast<double>(now - firstLaunchDate.ticks) / static_cast<double>(Velmora::TimeSpan::TicksPerHour);
}

bool SaveData::IsFreeUpgrade(UpgradeType type) const {
    // A negative type becomes a very large unsigned index, so the one upper bound check rejects it
    // too.
    const auto index = static_cast<std::size_t>(type);
    return index < freeUpgrades.size() && freeUpgrades[index] != 0;
}

void SaveData::SetFreeUpgrade(UpgradeType type, bool free) {
    const auto index = static_cast<std::size_t>(type);
    if (index >= static_cast<std::size_t>(UpgradeTypeCount))
        return;
    // The list may be shorter than the enumeration. Setting `earnings` (index 2) on an empty list
    // first grows it to three zeros, then gives 0, 0, 1.
    if (freeUpgrades.size() <= index)
        freeUpgrades.resize(UpgradeTypeCount, 0);
    freeUpgrades[index] = free ? 1 : 0;
}

namespace {
// Every field but the missions, which are held by pointer and compared by content.
auto Tie(const SaveData& s) {
    // A field added to the record must be added here as well, or two saves that differ only in it
    // compare equal. The tuple holds references, so it must not outlive the record.
    return std::tie(s.currentLevel, s.currentLevelAttempt, s.currentWorld, s.currentWorldOverall,
                    s.currentLevelOverall, s.maxLevelOverall, s.armorUpgradeLevel, s.dmgUpgradeLevel,
                    s.earningsUpgradeLevel, s.currentVehicleId, s.unlockedVehicles, s.unlockCarProgress,
                    s.currencyCount, s.wasRateUs, s.vibrations, s.qualitySetting, s.nexVehicleUnlockDate,
                    s.firstLaunch, s.wasFreeUpgrade, s.lastFreeUpgradeType, s.wasBossHint, s.wasBaseHint,
                    s.wasDriverHint, s.wasChangeWeaponHint, s.wasGrenadeThrowHint, s.nextLevelVehicleIndex,
                    s.wasGrenadeAttachHint, s.isFirstLaunchDate, s.firstLaunchDate, s.wasDodgeHint,
                    s.currentArmor, s.maxArmor, s.currentWeapons, s.restoredToTemporaryShop,
                    s.shouldRestoreToCheckpoint, s.shopEntered, s.noAdsIAPBought, s.noAdsPopupLevelEndTries,
                    s.rateUsPopupLevelEndTries, s.hasDroneUpgrade, s.wasFreeRewardedVideo, s.wasFakeIdfa,
                    s.fakeIdfaVariant, s.lostCountForHint, s.completedMissions, s.usedWeapons,
                    s.bonusRewardValue, s.nextMissionsTime, s.wasAdditionalMission, s.rents,
                    s.wasFreeVehicleSteal, s.currentLoop, s.wasFbBribe, s.fbLoginVariant, s.fbLoginAttempts,
                    s.resetToVehicle, s.freeUpgrades);
}
} // namespace

bool SaveData::operator==(const SaveData& other) const {
    // A save with no chunk differs from one with an empty chunk. After this test the pointers are
    // both null or both set, so checking one is enough before dereferencing the two.
    if (static_cast<bool>(missions) != static_cast<bool>(other.missions))
        return false;
    if (missions && *missions != *other.missions)
        return false;
    return Tie(*this) == Tie(other);
}

} // namespace Game
