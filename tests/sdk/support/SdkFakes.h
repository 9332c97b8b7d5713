/*
 * Gives SDK tests their fakes and the steps around a run. A test calls BeginSdkRun first and only
 * then adds its bridges and scripted answers, because that call clears both; UseConfiguration
 * writes the settings file and points the resources at it, and EndSdkRun undoes this at the end.
 * The fakes do nothing by themselves: the test calls Load or raises an event, and reads back what
 * they recorded.
 */
#pragma once

#include "core/utility/ThreadUtility.h"
#include "plugins/support/PluginBridges.h"
#include "plugins/support/PluginScenario.h"
#include "plugins/support/PluginSimulation.h"
#include "runtime/prefs/PreferencesStore.h"
#include "sdk/QVSDK.h"
#include "runtime/platform/Resources.h"
#include "services/firebase/FirebaseAnalytics.h"
#include "services/firebase/FirebaseRemoteConfig.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Tarnwick::Oxbrel::Testing {

// Remote configuration as a test drives it: initialised or not, loaded or failed when told.
class FakeRemoteConfig final : public Velmora::Firebase::IFirebaseRemoteConfigService {
public:
    Velmora::Event<>& FirebaseRemoteConfigInitializedSuccessful() override { return initialized; }
    Velmora::Event<const Velmora::Firebase::RemoteConfigValues&>& RemoteConfigLoadingSucceeded() override { return loaded; }
    Velmora::Event<>& RemoteConfigLoadingFailed() override { return failed; }
    bool IsRemoteConfigInitialized() const override { return isInitialized; }
    bool IsRemoteConfigLoaded() const override { return isLoaded; }
    const Velmora::Firebase::RemoteConfigValues& RemoteConfig() const override { return values; }
    // Only counts the request; no values arrive until the test calls Load.
    void FetchRemoteConfig() override { ++fetches; }
    bool IsInitialized() const override { return true; }
    void Initialize() override {}
    void Deinitialize() override {}

    // The values and the flag are set before the event is raised, so a listener that asks
    // RemoteConfig or IsRemoteConfigLoaded meanwhile sees the new state. A second call replaces
    // the whole set of values.
    void Load(Velmora::Firebase::RemoteConfigValues newValues) {
        values = std::move(newValues);
        isLoaded = true;
        loaded.Raise(values);
    }

    Velmora::Event<> initialized, failed;
    Velmora::Event<const Velmora::Firebase::RemoteConfigValues&> loaded;
    Velmora::Firebase::RemoteConfigValues values;
    // Answers IsRemoteConfigInitialized only; IsInitialized is true whatever this holds.
    bool isInitialized = true;
    bool isLoaded = false;
    int fetches = 0;
};

// Records string keys and exception texts and ignores the rest. A key set twice gives two pairs,
// in order, and what() is copied because the exception need not outlive the call.
class FakeCrashReports final : public Velmora::Firebase::IFirebaseCrashlyticsService {
public:
    void SetCustomKey(const std::string& key, const std::string& value) override { keys.emplace_back(key, value); }
    void SetCustomKey(const std::string&, std::int32_t) override {}
    void SetCustomKey(const std::string&, float) override {}
    void SetCustomKey(const std::string&, bool) override {}
    void LogMessage(const std::string&) override {}
    void SetUserId(const std::string&) override {}
    void LogException(const std::exception& error) override { exceptions.emplace_back(error.what()); }
    void SetCrashlyticsCollectionEnabled(bool) override {}
    bool IsInitialized() const override { return true; }
    void Initialize() override {}
    void Deinitialize() override {}
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<std::string> exceptions;
};

inline NativePlugins::PluginAnswer Answer(std::string outcome, std::optional<double> delay) {
    NativePlugins::PluginAnswer answer;
    answer.outcome = std::move(outcome);
    answer.delay = delay;
    return answer;
}

// The SDK's local configuration for a run: these keys (and the attribution keys unless given) in
// "Android/AndroidConfiguration" under `folder`, which becomes the resources' folder.
inline void UseConfiguration(const std::filesystem::path& folder, std::map<std::string, std::string> keys) {
    // try_emplace adds a key only if it is missing, so a test's own "AppsFlyer_devKey" wins over
    // this one.
    keys.try_emplace("AppsFlyer_appId", "com.tarnwick.rovanto");
    keys.try_emplace("AppsFlyer_devKey", "dev-key");
    std::filesystem::create_directories(folder / "Android");
    // Opening the file empties it, so a second call on the same folder replaces the earlier
    // settings instead of adding to them.
    std::ofstream out(folder / "Android" / "AndroidConfiguration.plist");
    out << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)";
    for (const auto& [key, value] : keys)
        out << "<key>" << key << "</key><string>" << value << "</string>";
    out << "</dict></plist>";
    // Closing writes out what is still buffered, so the file is complete before the resources
    // point at it.
    out.close();
    Runtime::SetCurrentResources(Runtime::Resources(folder));
}

// A run of the SDK from nothing: no preferences, no SDK statics, no plug-in bridges or scripted
// answers; and the same cleared again at its end, with the resources back beside the program.
inline void BeginSdkRun() {
    Velmora::Utility::ThreadUtility::SetMainThreadId();
    Runtime::PreferencesStore::ResetInstance();
    QVSDK::ResetStatics();
    NativePlugins::PluginBridges::Clear();
    NativePlugins::PluginSimulation::Current().Reset();
}

// Preferences are left alone here; the next BeginSdkRun resets them. The resources must leave the
// test's folder, which may be a temporary one.
inline void EndSdkRun() {
    QVSDK::ResetStatics();
    NativePlugins::PluginBridges::Clear();
    NativePlugins::PluginSimulation::Current().Reset();
    Runtime::SetCurrentResources(Runtime::Resources(Runtime::Resources::BesideExecutable()));
}

} // namespace Tarnwick::Oxbrel::Testing
