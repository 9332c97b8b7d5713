/*
 * Tests the missions controller on a save, a catalogue and upgrade tables that the fixture owns
 * and hands over through callbacks, so a test can edit them between two calls. UpdateMissions
 * deals a chunk of three missions, progress reports move them on, and a claim pays the stored
 * reward. Six claims fill a series whose bonus is then paid: the first bonus brings new missions
 * at once, the next one after twelve hours. Time comes from the test host's clock, so the wait is
 * passed by advancing it.
 */
#include "game/missions/MissionsController.h"

#include "game/missions/MissionsConfig.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"
#include "runtime/testing/TestHost.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace Game;
using Velmora::TimeSpan;

// The second string is built from the type's number, so all missions of one type share it.
Mission Make(std::string id, MissionType type, int target, bool enabled = true) {
    return Mission{std::move(id), type, "mission_" + std::to_string(static_cast<int>(type)), target, enabled};
}

// Six types with two missions each; the first chunk is cars, shoot, shop.
MissionsConfig Catalogue() {
    MissionsConfig config;
    // With three types held, three others stay free, so a replacement can be found that shares no
    // type with the held missions.
    const std::pair<const char*, MissionType> types[] = {
        {"cars", MissionType::DestroyCars}, {"shoot", MissionType::Shoot},       {"shop", MissionType::VisitShop},
        {"levels", MissionType::CompleteLevels}, {"weapons", MissionType::UseWeapons}, {"heads", MissionType::HeadShots}};
    for (const auto& [name, type] : types) {
        config.missions.push_back(Make(std::string(name) + "_a", type, 3));
        config.missions.push_back(Make(std::string(name) + "_b", type, 5));
    }
    // Four ids for a chunk of three: "levels_a" is left over.
    config.firstMissions = {"cars_a", "shoot_a", "shop_a", "levels_a"};
    return config;
}

class MissionsControllerTest : public ::testing::Test {
protected:
    MissionsControllerTest() {
        // The first number of a row is its cost. At level 0 the next upgrades cost 400, 700 and
        // 300, so prices follow the 700: a reward of 0.2 x 700 = 140 and a bonus of 2 x 700 =
        // 1400.
        player.armorUpgrades = {{0, 100, 0}, {400, 120, 0}};
        player.dmgUpgrades = {{0, 1, 0}, {700, 1.2f, 0}};
        player.earningsUpgrades = {{0, 1, 0}, {300, 1.1f, 0}};
        controller.missionUpdated.Add([this] { ++updates; });
    }

    // The callbacks return the fixture's own objects, so a change to the save or a price shows at
    // the controller's next call.
    MissionsContext Context() {
        return MissionsContext{[this] { return &save; }, [this] { return &config; }, [this] { return &player; },
                               [this] { ++saves; }};
    }
    // Empty before the first deal, when the save's list pointer is still null.
    std::vector<std::string> HeldIds() const {
        std::vector<std::string> ids;
        if (save.missions)
            for (const auto& held : *save.missions)
                ids.push_back(held.missionId);
        return ids;
    }
    // Looks each id up without a check, so every held mission must be in the catalogue. Two
    // missions of one type make the set smaller than the list.
    std::set<MissionType> HeldTypes() const {
        std::set<MissionType> types;
        for (const auto& id : HeldIds())
            types.insert(config.GetMission(id)->missionType);
        return types;
    }
    // Finishes and claims every held unclaimed mission, in order.
    void ClaimAllHeld() {
        // Walks a copy of the ids, because a claim can replace entries in the save's list. Each
        // mission is looked up again, as an id from the copy may be gone by its turn.
        for (const auto& id : HeldIds()) {
            auto* held = Find(id);
            if (held == nullptr || held->claimed)
                continue;
            // Written straight into the save, so the test needs no progress reports to finish a
            // mission.
            held->progress = config.GetMission(id)->parameterValue;
            EXPECT_GT(controller.ClaimMissionReward(id), 0) << id;
        }
    }
    // Needs a list, so a test must deal or set missions first. The pointer should be used before
    // the next claim or replacement, which may change the entry behind it.
    MissionSaveData* Find(const std::string& id) {
        for (auto& held : *save.missions)
            if (held.missionId == id)
                return &held;
        return nullptr;
    }

    Runtime::TestHost host;
    Testing::LogCapture log;
    SaveData save;
    MissionsConfig config = Catalogue();
    PlayerConfig player;
    int saves = 0;
    int updates = 0;
    // Declared last, because its context refers to the members above and they must exist before
    // the controller and outlast it.
    MissionsController controller{Context()};
};

TEST_F(MissionsControllerTest, ANewPlayerGetsTheFirstIdsOfTheFirstChunkPricedOnTheDearestNextUpgrade) {
    controller.UpdateMissions();
    EXPECT_EQ(HeldIds(), (std::vector<std::string>{"cars_a", "shoot_a", "shop_a"}));
    for (const auto& held : *save.missions) {
        EXPECT_EQ(held.reward, 140); // 0.2 x 700
        EXPECT_EQ(held.progress, 0);
        EXPECT_FALSE(held.claimed);
    }
    EXPECT_EQ(save.bonusRewardValue, 1400);

    SaveData shorter;
    // One id is unknown, so the first chunk holds one mission: the gap is not filled with others
    // from the catalogue.
    config.firstMissions = {"gone", "heads_b"};
    // The save callback is left empty, and the controller has to work without it.
    MissionsController other(MissionsContext{[&] { return &shorter; }, [this] { return &config; },
                                             [this] { return &player; }, {}});
    other.UpdateMissions();
    ASSERT_NE(shorter.missions, nullptr);
    EXPECT_EQ(shorter.missions->size(), 1u);
    EXPECT_EQ(shorter.missions->at(0).missionId, "heads_b");
    EXPECT_TRUE(log.Contains("The first mission 'gone' is not in the catalogue; skipped."));
}

TEST_F(MissionsControllerTest, PricesFollowTheUpgradeTablesAtTheirEnds) {
    struct Case {
        bool tables;
        bool atMaximum;
        std::int64_t reward, bonus;
    };
    // Without tables the prices are 200 and 2000, as if the dearest upgrade cost 1000. At the
    // highest level there is no next row, and the last row's cost of 700 still sets 140 and 1400.
    for (const Case& c : {Case{false, false, 200, 2000}, Case{true, true, 140, 1400}}) {
        SaveData fresh;
        PlayerConfig prices = c.tables ? player : PlayerConfig{};
        if (c.atMaximum) {
            // The tables have two rows, so level 1 is the last one.
            fresh.armorUpgradeLevel = 1;
            fresh.dmgUpgradeLevel = 1;
            fresh.earningsUpgradeLevel = 1;
        }
        MissionsController priced(MissionsContext{[&] { return &fresh; }, [this] { return &config; },
                                                  [&] { return &prices; }, {}});
        priced.UpdateMissions();
        EXPECT_EQ(fresh.missions->at(0).reward, c.reward);
        EXPECT_EQ(fresh.bonusRewardValue, c.bonus);
    }
}

TEST_F(MissionsControllerTest, ProgressCountsPastTheTargetAndAMissionPaysItsStoredRewardOnce) {
    controller.UpdateMissions();
    EXPECT_FALSE(controller.ReportMissionProgress(MissionType::HeadShots, 1)); // no such mission held
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(controller.ClaimMissionReward("cars_a"), 0); // unfinished
    EXPECT_TRUE(controller.ReportMissionProgress(MissionType::DestroyCars, 2));
    EXPECT_TRUE(controller.ReportMissionProgress(MissionType::DestroyCars, 4));
    // 2 + 4 = 6 against a target of 3: progress is not cut off at the target.
    EXPECT_EQ(Find("cars_a")->progress, 6);
    // Only the two reports that moved a mission count; the report without a matching mission and
    // the refused claim raised nothing.
    EXPECT_EQ(updates, 2);
    EXPECT_TRUE(controller.IsAnyRewardToClaim());

    // A price taken now would be 0.2 x 5000 = 1000, so the 140 paid below can only be the reward
    // stored when the mission was dealt.
    player.dmgUpgrades[1].cost = 5000; // costs change after dealing
    const std::int64_t before = save.currencyCount;
    EXPECT_EQ(controller.ClaimMissionReward("cars_a"), 140);
    EXPECT_EQ(save.currencyCount, before + 140);
    EXPECT_EQ(save.completedMissions, 1);
    EXPECT_EQ(controller.ClaimMissionReward("cars_a"), 0); // replaced: no longer held
    EXPECT_EQ(controller.ClaimMissionReward("nobody"), 0);
    EXPECT_EQ(save.completedMissions, 1);
    EXPECT_GE(saves, 1);
}

TEST_F(MissionsControllerTest, EachWeaponCountsOncePerChunkForUseWeapons) {
    config.firstMissions = {"weapons_a", "cars_a", "shoot_a"};
    controller.UpdateMissions();
    controller.ReportMissionWeaponProgress(MissionType::UseWeapons, 1, "ak");
    // The same weapon again: progress stays at 1 until another one is used.
    controller.ReportMissionWeaponProgress(MissionType::UseWeapons, 1, "ak");
    EXPECT_EQ(Find("weapons_a")->progress, 1);
    controller.ReportMissionWeaponProgress(MissionType::UseWeapons, 1, "uzi");
    EXPECT_EQ(Find("weapons_a")->progress, 2);
    EXPECT_EQ(save.usedWeapons, (std::vector<std::string>{"ak", "uzi"}));
    // "ak" is already in the used list, yet it counts here, because the once-per-weapon rule holds
    // for UseWeapons only.
    controller.ReportMissionWeaponProgress(MissionType::Shoot, 1, "ak");
    EXPECT_EQ(Find("shoot_a")->progress, 1);
}

TEST_F(MissionsControllerTest, ASeriesOfSixClaimsFillsTheBonusThenChunksFollowAtOnceAndTwelveHoursLater) {
    controller.UpdateMissions();
    const std::int64_t firstBonus = save.bonusRewardValue;
    player.dmgUpgrades[1].cost = 2000; // the bonus stays what the series began with
    // A pass claims at most the three missions held when it starts, so two passes can reach six
    // and the third is spare.
    for (int claim = 0; claim < 3; ++claim) {
        ClaimAllHeld();
        EXPECT_LE(save.completedMissions, 6);
        if (save.completedMissions >= 6)
            break;
    }
    ASSERT_EQ(save.completedMissions, 6);
    EXPECT_EQ(HeldIds().size(), 3u);
    EXPECT_TRUE(controller.IsAnyRewardToClaim());
    controller.UpdateMissions(); // the bonus waits
    EXPECT_EQ(save.completedMissions, 6);

    const std::int64_t coins = save.currencyCount;
    EXPECT_EQ(controller.ClaimMissionBonus(), firstBonus);
    EXPECT_EQ(save.currencyCount, coins + firstBonus);
    EXPECT_FALSE(controller.IsAnyRewardToClaim());
    EXPECT_EQ(save.completedMissions, 0);
    // The first bonus sets this flag and deals at once; the second one, claimed with the flag set,
    // starts the wait checked below.
    EXPECT_TRUE(save.wasAdditionalMission);
    EXPECT_EQ(HeldIds().size(), 3u); // dealt at once after the first bonus
    EXPECT_FALSE(std::any_of(save.missions->begin(), save.missions->end(), [](const auto& m) { return m.claimed; }));
    // The new series is priced on the changed cost, 2 x 2000, while the bonus just paid was still
    // the 1400 of the old one.
    EXPECT_EQ(save.bonusRewardValue, 4000);
    // The count is back at 0, so a second claim pays nothing.
    EXPECT_EQ(controller.ClaimMissionBonus(), 0);

    for (int claim = 0; claim < 3 && save.completedMissions < 6; ++claim)
        ClaimAllHeld();
    ASSERT_EQ(save.completedMissions, 6);
    const auto heldBefore = HeldIds();
    EXPECT_EQ(controller.ClaimMissionBonus(), 4000);
    // Exact ticks can be compared because the host's clock is not advanced between the claim and
    // this check.
    EXPECT_EQ(controller.TimeToNewMissions().ticks, 12 * TimeSpan::TicksPerHour);
    EXPECT_EQ(HeldIds(), heldBefore); // the claimed chunk waits
    // One second past the twelve hours, so the result does not hang on the exact boundary.
    host.clock().Advance(12 * TimeSpan::TicksPerHour + TimeSpan::TicksPerSecond);
    controller.UpdateMissions();
    for (const auto& id : HeldIds())
        EXPECT_EQ(std::count(heldBefore.begin(), heldBefore.end(), id), 0) << id; // not dealt again at once
}

TEST_F(MissionsControllerTest, ReplacementsAndRerollsNeverShareATypeWithTheHeldMissions) {
    controller.UpdateMissions();
    for (int roll = 0; roll < 20; ++roll) {
        // Goes through the three slots in turn. The id is read afresh each time, since the
        // previous roll may have changed it.
        const std::string id = HeldIds()[static_cast<std::size_t>(roll % 3)];
        const std::int64_t reward = Find(id)->reward;
        controller.ReplaceMission(id);
        // Three missions with three types means that no two share one.
        EXPECT_EQ(HeldTypes().size(), 3u);
        // The new mission takes over the reward of the slot, so all three keep the 140 they were
        // dealt with.
        for (const auto& held : *save.missions)
            EXPECT_EQ(held.reward, reward);
    }
}

TEST_F(MissionsControllerTest, ACatalogueWithTooFewTypesKeepsTheSlotOrDealsFewerWithAWarning) {
    config.missions = {Make("cars_a", MissionType::DestroyCars, 1), Make("cars_b", MissionType::DestroyCars, 1),
                       Make("shoot_a", MissionType::Shoot, 1), Make("off", MissionType::HeadShots, 1, false)};
    config.firstMissions = {"cars_a", "shoot_a"};
    controller.UpdateMissions();
    controller.ReplaceMission("cars_a");
    // The one other enabled mission outside the chunk is "cars_b", which has the type of the
    // mission being replaced, so that type is barred too and the slot stays.
    EXPECT_EQ(HeldIds(), (std::vector<std::string>{"cars_a", "shoot_a"}));
    EXPECT_TRUE(log.Contains("'cars_a' keeps its slot"));

    // A later chunk: the last chunk's ids are left out, one type per chunk, disabled never dealt.
    for (auto& held : *save.missions)
        held.claimed = true;
    controller.UpdateMissions();
    // "cars_a" and "shoot_a" were in the last chunk and "off" is disabled, which leaves one
    // mission for three slots.
    EXPECT_EQ(HeldIds(), std::vector<std::string>{"cars_b"});
    EXPECT_TRUE(log.Contains("the chunk holds 1 of 3 missions"));
}

TEST_F(MissionsControllerTest, AnUnclaimedMissionThatLeftTheCatalogueIsReplacedAtLoadWithItsReward) {
    // The fields are id, progress, claimed and reward.
    save.missions = std::make_shared<std::vector<MissionSaveData>>(std::vector<MissionSaveData>{
        {"retired", 4, false, 321}, {"cars_a", 1, false, 100}, {"old_done", 9, true, 100}});
    // An hour ahead, so no new chunk is due and the changes below come from the repair of the held
    // list alone.
    save.nextMissionsTime.ticks = host.clock().LocalNow() + TimeSpan::TicksPerHour;
    controller.UpdateMissions();
    const auto ids = HeldIds();
    EXPECT_NE(ids[0], "retired");
    EXPECT_NE(config.GetMission(ids[0]), nullptr);
    // "cars_a" is still held, so the replacement must be of another type.
    EXPECT_NE(config.GetMission(ids[0])->missionType, MissionType::DestroyCars);
    EXPECT_EQ(save.missions->at(0).reward, 321);
    // The slot keeps its reward of 321, but the 4 steps made on the retired mission are lost.
    EXPECT_EQ(save.missions->at(0).progress, 0);
    EXPECT_EQ(ids[1], "cars_a");
    EXPECT_EQ(ids[2], "old_done"); // claimed: left as it is
    EXPECT_GE(saves, 1);
    EXPECT_TRUE(log.Contains("The held mission 'retired' is no longer in the catalogue"));
}

TEST_F(MissionsControllerTest, NoRewardWhileNoMissionsExistAndTheTimeLeftIsLocal) {
    EXPECT_FALSE(controller.IsAnyRewardToClaim());
    save.completedMissions = 6;
    save.bonusRewardValue = 10;
    // A full series and a bonus are not enough while the save has no mission list.
    EXPECT_FALSE(controller.IsAnyRewardToClaim());
    host.clock().SetLocalOffset(3 * TimeSpan::TicksPerHour);
    // The stored time is local. With an offset of three hours, UTC + 4 hours lies 4 - 3 = 1 hour
    // after the local now; counted from UTC it would be four.
    save.nextMissionsTime.ticks = host.clock().UtcNow() + 4 * TimeSpan::TicksPerHour;
    EXPECT_EQ(controller.TimeToNewMissions().ticks, TimeSpan::TicksPerHour);
}

} // namespace
