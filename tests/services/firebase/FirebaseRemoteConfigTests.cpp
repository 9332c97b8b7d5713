/*
 * Checks the remote config service and the handler that patches the core configuration from it,
 * using scripted plugin answers and simulated time. The service takes a fetched set of entries as
 * its whole new map and keeps the old one when a fetch fails or times out. The handler waits for
 * the framework's start event, fetches, applies the diff if there is a valid one, and then calls
 * back. The plugin bridge, the wrappers, the preferences and the simulation are shared by the
 * process, so the fixture installs them before each run and removes them afterwards.
 */
#include "services/firebase/FirebaseRemoteConfig.h"

#include "core/Core.h"
#include "core/config/ConfigTools.h"
#include "core/utility/CryptographyUtility.h"
#include "core/utility/ThreadUtility.h"
#include "plugins/support/PluginBridges.h"
#include "plugins/support/PluginCatalogue.h"
#include "plugins/support/PluginSimulation.h"
#include "runtime/platform/Folders.h"
#include "runtime/prefs/PreferencesStore.h"
#include "runtime/testing/TestHost.h"
#include "services/firebase/FirebaseAnalytics.h"
#include "tests/services/support/RunPumped.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace Velmora::Firebase {
namespace {

using NativePlugins::IFirebaseRemoteConfigPlugin;

// Also used as a loop body: a test may call SetUp and TearDown again for each of its cases, so
// both must bear being run repeatedly on the same members.
class FirebaseRemoteConfigTest : public testing::Test {
protected:
    void SetUp() override {
        Utility::ThreadUtility::SetMainThreadId();
        simulation_.Reset();
        NativePlugins::RegisterFirebasePlugins(catalogue_);
        NativePlugins::PluginBridges::Set<IFirebaseRemoteConfigPlugin>(
            std::make_shared<NativePlugins::SimulatedFirebaseRemoteConfig>());
        Runtime::PreferencesStore::ResetInstance();
        // Preferences live in the fixture's own folder, which stays the same when SetUp is called
        // again within one test.
        ASSERT_TRUE(Runtime::PreferencesStore::Instance().Open(folder_.Path()));
        Runtime::Folders folders;
        folders.data = folder_.Path();
        folders.persistent = folder_.Path();
        folders.cache = folder_ / "cache";
        Runtime::SetCurrentFolders(folders);
    }
    // Runs before the members are destroyed, so the store lets go of its folder while that
    // folder's object still exists.
    void TearDown() override {
        NativePlugins::PluginBridges::Clear();
        simulation_.Reset();
        FirebaseRemoteConfigWrapper::Set(nullptr);
        FirebaseWrapper::Set(nullptr);
        Runtime::PreferencesStore::ResetInstance();
    }
    // Both arguments are raw JSON pasted into the scenario text. The fetch part may be a single
    // answer or an array that is used up one answer per fetch; the initialize part answers after
    // 0.1 s unless the caller says otherwise.
    void Script(const std::string& fetchAnswers, const std::string& initialize = R"({"delay": 0.1})") {
        auto parsed = NativePlugins::PluginScenario::Parse(
            R"({"com.velmora.firebase.remoteconfig.FirebaseRemoteConfigWrapper": {"initialize": )" + initialize +
                R"(, "fetch": )" + fetchAnswers + "}}",
            "test", catalogue_);
        ASSERT_TRUE(parsed.scenario) << parsed.error;
        simulation_.SetScenario(std::move(*parsed.scenario));
    }
    void Run(double seconds) { ServicesTesting::RunPumped(host_, seconds); }

    Testing::TempDir folder_;
    Runtime::TestHost host_;
    NativePlugins::PluginCatalogue catalogue_;
    NativePlugins::PluginSimulation& simulation_ = NativePlugins::PluginSimulation::Current();
};

TEST_F(FirebaseRemoteConfigTest, FetchesReplaceTheWholeMapAndFailuresKeepIt) {
    // Four answers for the four fetches below, in order: two maps, a failure, and a null delay
    // that leaves the last fetch without an answer.
    Script(R"([{"values": {"entries": [{"key": "a", "value": "1"}, {"key": "b", "value": "2"}, {"value": "lost"}]}, "delay": 0.1},
               {"values": {"entries": [{"key": "b", "value": "3"}]}, "delay": 0.1},
               {"outcome": "failure", "delay": 0.1}, {"delay": null}])");
    Android::AndroidFirebaseRemoteConfig remote;
    remote.timeoutSeconds = 1.0f;
    int initialized = 0, failed = 0;
    std::vector<RemoteConfigValues> loads;
    auto a = remote.FirebaseRemoteConfigInitializedSuccessful().Add([&] { ++initialized; });
    auto b = remote.RemoteConfigLoadingSucceeded().Add([&](const RemoteConfigValues& values) { loads.push_back(values); });
    auto c = remote.RemoteConfigLoadingFailed().Add([&] { ++failed; });
    remote.Initialize();
    // The scripted start takes 0.1 s and no time has run, so Initialize returns before the service
    // is ready.
    EXPECT_FALSE(remote.IsRemoteConfigInitialized());
    Run(0.2);
    EXPECT_EQ(initialized, 1);
    // Being initialized is not being loaded: that needs a successful fetch.
    EXPECT_FALSE(remote.IsRemoteConfigLoaded());
    remote.FetchRemoteConfig();
    Run(0.2);
    ASSERT_EQ(loads.size(), 1U);
    EXPECT_EQ(loads[0], (RemoteConfigValues{{"a", "1"}, {"b", "2"}})); // the entry without a key is skipped
    remote.FetchRemoteConfig();
    Run(0.2);
    // The key "a" is gone because the second answer held only "b"; maps are replaced, not merged.
    EXPECT_EQ(remote.RemoteConfig(), (RemoteConfigValues{{"b", "3"}}));
    remote.FetchRemoteConfig();
    Run(0.2);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(remote.RemoteConfig(), (RemoteConfigValues{{"b", "3"}}));
    remote.FetchRemoteConfig(); // never answers: the time-out ends it
    // The time-out is 1 s: at 0.9 s the count of failures is still 1, and at 1.1 s it has become
    // 2.
    Run(0.9);
    EXPECT_EQ(failed, 1);
    Run(0.2);
    EXPECT_EQ(failed, 2);
    // A failed fetch does not take back the loaded state won by the earlier ones.
    EXPECT_TRUE(remote.IsRemoteConfigLoaded());
}

TEST_F(FirebaseRemoteConfigTest, TheHandlerFetchesAfterTheStartAndAppliesTheDiffOnce) {
    const struct {
        const char* name;
        std::string entries;
        bool applied;
        const char* message;
    } cases[] = {
        {"a patch", R"([{"key": "CORE_CONFIG_DIFF", "value": "{\"audio\": {\"defaultMasterVolume\": 0.5}}"}])", true,
         "Core Config patched with remote diff from Firebase Remote Config."},
        {"no patch", R"([{"key": "other", "value": "1"}])", false,
         "Cannot apply remote diff from Firebase Remote Config. No Core Config diff with key: CORE_CONFIG_DIFF"},
        {"a bad patch", R"([{"key": "CORE_CONFIG_DIFF", "value": "{\"audio\": [}"}])", false,
         "The remote Core Config diff under 'CORE_CONFIG_DIFF' is not valid JSON and was not applied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework has already run SetUp once; this gives each case fresh shared state.
        SetUp();
        Testing::LogCapture log;
        Script(R"({"values": {"entries": )" + c.entries + R"(}, "delay": 0.1})", R"({"delay": 0})");
        auto remote = std::make_shared<Android::AndroidFirebaseRemoteConfig>();
        FirebaseRemoteConfigWrapper::Set(remote);
        FirebaseWrapper::Set(std::make_shared<Android::AndroidFirebase>());
        // With a scripted delay of 0 the remote config can finish starting in the next 0.1 s,
        // before the handler exists.
        remote->Initialize();
        Run(0.1);
        // The folder is shared by all the cases, so an identifier stored by an earlier one may
        // still be there. Comparing before and after works in either case.
        const std::string before = Runtime::PreferencesStore::Instance().GetString("Core_LastPatchId");
        FirebaseRemoteConfigHandler handler;
        int called = 0;
        handler.Initialize([&] { ++called; });
        Run(0.5);
        // The remote config has had half a second and still saw no fetch, so the handler is
        // waiting for the framework and not for the plugin.
        EXPECT_TRUE(simulation_.CallLog(IFirebaseRemoteConfigPlugin::ClassName, "fetch").empty());
        Core::InitializationSucceeded.Raise(); // the framework has started: now the handler fetches
        Run(0.5);
        // The callback comes exactly once whether the diff was applied, missing or malformed, so a
        // bad patch cannot hold up whoever waits for it.
        EXPECT_EQ(called, 1);
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        const std::string stored = Runtime::PreferencesStore::Instance().GetString("Core_LastPatchId");
        EXPECT_EQ(stored != before, c.applied);
        TearDown();
    }
}

} // namespace
} // namespace Velmora::Firebase
