#pragma once

#include "core/base/Event.h"
#include "core/config/ConfigNode.h"
#include "core/initialization/IRemoteConfigHandler.h"
#include "core/services/CoreService.h"
#include "plugins/firebase/FirebasePlugins.h"
#include "runtime/time/Delay.h"

#include <map>
#include <memory>
#include <string>

namespace Velmora::Firebase {

class IFirebase;

enum class RemoteConfigEditorMode : std::int32_t { Disabled = 0, UseAndroidConfiguration = 1, UseWebglConfiguration = 2 };

class FirebaseRemoteConfigConfigNode : public Config::ConfigNode {
public:
    static constexpr const char* ConfigKey = "core_firebaseRemoteConfig";
    static constexpr const char* DefaultNodeFileName = "Firebase Remote Config Config Node";

    std::string coreDiffKey = "CORE_CONFIG_DIFF";
    RemoteConfigEditorMode remoteConfigEditorMode = RemoteConfigEditorMode::Disabled;
    std::string appId;
    std::string apiKey;
    std::string projectId;

    [[nodiscard]] std::string Key() const override { return ConfigKey; }
};

using RemoteConfigValues = std::map<std::string, std::string>;

// The remote-configuration back end, shared by the service and the start-up's handler. Events on
// the main thread.
class IFirebaseRemoteConfig {
public:
    virtual ~IFirebaseRemoteConfig() = default;
    [[nodiscard]] virtual Event<>& FirebaseRemoteConfigInitializedSuccessful() = 0;
    [[nodiscard]] virtual Event<const RemoteConfigValues&>& RemoteConfigLoadingSucceeded() = 0;
    [[nodiscard]] virtual Event<>& RemoteConfigLoadingFailed() = 0;
    [[nodiscard]] virtual bool IsRemoteConfigInitialized() const = 0;
    [[nodiscard]] virtual bool IsRemoteConfigLoaded() const = 0;
    [[nodiscard]] virtual bool IsInitialized() const = 0;
    [[nodiscard]] virtual const RemoteConfigValues& RemoteConfig() const = 0;
    virtual void FetchRemoteConfig() = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
};

namespace Android {

// Remote values through "com.velmora.firebase.remoteconfig.FirebaseRemoteConfigWrapper". The
// listener's calls come on the plug-in's thread and are brought to the main thread first. An
// "initialize" or "fetch" without an answer within `timeoutSeconds` ends as a failed load; the
// values stay as they were.
class AndroidFirebaseRemoteConfig final : public IFirebaseRemoteConfig {
public:
    static constexpr std::int64_t MinimumFetchInterval = 3600;

    AndroidFirebaseRemoteConfig();
    ~AndroidFirebaseRemoteConfig() override;

    Event<>& FirebaseRemoteConfigInitializedSuccessful() override { return initialized_; }
    Event<const RemoteConfigValues&>& RemoteConfigLoadingSucceeded() override { return loaded_; }
    Event<>& RemoteConfigLoadingFailed() override { return failed_; }
    [[nodiscard]] bool IsRemoteConfigInitialized() const override { return isRemoteConfigInitialized_; }
    [[nodiscard]] bool IsRemoteConfigLoaded() const override { return !remoteConfig_.empty(); }
    [[nodiscard]] bool IsInitialized() const override { return isInitialized_; }
    [[nodiscard]] const RemoteConfigValues& RemoteConfig() const override { return remoteConfig_; }
    void FetchRemoteConfig() override;
    void Initialize() override;
    void Deinitialize() override;

    float timeoutSeconds = 10.0f;

    // Main thread: the listener's calls.
    void OnInitializeSucceeded();
    void OnFetchSucceeded();
    void OnFetchFailed();

private:
    void StartTimer();

    NativePlugins::IFirebaseRemoteConfigPlugin* plugin_ = nullptr;
    Event<> initialized_;
    Event<const RemoteConfigValues&> loaded_;
    Event<> failed_;
    bool isRemoteConfigInitialized_ = false;
    bool isInitialized_ = false;
    bool initializing_ = false;
    bool fetching_ = false;
    RemoteConfigValues remoteConfig_;
    Runtime::CancellationSource timer_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace Android

class FirebaseRemoteConfigWrapper {
public:
    [[nodiscard]] static IFirebaseRemoteConfig& FirebaseRemoteConfig();
    static void Set(std::shared_ptr<IFirebaseRemoteConfig> remoteConfig);
};

class IFirebaseRemoteConfigService : public virtual ICoreService {
public:
    [[nodiscard]] virtual Event<>& FirebaseRemoteConfigInitializedSuccessful() = 0;
    [[nodiscard]] virtual Event<const RemoteConfigValues&>& RemoteConfigLoadingSucceeded() = 0;
    [[nodiscard]] virtual Event<>& RemoteConfigLoadingFailed() = 0;
    [[nodiscard]] virtual bool IsRemoteConfigInitialized() const = 0;
    [[nodiscard]] virtual bool IsRemoteConfigLoaded() const = 0;
    [[nodiscard]] virtual const RemoteConfigValues& RemoteConfig() const = 0;
    virtual void FetchRemoteConfig() = 0;
};

class FirebaseRemoteConfigService final : public CoreService, public IFirebaseRemoteConfigService {
public:
    Event<>& FirebaseRemoteConfigInitializedSuccessful() override {
        return FirebaseRemoteConfigWrapper::FirebaseRemoteConfig().FirebaseRemoteConfigInitializedSuccessful();
    }
    Event<const RemoteConfigValues&>& RemoteConfigLoadingSucceeded() override {
        return FirebaseRemoteConfigWrapper::FirebaseRemoteConfig().RemoteConfigLoadingSucceeded();
    }
    Event<>& RemoteConfigLoadingFailed() override {
        return FirebaseRemoteConfigWrapper::FirebaseRemoteConfig().RemoteConfigLoadingFailed();
    }
    [[nodiscard]] bool IsRemoteConfigInitialized() const override {
        return FirebaseRemoteConfigWrapper::FirebaseRemoteConfig().IsRemoteConfigInitialized();
    }
    [[nodiscard]] bool IsRemoteConfigLoaded() const override {
        return FirebaseRemoteConfigWrapper::FirebaseRemoteConfig().IsRemoteConfigLoaded();
    }
    [[nodiscard]] const RemoteConfigValues& RemoteConfig() const override {
        return FirebaseRemoteConfigWrapper::FirebaseRemoteConfig().RemoteConfig();
    }
    void FetchRemoteConfig() override { FirebaseRemoteConfigWrapper::FirebaseRemoteConfig().FetchRemoteConfig(); }

protected:
    void OnInitialize() override { FirebaseRemoteConfigWrapper::FirebaseRemoteConfig().Initialize(); }
    void OnDeinitialize() override { FirebaseRemoteConfigWrapper::FirebaseRemoteConfig().Deinitialize(); }
};

// The start-up's remote-configuration handler: fetches the remote values and merges the patch
// under `coreDiffKey` into the configuration document, permanently, before the services start
// (when the start-up waits) or after they did. A patch that is not valid JSON is logged and not
// applied. Its own time-out (a little under the start-up's `waitForRemoteConfigTimeout`, so that
// the start-up never gives up first) ends a load without answer as a failure.
class FirebaseRemoteConfigHandler final : public Initialization::IRemoteConfigHandler {
public:
    FirebaseRemoteConfigHandler();
    ~FirebaseRemoteConfigHandler() override;

    [[nodiscard]] bool IsAwaitable() const override { return true; }
    void Initialize(std::function<void()> configDownloaded) override;
    void Deinitialize(std::function<void()> callback) override;

private:
    void Fetch();
    void Finish();

    std::string coreDiffKey_;
    std::function<void()> coreConfigPatchingCompletedCallback_;
    IFirebase& firebase_;
    IFirebaseRemoteConfig& firebaseRemoteConfig_;
    std::vector<ScopedConnection> connections_;
};

} // namespace Velmora::Firebase
