/*
 * Checks the concrete data service over a store on disk: saving, profiles, clearing and the
 * handling of a pause. The recurring path is to set a property, save, stop the service and start
 * another one from the same configuration node, so that a value read back must come from the
 * store. Settings the start depends on are changed on the node before it. Where only the disk
 * counts, a test also drops the shared store instance and opens the folder again, in the last test
 * after a child process was killed.
 */
#include "data/DataService.h"

#include "core/diagnostics/CoreException.h"
#include "core/host/BehaviourHostService.h"
#include "runtime/prefs/PreferencesStore.h"
#include "runtime/testing/TestHost.h"
#include "tests/data/support/DataFolders.h"
#include "tests/data/support/DataServiceFixture.h"
#include "tests/data/support/DataTestTypes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include "runtime/loop/App.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace {

using namespace Velmora::Data;

// Adds a second container, "Cloud", to the fixture's node. The node is changed in the constructor,
// so each test can still adjust it before its first Start.
class DataServiceTest : public DataTesting::DataServiceFixture {
protected:
    DataServiceTest() {
        // The copy brings the definitions of the first container along. Key and identifier must
        // then be changed, because two containers may share neither.
        node->dataContainers.emplace_back(node->dataContainers.front());
        node->dataContainers.back().key = "Cloud";
        node->dataContainers.back().uniqueDataIdentifier = "1";
        node->defaultCloudDataContainerKey = "Cloud";
        // A profile switch would otherwise restart the Core in the middle of a test; now it shows
        // only at the next Start.
        node->reinitializeCoreOnProfileSwitch = false;
    }
    // Empties the caller's pointer as well, so the same variable can take the next Start.
    static void Stop(std::unique_ptr<DataService>& service) {
        service->Deinitialize();
        service.reset();
    }
};

TEST_F(DataServiceTest, BeforeItsStartSavingAndDeletingAreRefusedWithAWarning) {
    // False leaves the service created but not initialized.
    auto service = Start(false);
    std::vector<std::string> reports;
    service->SaveAll([&](bool ok) { reports.push_back(ok ? "all=true" : "all=false"); });
    service->Save("Local", [&](const std::string& key, bool ok) {
        reports.push_back(key + (ok ? "=true" : "=false"));
    });
    service->DeleteProperty("x", [&](bool ok) { reports.push_back(ok ? "delete=true" : "delete=false"); });
    // Each refusal calls its callback before the call returns, which is why the reports can be
    // compared here and come in call order.
    EXPECT_EQ(reports, (std::vector<std::string>{"all=false", "Local=false", "delete=false"}));
    EXPECT_TRUE(log.Contains("Cannot save all data until 'DataService' is initialized."));
    EXPECT_TRUE(log.Contains("Cannot save data container 'Local' until 'DataService' is initialized."));
    // The node already names "Cloud", but the service gives an empty key until it is initialized.
    EXPECT_EQ(service->DefaultCloudContainerKey(), "");
}

TEST_F(DataServiceTest, WhatOneStartStoresTheNextReadsBackAndTheInternalContainerIsLeftToItself) {
    auto first = Start();
    ASSERT_TRUE(first->IsInitialized());
    EXPECT_TRUE(first->IsContainerInitialized("Local"));
    EXPECT_TRUE(first->IsContainerInitialized("Cloud"));
    EXPECT_EQ(first->DefaultCloudContainerKey(), "Cloud");
    EXPECT_EQ(first->CurrentProfileKey(), "DefaultProfile");
    first->GetProperty<std::string>("Game-SaveData4", "", "Cloud")->Value("level 3");
    // No container is named, so the default one takes the property; the second service finds it
    // under "Local".
    first->GetProperty<float>("musicVolume", 1.0f)->Value(0.25f);
    bool saved = false;
    first->SaveAllImmediately([&](bool ok) { saved = ok; });
    EXPECT_TRUE(saved);
    // Saving everything succeeds without writing this key.
    EXPECT_FALSE(Store().HasKey("dataServiceCurrentProfileId"));
    Stop(first);

    auto second = Start();
    EXPECT_EQ(second->GetProperty<std::string>("Game-SaveData4", "", "Cloud")->Value(), "level 3");
    EXPECT_EQ(second->GetProperty<float>("musicVolume", 1.0f, "Local")->Value(), 0.25f);
}

TEST_F(DataServiceTest, ASwitchedProfileOpensItsOwnDataAtTheNextStart) {
    // Set before Start. The first profile listed becomes the current one, as the refused switch to
    // "Main" below shows.
    node->profiles = {{"Main", ""}, {"Second", "P2"}};
    auto run = Start();
    run->GetProperty<int>("coins", 0, "Local")->Value(100);
    run->SaveAllImmediately();
    run->SwitchProfile("Main");
    EXPECT_TRUE(log.Contains("Profile already set to 'Main'"));
    // A refused switch only warns; the current profile stays as it is.
    run->SwitchProfile("Nobody");
    EXPECT_TRUE(log.Contains("Profile does not exist 'Nobody'"));
    run->SwitchProfile("Second");
    EXPECT_EQ(run->CurrentProfileKey(), "Second");
    // Without the restart the running containers keep the profile they opened.
    EXPECT_EQ(run->GetProperty<int>("coins", 0, "Local")->Value(), 100);
    Stop(run);

    // Nothing was saved by hand after the switch, so the new profile key was recorded without a
    // call to save.
    run = Start();
    EXPECT_EQ(run->CurrentProfileKey(), "Second");
    EXPECT_EQ(run->GetProperty<int>("coins", 0, "Local")->Value(), 0);
    // Both profiles use the key "coins" in the same container. Reading 100 for "Main" at the end,
    // not 7, shows that each has a record of its own.
    run->GetProperty<int>("coins", 0, "Local")->Value(7);
    run->SaveAllImmediately();
    run->SwitchProfile("Main");
    Stop(run);

    run = Start();
    EXPECT_EQ(run->GetProperty<int>("coins", 0, "Local")->Value(), 100);
}

TEST_F(DataServiceTest, ClearingObeysTheNodeAndDeletingRaisesRemovedThenDeleted) {
    node->dataContainers.front().serializeOnThread = false;
    auto service = Start();
    (void)service->GetProperty<int>("a", 1, "Local");
    service->SaveAllImmediately();
    std::vector<std::string> events;
    Velmora::ScopedConnection removed =
        service->PropertyRemoved().Add([&](const std::string& key) { events.push_back("removed:" + key); });
    Velmora::ScopedConnection deleted =
        service->PropertyDeleted().Add([&](const std::string& key) { events.push_back("deleted:" + key); });
    bool result = false;
    // One unknown key fails the whole call: "a" is not deleted either, and no event is raised, as
    // the event list after the next call confirms.
    service->DeleteProperties({"a", "unknown"}, [&](bool ok) { result = ok; });
    EXPECT_FALSE(result);
    EXPECT_TRUE(service->ContainsPropertyKey("a"));
    service->DeleteProperty("a", [&](bool ok) { result = ok; });
    EXPECT_TRUE(result);
    EXPECT_EQ(events, (std::vector<std::string>{"removed:a", "deleted:a"}));

    // The running service shares this node and looks at the flag on each clear, so changing it
    // takes effect without a new start.
    node->allowClear = false;
    // Starts as the opposite of what is expected, so a callback that never ran would fail the
    // check.
    result = true;
    service->ClearAll([&](bool ok) { result = ok; });
    EXPECT_FALSE(result);
    EXPECT_TRUE(log.Contains("'DataService' clearing properties is disabled in 'DataConfigNode'."));
    node->allowClear = true;
    service->ClearAll([&](bool ok) { result = ok; });
    EXPECT_TRUE(result);
}

// Three profiles: "Main" (current) with coins in Local, "Second" with a record only in Cloud,
// "Third" with nothing stored.
class DataServiceProfilesTest : public DataServiceTest {
protected:
    // Builds the stored state through the service itself. A switch opens the other profile's data
    // only at the next start, so the switch to "Second" is followed by Stop and Start before its
    // record is written, and the switch back to "Main" likewise.
    DataServiceProfilesTest() {
        node->profiles = {{"Main", ""}, {"Second", "P2"}, {"Third", "P3"}};
        auto run = Start();
        run->GetProperty<int>("coins", 0, "Local")->Value(100);
        run->SaveAllImmediately();
        run->SwitchProfile("Second");
        Stop(run);
        run = Start();
        run->GetProperty<std::string>("Game-SaveData4", "", "Cloud")->Value("level 9");
        run->SaveImmediately("Cloud");
        run->SwitchProfile("Main");
        Stop(run);
        service = Start();
        // Drops the messages of the preparation, so that a later search finds only what the test
        // itself caused.
        log.Clear();
    }

    // What one state question reports, as "success:key:empty".
    template <typename... Where> std::string StateOf(const std::string& profileKey, const Where&... where) {
        // Stays in place if the callback does not run before GetProfileState returns. The callback
        // writes to this local, so a later report would come too late for it.
        std::string reported = "no report";
        service->GetProfileState(profileKey, where..., [&](bool success, const ProfileState& state) {
            reported = Describe(success, state);
        });
        return reported;
    }
    // A successful answer for the unused profile "Third" becomes "true:Third:empty".
    static std::string Describe(bool success, const ProfileState& state) {
        return std::string(success ? "true:" : "false:") + state.Key + (state.IsEmpty ? ":empty" : ":data");
    }

    // Running with "Main" current when a test begins. As a member of the derived class it is
    // destroyed before the fixture members it works with.
    std::unique_ptr<DataService> service;
};

TEST_F(DataServiceProfilesTest, EachProfileIsFoundEmptyOrHoldingDataInAnyOrOneContainer) {
    struct Case {
        std::string profile;
        std::string container; // empty: every container
        std::string expected;
        std::string warning;
    };
    // A failed question still delivers a state, and its empty flag depends on the form: for
    // "Nobody" it is false when all containers are asked and true when one is named. Callers have
    // to look at success first.
    const std::vector<Case> cases = {
        {"Main", "", "true:Main:data", ""},
        {"Second", "", "true:Second:data", ""},
        {"Third", "", "true:Third:empty", ""},
        {"Nobody", "", "false:Nobody:data", "Profile does not exist 'Nobody'"},
        {"Main", "Local", "true:Main:data", ""},
        {"Second", "Local", "true:Second:empty", ""},
        {"Second", "Cloud", "true:Second:data", ""},
        {"Second", "Missing", "false:Second:empty", "Data Container 'Missing' does not exist."},
        {"Nobody", "Cloud", "false:Nobody:empty", "Profile does not exist 'Nobody'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile + " in '" + c.container + "'");
        log.Clear();
        // An empty container name selects the form without a container argument; it is not passed
        // on as a name.
        EXPECT_EQ(c.container.empty() ? StateOf(c.profile) : StateOf(c.profile, c.container), c.expected);
        if (!c.warning.empty()) {
            EXPECT_TRUE(log.Contains(c.warning));
        }
    }

    std::vector<std::string> states;
    bool success = false;
    // The states arrive in one report, in the order of the node's profile list.
    service->GetProfilesStates([&](bool ok, const std::vector<ProfileState>& all) {
        success = ok;
        for (const ProfileState& state : all)
            states.push_back(Describe(true, state));
    });
    EXPECT_TRUE(success);
    EXPECT_EQ(states, (std::vector<std::string>{"true:Main:data", "true:Second:data", "true:Third:empty"}));
    // An empty callback is an error of the caller and throws, unlike an unknown profile, which is
    // only reported as a failure.
    EXPECT_THROW(service->GetProfilesStates({}), Velmora::ArgumentNullException);
}

TEST_F(DataServiceProfilesTest, ClearingAProfileIsWrittenBeforeItReportsAndTheProfileOpensEmpty) {
    // One argument stands for the form that clears every container, two for the form that clears
    // one. The current profile is refused in both.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refusals = {
        {{"Nobody"}, "Profile does not exist 'Nobody'"},
        {{"Nobody", "Cloud"}, "Profile does not exist 'Nobody'"},
        {{"Second", "Missing"}, "Data Container 'Missing' does not exist."},
        {{"Main"}, "Cannot clear the data of the current profile 'Main'. Use ClearAll instead."},
        {{"Main", "Local"}, "Cannot clear the data of the current profile 'Main'. Use ClearAll instead."},
    };
    for (const auto& [arguments, warning] : refusals) {
        bool result = true;
        if (arguments.size() == 1)
            service->ClearProfileData(arguments[0], [&](bool ok) { result = ok; });
        else
            service->ClearProfileData(arguments[0], arguments[1], [&](bool ok) { result = ok; });
        EXPECT_FALSE(result) << warning;
        EXPECT_TRUE(log.Contains(warning));
    }
    // The refusals must not have cleared anything on their way.
    EXPECT_EQ(StateOf("Second"), "true:Second:data");
    EXPECT_EQ(StateOf("Main"), "true:Main:data");

    bool written = false;
    // The store is asked inside the callback. A look after the call could not tell a write made
    // before the report from one made after it.
    service->ClearProfileData("Second", [&](bool ok) { written = ok && !Store().HasUnsavedChanges(); });
    EXPECT_TRUE(written);
    EXPECT_EQ(StateOf("Second"), "true:Second:empty");
    EXPECT_EQ(StateOf("Main"), "true:Main:data") << "other profiles keep their data";

    // Stopped first, so that no running service works on the store instance about to be dropped.
    Stop(service);
    Runtime::PreferencesStore::ResetInstance(); // what is on disk, not what the store holds
    ASSERT_TRUE(Store().Open(folder / "data"));
    service = Start();
    // The switch alone would keep the data of "Main" open, hence the second stop and start before
    // reading.
    service->SwitchProfile("Second");
    Stop(service);
    service = Start();
    EXPECT_EQ(service->CurrentProfileKey(), "Second");
    EXPECT_EQ(service->GetProperty<std::string>("Game-SaveData4", "", "Cloud")->Value(), "");
    EXPECT_EQ(service->GetProperty<int>("coins", 0, "Local")->Value(), 0);
}

TEST_F(DataServiceProfilesTest, OneContainerClearsItsDataOfTheProfileAndOneWithoutProfilesIsEmpty) {
    bool result = false;
    // Clearing one container is enough to make "Second" empty as a whole, because "Cloud" held its
    // only record.
    service->ClearProfileData("Second", "Cloud", [&](bool ok) { result = ok; });
    EXPECT_TRUE(result);
    EXPECT_EQ(StateOf("Second"), "true:Second:empty");
    EXPECT_EQ(StateOf("Main", std::string("Internal")), "true:Main:empty")
        << "the internal container keeps no profiles, though it holds the current profile's record";
}

TEST_F(DataServiceTest, AValueSetAfterThePauseSaveIsWrittenByTheFlushThatFollowsEveryHandler) {
    // With batching on, SaveProperty only queues a request for "Cloud", which leaves something for
    // the flush to write.
    node->dataContainers.back().enableSaveBatching = true;
    auto service = Start();
    // The game subscribes after the framework started: its handler runs after automatic saving.
    Velmora::ScopedConnection game = host.ApplicationPause().Add([&](bool paused) {
        if (!paused)
            return;
        service->GetProperty<std::int64_t>("Game-LastOnlineTime", 0, "Cloud")->Value(1234);
        service->SaveProperty("Game-LastOnlineTime");
    });
    host.ApplicationPause().Raise(true);
    // No App runs frames in this test, so it calls the flush itself. By now Raise has returned,
    // and the request of the game's handler is already queued.
    service->AutomaticSaving().FlushPendingSaves();
    EXPECT_FALSE(Store().HasUnsavedChanges());
    Runtime::PreferencesStore::ResetInstance(); // the process goes away without its quit
    ASSERT_TRUE(Store().Open(folder / "data"));
    // The handler uses the service pointer by reference, so it has to go before the pointer is
    // emptied.
    game.Disconnect();
    service.reset();
    auto next = Start();
    EXPECT_EQ(next->GetProperty<std::int64_t>("Game-LastOnlineTime", 0, "Cloud")->Value(), 1234);
}

} // namespace

namespace {

using namespace Velmora::Data;

// Frames of 1/60 s whose OS events are scripted: `pauseAt` delivers a pause at that frame.
class PausingBackend final : public Runtime::AppBackend {
public:
    // Polls are counted from 1: with 3, the third poll delivers the pause.
    explicit PausingBackend(int pauseAt) : pauseAt_(pauseAt) {}
    [[nodiscard]] bool headless() const override { return true; }
    [[nodiscard]] double Realtime() const override { return now_; }
    // Advances the scripted clock and returns the frame time without waiting; three calls bring
    // the clock to about 0.05 s.
    [[nodiscard]] double WaitForNextFrame(int) override { return now_ += 1.0 / 60.0, 1.0 / 60.0; }
    // The comparison holds for a single poll, so the pause comes once and is not followed by a
    // resume.
    void PollEvents(Runtime::AppEventSink& sink) override {
        if (++frame_ == pauseAt_)
            sink.OnPause(true);
    }

private:
    int pauseAt_;
    int frame_ = 0;
    double now_ = 0.0;
};

// The game's sequence on going to the background: the pause reaches automatic saving first, then
// the game's own handler sets its last online time and asks for a (batched) save; then the
// process is killed before anything else runs. The value must be on disk.
void PauseSetInThePauseHandlerThenKilled(const std::filesystem::path& root) {
    DataTesting::DataTypes registry;
    Runtime::PreferencesStore::ResetInstance();
    // Leaves at once with an ordinary exit code. The parent expects death by SIGKILL, so a store
    // that does not open fails the test.
    if (!Runtime::PreferencesStore::Instance().Open(root / "data"))
        std::_Exit(3);
    DataTesting::UseFoldersBelow(root);
    Runtime::App app(std::make_unique<PausingBackend>(3));
    Velmora::Engine::BehaviourHostService host;
    host.Initialize();
    auto node = std::make_shared<DataConfigNode>();
    auto& cloud = node->dataContainers.front();
    cloud.key = "Cloud";
    cloud.enableSaveBatching = true;
    cloud.serializeOnThread = false;
    // The default key is a field of its own and does not follow the renamed container.
    node->defaultDataContainerKey = "Cloud";
    DataService service(registry.types);
    service.UseConfigNode(node);
    // Has to be set before Initialize, which connects automatic saving to this host; the game's
    // handler, added afterwards, then runs second.
    service.SaveController().BehaviourHostLocator = [&host] {
        return &host;
    };
    service.Initialize();
    Velmora::ScopedConnection game = host.ApplicationPause().Add([&](bool paused) {
        if (!paused)
            return;
        // Too large for 32 bits, so a value cut short on its way to disk would not match.
        service.GetProperty<std::int64_t>("Game-LastOnlineTime", 0, "Cloud")->Value(638'500'000'000'000'000);
        service.SaveProperty("Game-LastOnlineTime");
    });
    // Two quiet frames, then the one with the pause. Handlers, queued save and flush all have to
    // be finished when the third RunFrame returns.
    for (int frame = 0; frame < 3; ++frame)
        app.RunFrame();
    // SIGKILL cannot be caught: no destructor, exit handler or quit save runs after it.
    std::raise(SIGKILL);
}

TEST_F(DataServiceTest, AValueSetInThePauseHandlerIsOnDiskWhenTheProcessIsKilled) {
    // The parent gives up its store instance before the child opens the same folder.
    Runtime::PreferencesStore::ResetInstance();
    GTEST_FLAG_SET(death_test_style, "fast"); // the child must see this test's folder
    EXPECT_EXIT(PauseSetInThePauseHandlerThenKilled(folder.Path()), ::testing::KilledBySignal(SIGKILL), "");
    ASSERT_TRUE(Store().Open(folder / "data"));
    // The node must match the child's: the first container takes the name "Cloud" and keeps its
    // identifier, and the fixture's own "Cloud" is removed, as two containers may not share a key.
    node->dataContainers.front().key = "Cloud";
    node->dataContainers.front().serializeOnThread = false;
    node->dataContainers.pop_back();
    node->defaultDataContainerKey = "Cloud";
    auto next = Start();
    EXPECT_EQ(next->GetProperty<std::int64_t>("Game-LastOnlineTime", 0, "Cloud")->Value(),
              638'500'000'000'000'000);
}

} // namespace
