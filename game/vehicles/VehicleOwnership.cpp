/*
 * Decides ownership, timed unlocks, level unlocks and rentals by reading the config and changing
 * the save. Both unlock tracks pick a vehicle that is neither owned nor reserved and append its id
 * to `unlockedVehicles`, which is what moves a track on. The timed track also keeps a due date,
 * while rentals keep a waiting date per vehicle and one vehicle to return to.
 */
#include "game/vehicles/VehicleOwnership.h"

#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"

#include <algorithm>
#include <cmath>

namespace Game::VehicleOwnership {

namespace {

bool IsReserved(const PlayerConfig& config, const SaveData& save, std::string_view vehicleId) {
    return save.fbLoginVariant == ReservedFbLoginVariant && vehicleId == config.fbLoginVehicle;
}

Velmora::DateTime AddHours(Velmora::DateTime at, float hours) {
    // Worked out in double and rounded to whole ticks, so fractional hours count: 0.5 hours adds
    // half of `TicksPerHour`.
    const double ticks = static_cast<double>(hours) * static_cast<double>(Velmora::TimeSpan::TicksPerHour);
    return Velmora::DateTime{at.ticks + static_cast<std::int64_t>(std::llround(ticks))};
}

bool Listed(const std::vector<std::string>& list, std::string_view id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

} // namespace

bool IsOwned(const SaveData& save, std::string_view vehicleId) {
    return Listed(save.unlockedVehicles, vehicleId);
}

const PlayerVehicleData* GetNextVehicle(const PlayerConfig& config, const SaveData& save) {
    for (const std::string& id : config.timeUnlockableVehicles)
        if (!IsOwned(save, id) && !IsReserved(config, save, id))
            return config.GetPlayerVehicle(id);
    return nullptr;
}

bool StartUnlockingNextVehicle(const PlayerConfig& config, SaveData& save, Velmora::DateTime now) {
    if (GetNextVehicle(config, save) == nullptr)
        return false;
    save.nexVehicleUnlockDate = AddHours(now, config.unlockingNewCarTime);
    return true;
}

Velmora::TimeSpan TimeToUnlockNextVehicle(const SaveData& save, Velmora::DateTime now) {
    // Zero or negative once the date has passed, which `UnlockDueVehicle` takes as due.
    return Velmora::TimeSpan{save.nexVehicleUnlockDate.ticks - now.ticks};
}

const PlayerVehicleData* UnlockDueVehicle(const PlayerConfig& config, SaveData& save, Velmora::DateTime now) {
    const PlayerVehicleData* next = GetNextVehicle(config, save);
    if (next == nullptr || TimeToUnlockNextVehicle(save, now).ticks > 0)
        return nullptr;
    save.unlockedVehicles.push_back(next->vehicleId);
    // Runs after the push so that it looks at the following vehicle. Its wait counts from `now`,
    // not from the old due date, so a long absence unlocks one vehicle per call rather than
    // several at once.
    StartUnlockingNextVehicle(config, save, now);
    return next;
}

const PlayerVehicleData* GetNextLevelVehicle(const PlayerConfig& config, SaveData& save) {
    const auto& track = config.levelUnlockableVehicles;
    const auto qualifies = [&](const std::string& id) { return !IsOwned(save, id) && !IsReserved(config, save, id); };
    // This guard also covers an empty track. Without it the remainder below would divide by zero,
    // or the search loop would never end.
    if (std::none_of(track.begin(), track.end(), qualifies))
        return nullptr;
    const auto indexOf = [&] {
        // The saved index counts from 1 and wraps around: with five vehicles, index 7 gives (7 -
        // 1) % 5 = 1, the second one. Values of 0 or less fall on the first.
        return static_cast<std::size_t>(std::max(save.nextLevelVehicleIndex - 1, 0)) % track.size();
    };
    while (!qualifies(track[indexOf()]))
        ++save.nextLevelVehicleIndex;
    return config.GetPlayerVehicle(track[indexOf()]);
}

const PlayerVehicleData* UnlockNextLevelVehicle(const PlayerConfig& config, SaveData& save) {
    const PlayerVehicleData* vehicle = GetNextLevelVehicle(config, save);
    // The index stays where it is; the next call to `GetNextLevelVehicle` finds this vehicle owned
    // and steps past it.
    if (vehicle != nullptr)
        save.unlockedVehicles.push_back(vehicle->vehicleId);
    return vehicle;
}

bool CanVehicleBeRent(const PlayerConfig& config, const SaveData& save, std::string_view vehicleId,
                      Velmora::DateTime now) {
    // The config lookup is part of the test because `RentVehicle` reads `rentDelay` through that
    // pointer without checking it again.
    if (!Listed(config.rentVehicles, vehicleId) || IsOwned(save, vehicleId) || config.GetPlayerVehicle(vehicleId) == nullptr)
        return false;
    const auto entry = std::find_if(save.rents.begin(), save.rents.end(),
                                    [&](const RentSaveData& rent) { return rent.vehicleId == vehicleId; });
    // A vehicle never rented before has no entry and is free at once; otherwise the wait must have
    // run out.
    return entry == save.rents.end() || entry->nextRentTime.ticks - now.ticks <= 0;
}

bool RentVehicle(const PlayerConfig& config, SaveData& save, std::string_view vehicleId, Velmora::DateTime now) {
    if (!CanVehicleBeRent(config, save, vehicleId, now))
        return false;
    auto entry = std::find_if(save.rents.begin(), save.rents.end(),
                              [&](const RentSaveData& rent) { return rent.vehicleId == vehicleId; });
    if (entry == save.rents.end()) {
        save.rents.push_back(RentSaveData{std::string(vehicleId), {}});
        // Adding to the vector may move its storage, so the iterator is taken anew.
        entry = save.rents.end() - 1;
    }
    entry->nextRentTime = AddHours(now, config.GetPlayerVehicle(vehicleId)->rentDelay);
    if (save.resetToVehicle.empty())
        save.resetToVehicle = save.currentVehicleId;
    return true;
}

bool ClearRentVehicle(SaveData& save) {
    if (save.resetToVehicle.empty())
        return false;
    save.currentVehicleId = std::move(save.resetToVehicle);
    // A moved-from string has no guaranteed content, and an empty one is the mark for no rental.
    save.resetToVehicle.clear();
    return true;
}

} // namespace Game::VehicleOwnership
