/*
 * Checks the rules by which vehicles are unlocked over time, unlocked by level, or rented. The
 * functions work on a configuration, a save and, where time matters, a moment passed in, so a test
 * moves time by passing a later date. State is carried in the save between calls: the owned
 * vehicles, the unlock date, the level index, the rents and the vehicle to return to. The tests
 * therefore depend on the order of their calls.
 */
#include "game/vehicles/VehicleOwnership.h"

#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"

#include <gtest/gtest.h>

namespace {

using namespace Game;
using Velmora::DateTime;
using Velmora::TimeSpan;

// A fixed moment, so expected dates are exact sums of ticks and do not depend on the clock.
constexpr DateTime kNow{638'400'000'000'000'000};

PlayerConfig Config() {
    PlayerConfig config;
    for (const char* id : {"jeep", "buggy", "van", "tank", "racer"}) {
        PlayerVehicleData vehicle;
        vehicle.vehicleId = id;
        vehicle.rentDelay = 2.5f;
        config.playerVehicles.push_back(vehicle);
    }
    // The lists overlap on purpose of the tests: van is on both tracks, while tank and racer can
    // be reached by level and also rented. The unlock time of 6 and the rent delay of 2.5 are in
    // hours.
    config.timeUnlockableVehicles = {"buggy", "van"};
    config.levelUnlockableVehicles = {"van", "tank", "racer"};
    config.rentVehicles = {"tank", "racer"};
    config.fbLoginVehicle = "racer";
    config.unlockingNewCarTime = 6.0f;
    return config;
}

SaveData Save() {
    SaveData save;
    save.unlockedVehicles = {"jeep"};
    save.currentVehicleId = "jeep";
    return save;
}

TEST(VehicleOwnershipTest, TheTimedTrackUnlocksWhenItsTimeHasComeAndRestartsAtThatMoment) {
    const PlayerConfig config = Config();
    SaveData save = Save();
    ASSERT_TRUE(VehicleOwnership::StartUnlockingNextVehicle(config, save, kNow));
    EXPECT_EQ(VehicleOwnership::TimeToUnlockNextVehicle(save, kNow).ticks, 6 * TimeSpan::TicksPerHour);
    EXPECT_EQ(VehicleOwnership::UnlockDueVehicle(config, save, DateTime{kNow.ticks + TimeSpan::TicksPerHour}), nullptr);
    const DateTime later{kNow.ticks + 8 * TimeSpan::TicksPerHour};
    const PlayerVehicleData* unlocked = VehicleOwnership::UnlockDueVehicle(config, save, later);
    ASSERT_NE(unlocked, nullptr);
    EXPECT_EQ(unlocked->vehicleId, "buggy");
    // The new wait counts from the call, not from the date that was due: unlocked at hour 8
    // instead of 6, the next vehicle is due at hour 14, not 12.
    EXPECT_EQ(save.nexVehicleUnlockDate.ticks, later.ticks + 6 * TimeSpan::TicksPerHour);
    EXPECT_EQ(VehicleOwnership::GetNextVehicle(config, save)->vehicleId, "van");

    save.unlockedVehicles.push_back("van"); // owned another way
    const DateTime kept = save.nexVehicleUnlockDate;
    EXPECT_EQ(VehicleOwnership::GetNextVehicle(config, save), nullptr);
    // With the whole track owned there is nothing to start, and the old date is left as it was.
    EXPECT_FALSE(VehicleOwnership::StartUnlockingNextVehicle(config, save, later));
    EXPECT_EQ(save.nexVehicleUnlockDate, kept);
}

TEST(VehicleOwnershipTest, WithoutTimedVehiclesTheDateStaysZeroAndNothingUnlocks) {
    PlayerConfig config = Config();
    config.timeUnlockableVehicles.clear();
    SaveData save = Save();
    EXPECT_FALSE(VehicleOwnership::StartUnlockingNextVehicle(config, save, kNow));
    EXPECT_EQ(save.nexVehicleUnlockDate, DateTime{});
    EXPECT_EQ(VehicleOwnership::UnlockDueVehicle(config, save, kNow), nullptr);
    EXPECT_EQ(save.unlockedVehicles.size(), 1u);
}

TEST(VehicleOwnershipTest, TheLevelTrackSkipsOwnedVehiclesByAdvancingTheIndex) {
    const PlayerConfig config = Config();
    // The index counts from one, and 0 also reads the first vehicle.
    for (int start : {0, 1}) {
        SaveData save = Save();
        save.nextLevelVehicleIndex = start;
        EXPECT_EQ(VehicleOwnership::GetNextLevelVehicle(config, save)->vehicleId, "van") << start;
    }
    SaveData save = Save();
    // Index 1 is van. Once van is owned, the search moves on to tank and the save ends up with
    // index 2.
    save.nextLevelVehicleIndex = 1;
    ASSERT_EQ(VehicleOwnership::UnlockNextLevelVehicle(config, save)->vehicleId, "van");
    EXPECT_EQ(VehicleOwnership::GetNextLevelVehicle(config, save)->vehicleId, "tank");
    EXPECT_EQ(save.nextLevelVehicleIndex, 2);
    save.nextLevelVehicleIndex = -4; // a negative index reads the first vehicle
    EXPECT_EQ(VehicleOwnership::GetNextLevelVehicle(config, save)->vehicleId, "tank");
    // Every vehicle of the level track is owned, so the search runs off its end and gives null.
    save.unlockedVehicles = {"jeep", "van", "tank", "racer"};
    EXPECT_EQ(VehicleOwnership::GetNextLevelVehicle(config, save), nullptr);
}

TEST(VehicleOwnershipTest, InTheReservedVariantTheSocialLoginVehicleIsOnNeitherTrack) {
    PlayerConfig config = Config();
    // The login vehicle is put first, so that getting buggy proves it was skipped.
    config.timeUnlockableVehicles = {"racer", "buggy"};
    SaveData save = Save();
    save.fbLoginVariant = VehicleOwnership::ReservedFbLoginVariant;
    EXPECT_EQ(VehicleOwnership::GetNextVehicle(config, save)->vehicleId, "buggy");
    // Of the level track just racer is left, so the result depends on the variant alone: null when
    // it is reserved, racer otherwise.
    save.unlockedVehicles = {"jeep", "van", "tank"};
    EXPECT_EQ(VehicleOwnership::GetNextLevelVehicle(config, save), nullptr);
    save.fbLoginVariant = 1;
    EXPECT_EQ(VehicleOwnership::GetNextLevelVehicle(config, save)->vehicleId, "racer");
}

TEST(VehicleOwnershipTest, RentalWaitsFromTheMomentOfRentingAndASecondRentalKeepsTheOwnVehicle) {
    const PlayerConfig config = Config();
    SaveData save = Save();
    EXPECT_FALSE(VehicleOwnership::CanVehicleBeRent(config, save, "jeep", kNow));  // owned
    EXPECT_FALSE(VehicleOwnership::CanVehicleBeRent(config, save, "buggy", kNow)); // not for rent
    EXPECT_FALSE(VehicleOwnership::RentVehicle(config, save, "buggy", kNow));
    EXPECT_TRUE(save.rents.empty());

    ASSERT_TRUE(VehicleOwnership::RentVehicle(config, save, "tank", kNow));
    EXPECT_EQ(save.rents.size(), 1u);
    // The delay of 2.5 hours is written as 25 / 10 to stay in whole ticks.
    EXPECT_EQ(save.rents[0].nextRentTime.ticks, kNow.ticks + 25 * TimeSpan::TicksPerHour / 10);
    EXPECT_EQ(save.resetToVehicle, "jeep");
    save.currentVehicleId = "tank"; // selected by the controller

    // The second rental starts while the rented tank is current. The vehicle to return to has to
    // stay jeep, or the player would end up with a rental.
    ASSERT_TRUE(VehicleOwnership::RentVehicle(config, save, "racer", kNow));
    save.currentVehicleId = "racer";
    EXPECT_EQ(save.resetToVehicle, "jeep");
    // One hour is short of the 2.5, so tank is refused; at exactly 2.5 hours it can be rented
    // again.
    EXPECT_FALSE(VehicleOwnership::CanVehicleBeRent(config, save, "tank", DateTime{kNow.ticks + TimeSpan::TicksPerHour}));
    EXPECT_TRUE(VehicleOwnership::CanVehicleBeRent(config, save, "tank",
                                                   DateTime{kNow.ticks + 25 * TimeSpan::TicksPerHour / 10}));

    EXPECT_TRUE(VehicleOwnership::ClearRentVehicle(save));
    EXPECT_EQ(save.currentVehicleId, "jeep");
    EXPECT_EQ(save.resetToVehicle, "");
    // The first call has already put jeep back, so there is nothing left to clear.
    EXPECT_FALSE(VehicleOwnership::ClearRentVehicle(save));

    // Three hours are past the wait of tank, whose entry gets a new date counted from this moment.
    const DateTime later{kNow.ticks + 3 * TimeSpan::TicksPerHour};
    ASSERT_TRUE(VehicleOwnership::RentVehicle(config, save, "tank", later));
    EXPECT_EQ(save.rents.size(), 2u); // the entry of each vehicle is reused
    EXPECT_EQ(save.rents[0].nextRentTime.ticks, later.ticks + 25 * TimeSpan::TicksPerHour / 10);
}

} // namespace
