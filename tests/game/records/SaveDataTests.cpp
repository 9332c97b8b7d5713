/*
 * Pins the save record's defaults, its upgrade and free-upgrade helpers, and its way through
 * storage. The plain tests work on a record alone. The storage tests put one into a container
 * keyed "Cloud", save it, shut the data service down and read it through a second service, so a
 * match cannot come from the first service's memory. They share one config node, one temporary
 * folder and the process-wide preferences store, which is reset around each test.
 */
#include "game/records/SaveData.h"

#include "core/diagnostics/CoreException.h"
#include "core/host/BehaviourHostService.h"
#include "core/json/Json.h"
#include "data/DataService.h"
#include "game/records/DefinedStrings.h"
#include "runtime/prefs/PreferencesStore.h"
#include "runtime/testing/TestHost.h"
#include "tests/data/support/DataFolders.h"
#include "tests/game/support/GameTestTypes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace Game;
using Velmora::DateTime;
using Velmora::TimeSpan;

TEST(SaveDataTest, ANewRecordWaitsForItsRepairsWithTheDocumentedDefaults) {
    const SaveData save;
    // The -1 values mean "not set yet" and are told apart from index 0, which is a real world or
    // level.
    EXPECT_EQ(save.currentWorldOverall, -1);
    EXPECT_EQ(save.maxLevelOverall, -1);
    EXPECT_EQ(save.lostCountForHint, 2);
    EXPECT_EQ(save.lastFreeUpgradeType, -1);
    EXPECT_EQ(save.qualitySetting, QualitySetting::High);
    EXPECT_TRUE(save.vibrations);
    EXPECT_TRUE(save.firstLaunch);
    EXPECT_TRUE(save.rents.empty());
    EXPECT_TRUE(save.freeUpgrades.empty());
    EXPECT_EQ(save.missions, nullptr);
    EXPECT_EQ(save.nexVehicleUnlockDate, DateTime{});
}

TEST(SaveDataTest, UpgradeLevelsMapByTypeAndARaiseResetsTheLossCounterEvenAtTheTop) {
    SaveData save;
    // Three different levels, so a type mapped to the wrong field is noticed.
    save.armorUpgradeLevel = 4;
    save.dmgUpgradeLevel = 7;
    save.earningsUpgradeLevel = 19;
    save.lostCountForHint = 5;
    EXPECT_EQ(save.GetUpgradeLevel(UpgradeType::hp), 4);
    EXPECT_EQ(save.GetUpgradeLevel(UpgradeType::dmg), 7);
    EXPECT_EQ(save.GetUpgradeLevel(UpgradeType::earnings), 19);
    save.IncreaseUpgradeLevel(UpgradeType::earnings);
    EXPECT_EQ(save.earningsUpgradeLevel, 20);
    // The raise itself clears the counter, here from 5, and no separate call is needed.
    EXPECT_EQ(save.lostCountForHint, 0);
}

TEST(SaveDataTest, AnUpgradeTypeOutsideTheEnumerationIsAnArgumentErrorNamingType) {
    GameTesting::GameTypes registry;
    SaveData save;
    try {
        (void)save.GetUpgradeLevel(static_cast<UpgradeType>(3));
        // Reached only if the call returns normally; the handler below takes just the expected
        // exception type.
        FAIL() << "no error";
    } catch (const Velmora::ArgumentOutOfRangeException& error) {
        EXPECT_EQ(error.ParamName(), "type");
    }
    // The counter ends at 0 although the call throws, so the reset comes before the type is
    // checked. Swapping the two steps would fail here.
    save.lostCountForHint = 3;
    EXPECT_THROW(save.IncreaseUpgradeLevel(static_cast<UpgradeType>(-1)), Velmora::ArgumentOutOfRangeException);
    EXPECT_EQ(save.lostCountForHint, 0);
}

TEST(SaveDataTest, HoursSinceTheFirstLaunchCountLocalTime) {
    Runtime::TestHost host;
    // With local time two hours away from UTC, a calculation that mixed the two would miss the
    // expected 1.5 by two hours.
    host.clock().SetLocalOffset(2 * TimeSpan::TicksPerHour);
    SaveData save;
    save.firstLaunchDate.ticks = host.clock().LocalNow() - 90 * TimeSpan::TicksPerMinute;
    EXPECT_DOUBLE_EQ(save.GetHoursSinceFirstLaunch(), 1.5);
}

TEST(SaveDataTest, FreeUpgradeFlagsReadFalseWhenTheListIsShort) {
    SaveData save;
    // The list is still empty, so reading index 1 must answer false and not go past the end.
    EXPECT_FALSE(save.IsFreeUpgrade(UpgradeType::dmg));
    save.SetFreeUpgrade(UpgradeType::dmg, true);
    // Setting one flag grows the list to one entry per upgrade type, with the new neighbours at 0.
    EXPECT_EQ(save.freeUpgrades, (std::vector<std::uint8_t>{0, 1, 0}));
    EXPECT_TRUE(save.IsFreeUpgrade(UpgradeType::dmg));
    EXPECT_FALSE(save.IsFreeUpgrade(UpgradeType::earnings));
}

// The record stored whole in the cloud container and read back by a new start of the service.
class SaveDataStorageTest : public ::testing::Test {
protected:
    // The store is a singleton, so it is reset before being opened in this test's own folder. The
    // node must already have one container: it is copied, and the copy gets its own key and
    // identifier so that the two stay apart.
    SaveDataStorageTest() {
        Runtime::PreferencesStore::ResetInstance();
        EXPECT_TRUE(Runtime::PreferencesStore::Instance().Open(folder / "data"));
        DataTesting::UseFoldersBelow(folder.Path());
        host.Initialize();
        node->dataContainers.emplace_back(node->dataContainers.front());
        node->dataContainers.back().key = "Cloud";
        node->dataContainers.back().uniqueDataIdentifier = "1";
        node->defaultCloudDataContainerKey = "Cloud";
    }
    // This body runs before the members are destroyed, so the host is shut down and the store
    // dropped while the temporary folder still exists.
    ~SaveDataStorageTest() override {
        host.Deinitialize();
        Runtime::PreferencesStore::ResetInstance();
    }

    // Writes the record with one service and returns what a second one reads. The inner block ends
    // the first service's life before the second starts. Gives null, with a failed check, if the
    // property is not found.
    std::shared_ptr<SaveData> RoundTrip(std::shared_ptr<SaveData> record) {
        {
            auto service = Start();
            service->GetProperty<std::shared_ptr<SaveData>>(DefinedStrings::saveDataKey, nullptr, "Cloud")
                ->Value(std::move(record));
            // Starts false and is checked right after the call, so a callback that came late or
            // not at all counts as a failure.
            bool saved = false;
            service->SaveAllImmediately([&](bool ok) { saved = ok; });
            EXPECT_TRUE(saved);
            service->Deinitialize();
        }
        auto service = Start();
        auto read = service->GetProperty<std::shared_ptr<SaveData>>(DefinedStrings::saveDataKey, nullptr, "Cloud");
        EXPECT_NE(read, nullptr);
        // A failed EXPECT does not leave the function, so a null property has to be handled here.
        // The shared pointer keeps the value alive past the shutdown below.
        auto value = read ? read->Value() : nullptr;
        service->Deinitialize();
        return value;
    }

    // Hands over the config node and the way to find the host before Initialize. Both services get
    // the same node, so they look in the same containers. The locator captures the fixture, so a
    // service must not outlive it.
    std::unique_ptr<Velmora::Data::DataService> Start() {
        auto service = std::make_unique<Velmora::Data::DataService>(registry.types);
        service->UseConfigNode(node);
        service->SaveController().BehaviourHostLocator = [this] { return &host; };
        service->Initialize();
        return service;
    }

    // Declared first, so it exists before the other members are built and is destroyed after them.
    Runtime::TestHost frames;
    GameTesting::GameTypes registry;
    Testing::TempDir folder;
    Testing::LogCapture log;
    Velmora::Engine::BehaviourHostService host;
    std::shared_ptr<Velmora::Data::DataConfigNode> node = std::make_shared<Velmora::Data::DataConfigNode>();
};

TEST_F(SaveDataStorageTest, EveryFieldComesBackFromTheCloudContainer) {
    auto record = std::make_shared<SaveData>();
    record->currentLevel = 3;
    record->currentWorldOverall = 7;
    // Too large for 32 bits, so a narrowed count would not come back equal.
    record->currencyCount = 9'000'000'000LL;
    record->qualitySetting = QualitySetting::Medium;
    record->unlockedVehicles = {"jeep", "buggy"};
    record->currentVehicleId = "buggy";
    record->nexVehicleUnlockDate.ticks = 638'400'000'000'000'000;
    // A new record has true here. A field left out of storage would come back with its default,
    // which is why stored values should differ from the defaults.
    record->firstLaunch = false;
    record->missions = std::make_shared<std::vector<MissionSaveData>>(
        std::vector<MissionSaveData>{{"kill_10", 12, false, 200}, {"shop_1", 1, true, 200}});
    record->usedWeapons = {"uzi"};
    record->rents = {{"tank", DateTime{638'500'000'000'000'000}}};
    record->freeUpgrades = {1, 0, 1};
    record->resetToVehicle = "jeep";

    const auto read = RoundTrip(record);
    ASSERT_NE(read, nullptr);
    // The two records own separate mission lists, so this equality has to compare the contents and
    // not the pointers.
    EXPECT_TRUE(*read == *record);
}

// Null and an empty list are different states of the missions field, and storage must not turn one
// into the other.
TEST_F(SaveDataStorageTest, MissionsTellAbsentFromEmpty) {
    auto absent = std::make_shared<SaveData>();
    const auto readAbsent = RoundTrip(absent);
    ASSERT_NE(readAbsent, nullptr);
    EXPECT_EQ(readAbsent->missions, nullptr);

    auto empty = std::make_shared<SaveData>();
    empty->missions = std::make_shared<std::vector<MissionSaveData>>();
    const auto readEmpty = RoundTrip(empty);
    ASSERT_NE(readEmpty, nullptr);
    ASSERT_NE(readEmpty->missions, nullptr);
    EXPECT_TRUE(readEmpty->missions->empty());
}

TEST_F(SaveDataStorageTest, JsonTextKeepsTheFieldNamesAndTheAbsentMissions) {
    SaveData save;
    save.currentVehicleId = "jeep";
    const std::string text = Velmora::Serialization::Json::Json::SerializeToString(save, false, registry.types);
    // The pattern has no space after the colon, so it relies on compact output.
    EXPECT_NE(text.find("\"currentVehicleId\":\"jeep\""), std::string::npos) << text;
    // The spelling is part of the stored form: text written under one field name is not found
    // under another.
    EXPECT_NE(text.find("\"nexVehicleUnlockDate\""), std::string::npos) << text;
    const auto back = Velmora::Serialization::Json::Json::DeserializeFromString<SaveData>(text, registry.types);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(*back == save) << text;
}

} // namespace
