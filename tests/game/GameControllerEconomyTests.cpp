/*
 * Drives GameController's economy, garage and mission rules on a headless game by calling the
 * controller directly, without playing a level. A GameFixture is built and started first, then the
 * save is arranged, the controller is called, and the outcome is read from the live save, from the
 * controller or, through Stored(), from the written save. Configuration has to be altered before
 * the fixture is built, which is what the Content helper does. Rules that depend on time are
 * reached by advancing the host's clock by hand, so rentals, timed unlocks and offline pay are
 * checked at exact moments.
 */
#include "game/GameController.h"

#include "game/IGameplayHud.h"
#include "game/actors/VehicleController.h"
#include "game/missions/MissionsConfig.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/UIController.h"
#include "tests/game/support/GameFixture.h"

#include <gtest/gtest.h>

namespace Game {
namespace {

using GameTesting::GameFixture;
using Velmora::TimeSpan;

// Turns the armour and hit point calls into text in the order they arrive, so one vector
// comparison checks both their values and their sequence. Fractions are cut off by the integer
// casts.
struct RecordingHud final : NullGameplayHud {
    void UpdatePlayerMaxArmor(int armor) override { calls.push_back("max " + std::to_string(armor)); }
    void ShowArmorBar() override { calls.push_back("show armor"); }
    void UpdateHp(float hp, float armor, bool forOpponent, bool instant) override {
        calls.push_back("hp " + std::to_string(static_cast<int>(hp)) + " " + std::to_string(static_cast<int>(armor)) +
                        (forOpponent ? " opponent" : " player") + (instant ? " instant" : ""));
    }
    std::vector<std::string> calls;
};

// The shared configuration is copied before `change` edits it, so the edit reaches this game's
// content alone. The third member, the missions, is null here; a test that needs missions has to
// build its content itself.
GameContent Content(const std::function<void(PlayerConfig&, LevelsConfig&)>& change) {
    auto content = GameTesting::SmallContent();
    auto player = std::make_shared<PlayerConfig>(*content.playerConfig);
    auto levels = std::make_shared<LevelsConfig>(*content.levelsConfig);
    change(*player, *levels);
    return {player, levels, nullptr};
}

TEST(GameControllerEconomyTest, ArmourIsTheShareOfTheHitPointsAndTheHudShowsItAtOnce) {
    GameFixture game;
    ASSERT_TRUE(game.Start());
    auto& controller = *game.Controller();
    RecordingHud hud;
    controller.uiController->gameplayHud = &hud;
    controller.BuyArmor();
    EXPECT_EQ(game.Save().currentArmor, 30);
    EXPECT_EQ(game.Save().maxArmor, 30);
    EXPECT_EQ(controller.Player()->armor, 30);
    EXPECT_EQ(hud.calls, (std::vector<std::string>{"max 30", "show armor", "hp 100 30 player instant"}));
    controller.BuyDrone();
    EXPECT_TRUE(game.Save().hasDroneUpgrade);
    EXPECT_TRUE(controller.Player()->hasDrone);
    game.Save().currentWeapons = {"gun", "rocket", "laser"};
    // The reset empties the armour but keeps its maximum, takes the drone away and cuts the three
    // weapons back to the gun.
    controller.ResetItems();
    EXPECT_EQ(game.Save().currentArmor, 0);
    EXPECT_EQ(game.Save().maxArmor, 30);
    EXPECT_FALSE(game.Save().hasDroneUpgrade);
    EXPECT_EQ(game.Save().currentWeapons, std::vector<std::string>{"gun"});
    // `hud` is declared after `game` and so is destroyed first; without this line the controller
    // would hold a dangling pointer while the game is torn down.
    controller.uiController->gameplayHud = nullptr;
}

TEST(GameControllerEconomyTest, TheLevelRewardCountsDestroyedEnemiesOfEveryHeldEncounter) {
    GameFixture game(Content([](PlayerConfig&, LevelsConfig& levels) { levels.newLoopEarningsModifier = 0.5f; }));
    ASSERT_TRUE(game.Start());
    auto& controller = *game.Controller();
    game.Save().currentLoop = 1;
    game.Save().earningsUpgradeLevel = 1; // parameter 1.25
    // Builds an enemy straight in the world with its destroyed flag preset, so the reward can be
    // counted without a fight.
    auto enemy = [&](bool destroyed) {
        auto& object = game.host->world().CreateGameObject("Enemy");
        auto& actor = object.AddComponent<EnemyController>();
        actor.isDestroyed = destroyed;
        return Runtime::Ref<EnemyController>(&actor);
    };
    // The outer list is by encounter, the inner one by enemy: two of these three count, one from
    // each encounter. The factor 1.5 is 1 plus loop 1 times the modifier 0.5.
    controller.enemies = {{enemy(true), enemy(false)}, {enemy(true)}};
    // 20 x 1.5 x 1.25 = 37.5, paid as 38.
    EXPECT_EQ(controller.GetLastLevelReward(), 38);
    controller.AddBaseLevelReward();
    EXPECT_EQ(game.Stored()->currencyCount, 38);
}

// One absence and its pay. `minutes` may be fractional or negative, and `upgradeLevel` is given to
// all three upgrades alike.
struct AwayCase {
    const char* name;
    double minutes;
    int upgradeLevel;
    std::int64_t earned;
};

TEST(GameControllerEconomyTest, OfflineEarningsFollowTheCheapestNextUpgradeAndOnlyGrow) {
    // Whole minutes count, so 90.9 pays for 90, and the time is capped at 240 minutes, so 600 pays
    // for 240. The price is the lowest of the three next upgrades: at the top 0.07 x 240 x 300 =
    // 5040.
    const AwayCase cases[] = {
        {"90.9 minutes at level 0", 90.9, 0, 630},  // 0.07 x 90 x 100
        {"10 hours at level 0", 600.0, 0, 1680},     // 0.07 x 240 x 100
        {"10 hours at the top", 600.0, 2, 5040},     // the top rows cost 300, 500, 400
        {"half a minute", 0.5, 0, 0},
        {"clock set back", -120.0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameFixture game;
        ASSERT_TRUE(game.Start());
        auto& controller = *game.Controller();
        auto& save = game.Save();
        save.armorUpgradeLevel = save.dmgUpgradeLevel = save.earningsUpgradeLevel = c.upgradeLevel;
        controller.UpdateLastOnlineTime();
        const auto before = controller.lastOnlineTime->Value().ticks;
        game.host->clock().Advance(static_cast<std::int64_t>(c.minutes * TimeSpan::TicksPerMinute));
        controller.UpdateOfflineEarnings(false);
        EXPECT_EQ(controller.offlineEarnings->Value(), c.earned);
        // The online time moves on even when nothing was earned, as after half a minute or a clock
        // set back.
        EXPECT_NE(controller.lastOnlineTime->Value().ticks, before);
        // A larger amount already waiting is neither replaced nor added to: at level 0 the next
        // hour is worth 0.07 x 60 x 100 = 420, and the 10000 stays.
        controller.offlineEarnings->Value(10000);
        game.host->clock().AdvanceSeconds(3600.0);
        controller.UpdateOfflineEarnings(false);
        EXPECT_EQ(controller.offlineEarnings->Value(), 10000);
        controller.UpdateOfflineEarnings(true);
        EXPECT_EQ(controller.offlineEarnings->Value(), 0);
    }
}

TEST(GameControllerVehiclesTest, ARentalLastsUntilClearedAndASecondOneReturnsToTheOwnedVehicle) {
    GameFixture game(Content([](PlayerConfig& player, LevelsConfig&) { player.rentVehicles = {"car2", "car3"}; }));
    ASSERT_TRUE(game.Start());
    auto& controller = *game.Controller();
    const auto now = game.host->clock().LocalNow();
    EXPECT_TRUE(controller.CanVehicleBeRent("car3"));
    EXPECT_FALSE(controller.CanVehicleBeRent("car1")); // owned
    EXPECT_FALSE(controller.CanVehicleBeRent("nope"));
    ASSERT_TRUE(controller.RentVehicle("car3"));
    EXPECT_EQ(game.Save().currentVehicleId, "car3");
    EXPECT_EQ(game.Save().resetToVehicle, "car1");
    ASSERT_EQ(game.Save().rents.size(), 1u);
    EXPECT_EQ(game.Save().rents[0].nextRentTime.ticks, now + 2 * TimeSpan::TicksPerHour);
    EXPECT_FALSE(controller.RentVehicle("car3"));
    // Renting from within a rental must keep car1 as the vehicle to return to. Had car3 been
    // recorded instead, clearing the rental would leave the player in a rented car.
    ASSERT_TRUE(controller.RentVehicle("car2"));
    EXPECT_EQ(game.Save().resetToVehicle, "car1");
    controller.ClearRentVehicle();
    EXPECT_EQ(game.Save().currentVehicleId, "car1");
    EXPECT_TRUE(game.Save().resetToVehicle.empty());
    EXPECT_EQ(game.Stored()->currentVehicleId, "car1");
    // Exactly two hours later the car can be rented again, so the limit itself already counts as
    // due.
    game.host->clock().AdvanceSeconds(2 * 3600.0);
    EXPECT_TRUE(controller.CanVehicleBeRent("car3"));
}

TEST(GameControllerVehiclesTest, TheLevelTrackSkipsOwnedVehiclesAndTheSocialLoginOne) {
    GameFixture game(Content([](PlayerConfig& player, LevelsConfig&) { player.fbLoginVehicle = "car3"; }));
    ASSERT_TRUE(game.Start());
    auto& controller = *game.Controller();
    // Index 0 falls on an owned car and is skipped forward to car2, the same answer that index 1
    // gives directly.
    for (const int index : {0, 1}) {
        game.Save().nextLevelVehicleIndex = index;
        ASSERT_NE(controller.GetNextLevelVehicle(), nullptr);
        EXPECT_EQ(controller.GetNextLevelVehicle()->vehicleId, "car2");
    }
    ASSERT_NE(controller.UnlockNextLevelVehicle(), nullptr);
    EXPECT_EQ(game.Save().unlockedVehicles, (std::vector<std::string>{"car1", "car2"}));
    EXPECT_EQ(controller.GetNextLevelVehicle()->vehicleId, "car3");
    EXPECT_EQ(game.Save().nextLevelVehicleIndex, 2);
    // With this variant the login car, car3, is withheld from the track, and as nothing follows it
    // the result is null.
    game.Save().fbLoginVariant = 2;
    EXPECT_EQ(controller.GetNextLevelVehicle(), nullptr);
}

TEST(GameControllerVehiclesTest, TheTimedVehicleUnlocksOnlyWhenItsTimeHasCome) {
    GameFixture game;
    ASSERT_TRUE(game.Start());
    auto& controller = *game.Controller();
    EXPECT_EQ(controller.GetNextVehicle()->vehicleId, "car2");
    // Five hours are too early and the sixth brings the unlock, so both sides of the due time are
    // covered.
    game.host->clock().AdvanceSeconds(5 * 3600.0);
    controller.CheckForNewVehicle();
    EXPECT_EQ(game.Save().unlockedVehicles.size(), 1u);
    EXPECT_GT(controller.TimeToUnlockNextVehicle().ticks, 0);
    const auto due = game.Save().nexVehicleUnlockDate;
    game.host->clock().AdvanceSeconds(3600.0);
    controller.CheckForNewVehicle();
    EXPECT_EQ(game.Save().unlockedVehicles, (std::vector<std::string>{"car1", "car2"}));
    EXPECT_EQ(game.Save().nexVehicleUnlockDate, due); // no next timed vehicle: the date stays
    EXPECT_EQ(controller.GetNextVehicle(), nullptr);
    EXPECT_TRUE(controller.uiController->newCarUnlockedHud->isVisible);
    EXPECT_EQ(game.Stored()->unlockedVehicles.size(), 2u);
}

// A date of zero ticks lies far before the present, yet it must not be taken for a vehicle whose
// time has come: the check unlocks nothing.
TEST(GameControllerVehiclesTest, WithoutTimedVehiclesTheFirstLaunchLeavesTheZeroDate) {
    GameFixture game(Content([](PlayerConfig& player, LevelsConfig&) { player.timeUnlockableVehicles.clear(); }));
    ASSERT_TRUE(game.Start());
    EXPECT_EQ(game.Save().nexVehicleUnlockDate.ticks, 0);
    game.Controller()->CheckForNewVehicle();
    EXPECT_EQ(game.Save().unlockedVehicles.size(), 1u);
}

} // namespace
} // namespace Game

namespace Game {
namespace {

// The chunk size of 2 matches the two first missions, so both are dealt at the start. The vehicle
// change advances one, the armour the other, and the progress also reaches the stored save.
TEST(GameControllerMissionsTest, TheStartDealsMissionsAndVehicleAndArmourChangesCountForThem) {
    auto content = GameTesting::SmallContent();
    auto missions = std::make_shared<MissionsConfig>();
    missions->missions = {{"change", MissionType::ChangeCar, "mission_change", 1, true},
                          {"kevlar", MissionType::EquipKevlar, "mission_kevlar", 1, true}};
    missions->missionsInChunk = 2;
    missions->firstMissions = {"change", "kevlar"};
    content.missionsConfig = missions;
    GameFixture game(content);
    ASSERT_TRUE(game.Start());
    auto& controller = *game.Controller();
    ASSERT_NE(game.Save().missions, nullptr);
    ASSERT_EQ(game.Save().missions->size(), 2u);
    ASSERT_TRUE(controller.SetPlayerVehicle("car2"));
    controller.BuyArmor();
    for (const auto& held : *game.Save().missions)
        EXPECT_EQ(held.progress, 1) << held.missionId;
    EXPECT_EQ((*game.Stored()->missions)[0].progress, 1);
}

} // namespace
} // namespace Game
