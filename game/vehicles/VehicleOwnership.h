#pragma once

#include "core/time/DateTime.h"

#include <string>
#include <string_view>

namespace Game {

class PlayerConfig;
class SaveData;
struct PlayerVehicleData;

// Which vehicles the player owns and gets next, over the records alone: the game controller
// applies the results (saving, spawning, the interface). `now` is local time.
namespace VehicleOwnership {

// The social-login test variant that keeps the social-login vehicle off both tracks.
inline constexpr int ReservedFbLoginVariant = 2;

[[nodiscard]] bool IsOwned(const SaveData& save, std::string_view vehicleId);

// Timed track: the first vehicle of the track not owned (nor reserved); null when none is left.
[[nodiscard]] const PlayerVehicleData* GetNextVehicle(const PlayerConfig& config, const SaveData& save);
// Starts the next vehicle's timer at `now`; false (the date kept) when no vehicle is left.
bool StartUnlockingNextVehicle(const PlayerConfig& config, SaveData& save, Velmora::DateTime now);
[[nodiscard]] Velmora::TimeSpan TimeToUnlockNextVehicle(const SaveData& save, Velmora::DateTime now);
// Unlocks the next timed vehicle when its time has come and starts the following one's timer;
// the unlocked vehicle, or null when none was due.
const PlayerVehicleData* UnlockDueVehicle(const PlayerConfig& config, SaveData& save, Velmora::DateTime now);

// Level track: the vehicle the progress bar leads to, moving `nextLevelVehicleIndex` past owned
// (and reserved) vehicles; null when none qualifies.
const PlayerVehicleData* GetNextLevelVehicle(const PlayerConfig& config, SaveData& save);
const PlayerVehicleData* UnlockNextLevelVehicle(const PlayerConfig& config, SaveData& save);

// Rental.
[[nodiscard]] bool CanVehicleBeRent(const PlayerConfig& config, const SaveData& save, std::string_view vehicleId,
                                    Velmora::DateTime now);
// Records the rental (its waiting time starts now) and the vehicle to return to; the caller then
// selects the rented vehicle. A second rental before the first has ended keeps the first return
// vehicle, so the player never ends in a vehicle they do not own. False when it cannot be rented.
bool RentVehicle(const PlayerConfig& config, SaveData& save, std::string_view vehicleId, Velmora::DateTime now);
// Ends a rental; false when none was running.
bool ClearRentVehicle(SaveData& save);

} // namespace VehicleOwnership
} // namespace Game
