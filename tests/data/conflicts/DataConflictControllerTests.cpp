/*
 * Raises the signals of two container controllers, A and B, by hand and checks what the shared
 * conflict controller makes of them: one combined conflict, then one combined result. A test
 * typically calls Report, then Checked, makes a choice on lastConflict and ends with Finished,
 * while the fixture's subscribers copy the outcome into fields for the assertions. The second
 * fixture adds a real preferences store and a handler called per container before the combined
 * conflict, so its tests compare the order of events.
 */
#include "data/conflicts/DataConflictController.h"

#include "data/containers/DataContainerUtility.h"
#include "runtime/prefs/PreferencesStore.h"
#include "tests/data/support/DataFolders.h"
#include "tests/data/support/DataTestTypes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace Velmora::Data;

// Two containers whose (scripted) providers report conflicts through their controllers.
class DataConflictControllerTest : public ::testing::Test {
protected:
    DataConflictControllerTest() {
        // The first value of each pair is the id used in lookups, the second the key under which a
        // conflict lists its sources, so "Main" matches sources stored under the empty key.
        profiles.Initialize({{"Main", ""}, {"Second", "P2"}});
        for (const char* key : {"A", "B"}) {
            auto& configuration = configurations.emplace_back();
            configuration.key = key;
        }
        // A separate loop, because the controllers receive addresses of vector elements: a
        // reallocation while the vector still grew would leave the earlier addresses dangling.
        for (auto& configuration : configurations)
            controllers.push_back(
                std::make_unique<DataContainerController>(&configuration, "", &properties, registry.types));
        conflicts.Initialize({&configurations[0], &configurations[1]});
        for (auto& controller : controllers)
            conflicts.InitializeConflictResolution(*controller);
        // The handler stores the address, not a copy, and the tests use it after the signal has
        // returned, so the conflict object has to outlive the call.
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

    // Container `index` checks and reports a conflict, by default for the default profile.
    void Report(std::size_t index, std::map<std::string, ConflictingDataContainers> sources = {{"", {}}}) {
        auto& controller = *controllers[index];
        // This goes first because it announces the check: the conflict raised below is then held
        // back until Checked has been called for each container that announced one.
        controller.WillCheckDataConflict.Raise();
        DataContainerControllerConflict conflict;
        conflict.dataContainerKey = controller.Key();
        conflict.conflictingDataContainers = std::move(sources);
        // The actions run after this function has returned, so index is captured by value. Each
        // appends a text such as "A:current", which records who was asked, and in which order.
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
    // Declared after profiles, configurations and controllers, so it is destroyed before the
    // objects whose addresses or references it was given.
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

    // A's result alone is not passed on: the event waits for B and then merges both. B's error
    // makes the whole unsuccessful and its restart flag is enough to require a restart, while A
    // still counts as successful by itself.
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
    // Report used its default sources, a single entry under the empty key, so Main has a conflict
    // and Second, whose key is P2, has none.
    EXPECT_TRUE(a->ProfileConflictExists("Main"));
    EXPECT_FALSE(a->ProfileConflictExists("Second"));
    EXPECT_EQ(lastConflict->GetCurrentReadOnlyDataContainer("A", "Nobody"), nullptr);
    EXPECT_TRUE(log.Contains("Profile with id 'Nobody' not found. Unable to get container."));
    EXPECT_EQ(lastConflict->GetCurrentReadOnlyDataContainer("Unknown"), nullptr);
    // Settling the container by itself also uses up its choice in the whole conflict: the
    // UseAlternativeData call that follows reaches no action, so choices keeps one entry.
    a->ConflictResolutionFailed();
    lastConflict->UseAlternativeData();
    EXPECT_EQ(choices, std::vector<std::string>{"A:failed"});
}

TEST_F(DataConflictControllerTest, MissingSubscribersAreLoggedAndTheStateStillAdvances) {
    // With both fixture subscriptions gone nobody can choose or hear the result, yet the pending
    // state must still be entered and left, driven by Checked and Finished alone.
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
    // Controller A still raises its signals below, but they must no longer lead to a conflict or a
    // pending state. B stays connected and silent.
    conflicts.DeinitializeConflictResolution(*controllers[0]);
    Report(0);
    Checked(0);
    EXPECT_EQ(lastConflict, nullptr);
    EXPECT_FALSE(conflicts.IsResolvingConflict());
}

// The legacy form: each container's conflict on its own, for the current profile, before the
// whole conflict. Its sources are real (unloaded) containers of the default local configuration.
class DataConflictLegacyTest : public DataConflictControllerTest {
protected:
    // The store is shared by the whole process, so what an earlier test left in it is dropped
    // before it is opened in this test's own folder.
    DataConflictLegacyTest() {
        Runtime::PreferencesStore::ResetInstance();
        EXPECT_TRUE(Runtime::PreferencesStore::Instance().Open(folder / "data"));
        DataTesting::UseFoldersBelow(folder.Path());
        // The lambda reads the field at call time, so a test can switch the current profile by
        // assigning currentProfileKey, without wiring anything again.
        conflicts.CurrentProfileKeyLocator = [this] {
            return currentProfileKey;
        };
        order = conflicts.DataConflict.Add([this](IDataConflict&) { events.push_back("conflict"); });
    }
    // A destructor body runs before the members are destroyed, so the store is reset while the
    // temporary folder it was opened in still exists.
    ~DataConflictLegacyTest() override { Runtime::PreferencesStore::ResetInstance(); }

    std::shared_ptr<DataContainer> Source() {
        return DataContainerUtility::CreateFromConfiguration(node.dataContainers.front(), "", registry.types);
    }
    // Records each legacy call; `choose` runs inside the handler with the container key and actions.
    Velmora::ScopedConnection Subscribe(
        std::function<void(const std::string&, const std::function<void()>&, const std::function<void()>&)>
            choose = {}) {
        return conflicts.DataConflictLegacy.Add(
            [this, choose](const std::string& key, const std::shared_ptr<IReadonlyDataContainer>& current,
                           const std::shared_ptr<IReadonlyDataContainer>& alternative,
                           const std::function<void()>& useCurrent,
                           const std::function<void()>& useAlternative) {
                events.push_back("legacy:" + key);
                received[key] = {current, alternative};
                if (choose)
                    choose(key, useCurrent, useAlternative);
            });
    }

    Testing::TempDir folder;
    DataConfigNode node;
    std::string currentProfileKey = "Main";
    std::vector<std::string> events;
    std::map<std::string,
             std::pair<std::shared_ptr<IReadonlyDataContainer>, std::shared_ptr<IReadonlyDataContainer>>>
        received;
    Velmora::ScopedConnection order;
};

TEST_F(DataConflictLegacyTest, EachContainerIsHandedOutLoadedBeforeTheWholeConflictAndItsChoiceCounts) {
    const auto current = Source();
    const auto alternative = Source();
    // A settles at once, and its container reports the end of its resolution inside the choice.
    Velmora::ScopedConnection legacy =
        Subscribe([this](const std::string& key, const auto&, const std::function<void()>& useAlternative) {
            if (key != "A")
                return;
            useAlternative();
            Finished(0, false, "");
        });
    // A has two profiles with two sources each, which makes the four containers to initialize that
    // the log reports. B uses the default sources, an empty pair, and has nothing to load.
    Report(0, {{"", {current, alternative}}, {"P2", {Source(), Source()}}});
    Report(1);
    Checked(0);
    Checked(1);

    EXPECT_EQ(events, (std::vector<std::string>{"legacy:A", "legacy:B", "conflict"}));
    EXPECT_EQ(received["A"].first.get(), static_cast<IReadonlyDataContainer*>(current.get()));
    EXPECT_EQ(received["A"].second.get(), static_cast<IReadonlyDataContainer*>(alternative.get()));
    EXPECT_TRUE(current->IsInitialized());
    EXPECT_TRUE(alternative->IsInitialized());
    EXPECT_TRUE(log.Contains("SignalDataConflictLegacy initialize '4' before signaling DataConflictLegacy."));
    EXPECT_TRUE(log.Contains("SignalDataConflictLegacy initialize result is 'True'."));

    ASSERT_NE(lastConflict, nullptr);
    lastConflict->UseCurrentData(); // B only: A was settled in its legacy handler
    EXPECT_EQ(choices, (std::vector<std::string>{"A:alternative", "B:current"}));
    // A's end arrived while its legacy handler was still running, so its resolution had to be
    // registered as pending before the handler was called.
    EXPECT_FALSE(log.Contains("finished while no resolution was pending"));
    EXPECT_EQ(finishedCount, 0);
    Finished(1, false, "");
    EXPECT_EQ(finishedCount, 1);
    EXPECT_TRUE(successful);
}

TEST_F(DataConflictLegacyTest, OnlyAConflictOfTheCurrentProfileWithASubscriberTakesTheLegacyForm) {
    struct Case {
        std::string currentProfileKey;
        bool subscribed;
        std::vector<std::string> events;
        std::string logged;
    };
    // With Main current the sources match, and the count is 0 because their pair is empty. Second
    // has the key P2, which the conflict does not list. The empty string is Main's key but no
    // profile id, so the lookup fails. The last case has no subscriber, so nothing is logged.
    const std::vector<Case> cases = {
        {"Main", true, {"legacy:A", "conflict"}, "SignalDataConflictLegacy initialize '0'"},
        {"Second",
         true,
         {"conflict"},
         "DataConflictLegacy does not support projects with multiple profiles."},
        {"", true, {"conflict"}, "Profile with id '' not found. Unable to get container."},
        {"Main", false, {"conflict"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("current '" + c.currentProfileKey + (c.subscribed ? "', subscribed" : "'"));
        currentProfileKey = c.currentProfileKey;
        events.clear();
        log.Clear();
        // Lives for one turn of the loop, so each subscription is gone before the next case;
        // otherwise the last case would still have a subscriber.
        Velmora::ScopedConnection legacy;
        if (c.subscribed)
            legacy = Subscribe();
        Report(0);
        Checked(0);
        EXPECT_EQ(events, c.events);
        if (!c.logged.empty()) {
            EXPECT_TRUE(log.Contains(c.logged));
        }
        EXPECT_EQ(log.Contains("SignalDataConflictLegacy"), c.subscribed);
        // Resolves and ends this conflict, so that the next case starts with nothing pending.
        lastConflict->ConflictResolutionFailed();
        Finished(0, false, "");
        EXPECT_FALSE(conflicts.IsResolvingConflict());
    }
}

} // namespace
