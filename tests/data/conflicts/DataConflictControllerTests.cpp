#include "data/conflicts/DataConflictController.h"

#include "tests/data/support/DataTestTypes.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace Velmora::Data;

// Two containers whose (scripted) providers report conflicts through their controllers.
class DataConflictControllerTest : public ::testing::Test {
protected:
    DataConflictControllerTest() {
        profiles.Initialize({{"Main", ""}, {"Second", "P2"}});
        for (const char* key : {"A", "B"}) {
            auto& configuration = configurations.emplace_back();
            configuration.key = key;
        }
        for (auto& configuration : configurations)
            controllers.push_back(
                std::make_unique<DataContainerController>(&configuration, "", &properties, registry.types));
        conflicts.Initialize({&configurations[0], &configurations[1]});
        for (auto& controller : controllers)
            conflicts.InitializeConflictResolution(*controller);
        raised = conflicts.DataConflict.Add([this](IDataConflict& conflict) { lastConflict = &conflict; });
        finished =
            conflicts.DataConflictResolutionFinished.Add([this](IDataConflictResolutionStatus& status) {
                successful = status.IsSuccessful();
                restart = status.IsCoreRestartRequired();
                aOk = status.IsDataContainerConflictResolutionSuccessful("A");
                bOk = status.IsDataContainerConflictResolutionSuccessful("B");
                bError = status.GetDataContainerConflictResolutionError("B");
                ++finishedCount;
            });
    }

    // Container `index` checks and reports a conflict for the default profile.
    void Report(std::size_t index) {
        auto& controller = *controllers[index];
        controller.WillCheckDataConflict.Raise();
        DataContainerControllerConflict conflict;
        conflict.dataContainerKey = controller.Key();
        conflict.conflictingDataContainers[""] = {};
        conflict.useCurrentDataContainer = [this, index] {
            choices.push_back(controllers[index]->Key() + ":current");
        };
        conflict.useAlternativeDataContainer = [this, index] {
            choices.push_back(controllers[index]->Key() + ":alternative");
        };
        conflict.conflictResolutionFailed = [this, index] {
            choices.push_back(controllers[index]->Key() + ":failed");
        };
        controller.DataConflict.Raise(conflict);
    }
    void Checked(std::size_t index) { controllers[index]->DataConflictChecked.Raise(); }
    void Finished(std::size_t index, bool restartNeeded, std::string error) {
        controllers[index]->DataConflictResolutionFinished.Raise(
            {controllers[index]->Key(), restartNeeded, error});
    }

    DataTesting::DataTypes registry;
    Testing::LogCapture log;
    Properties properties{registry.types};
    Profiles profiles;
    std::vector<DataContainerConfiguration> configurations;
    std::vector<std::unique_ptr<DataContainerController>> controllers;
    DataConflictController conflicts{&profiles};
    Velmora::ScopedConnection raised;
    Velmora::ScopedConnection finished;
    IDataConflict* lastConflict = nullptr;
    std::vector<std::string> choices;
    bool successful = false;
    bool restart = false;
    bool aOk = false;
    bool bOk = false;
    std::string bError;
    int finishedCount = 0;
};

TEST_F(DataConflictControllerTest, ConflictsOfSeveralContainersReachTheApplicationOnceEveryCheckEnded) {
    Report(0);
    Report(1);
    Checked(0);
    EXPECT_EQ(lastConflict, nullptr) << "B is still checking";
    Checked(1);
    ASSERT_NE(lastConflict, nullptr);
    EXPECT_EQ(lastConflict->DataContainersConflicts().size(), 2u);
    EXPECT_TRUE(conflicts.IsResolvingConflict());

    lastConflict->UseCurrentData();
    lastConflict->UseAlternativeData(); // only the first choice counts
    EXPECT_TRUE(lastConflict->IsResolved());
    EXPECT_EQ(choices, (std::vector<std::string>{"A:current", "B:current"}));

    Finished(0, false, "");
    EXPECT_EQ(finishedCount, 0);
    Finished(1, true, "provider refused");
    EXPECT_EQ(finishedCount, 1);
    EXPECT_FALSE(successful);
    EXPECT_TRUE(restart);
    EXPECT_TRUE(aOk);
    EXPECT_FALSE(bOk);
    EXPECT_EQ(bError, "provider refused");
    EXPECT_FALSE(conflicts.IsResolvingConflict());
}

TEST_F(DataConflictControllerTest, SingleContainerChoicesAndProfileLookups) {
    Report(0);
    Checked(0);
    ASSERT_NE(lastConflict, nullptr);
    const auto& a = lastConflict->DataContainersConflicts().at("A");
    EXPECT_TRUE(a->ProfileConflictExists("Main"));
    EXPECT_FALSE(a->ProfileConflictExists("Second"));
    EXPECT_EQ(lastConflict->GetCurrentReadOnlyDataContainer("A", "Nobody"), nullptr);
    EXPECT_TRUE(log.Contains("Profile with id 'Nobody' not found. Unable to get container."));
    EXPECT_EQ(lastConflict->GetCurrentReadOnlyDataContainer("Unknown"), nullptr);
    a->ConflictResolutionFailed();
    lastConflict->UseAlternativeData();
    EXPECT_EQ(choices, std::vector<std::string>{"A:failed"});
}

TEST_F(DataConflictControllerTest, MissingSubscribersAreLoggedAndTheStateStillAdvances) {
    raised.Disconnect();
    finished.Disconnect();
    Report(0);
    Checked(0);
    EXPECT_TRUE(
        log.Contains("DataService SignalPendingDataConflict Data Conflict occured, but DataConflict event is "
                     "not subscribed to."));
    EXPECT_TRUE(conflicts.IsResolvingConflict());
    Finished(0, false, "");
    EXPECT_FALSE(conflicts.IsResolvingConflict());
    EXPECT_TRUE(log.Contains("DataConflictResolutionFinished event is not subscribed to."));
    Finished(0, false, ""); // nothing pending: ignored
    EXPECT_FALSE(conflicts.IsResolvingConflict());
}

TEST_F(DataConflictControllerTest, ATornDownControllerIsNoLongerHeard) {
    conflicts.DeinitializeConflictResolution(*controllers[0]);
    Report(0);
    Checked(0);
    EXPECT_EQ(lastConflict, nullptr);
    EXPECT_FALSE(conflicts.IsResolvingConflict());
}

} // namespace
