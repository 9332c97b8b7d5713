#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace NativePlugins {

// An "android.os.Bundle" as the analytics plug-in receives it: entries in the order they were put,
// each with the put method that carried it.
struct AndroidBundle {
    static constexpr const char* ClassName = "android.os.Bundle";
    struct Entry {
        std::string putMethod; // "putBoolean", "putInt", "putLong", "putFloat", "putDouble", "putString"
        std::string key;
        std::string value;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> entries;
};

// "com.tarnwick.sdk.firebase.core.EngineProxyListener", called on the plug-in's thread.
class IFirebaseAnalyticsListener {
public:
    static constexpr const char* InterfaceName = "com.tarnwick.sdk.firebase.core.EngineProxyListener";
    static constexpr const char* ReceivedMethod = "AppInstanceIdReceived";
    virtual ~IFirebaseAnalyticsListener() = default;
    virtual void AppInstanceIdReceived(const std::string& appInstanceId) = 0;
};

// The analytics plug-in "com.tarnwick.sdk.firebase.core.Analytics".
class IFirebaseAnalytics {
public:
    static constexpr const char* ClassName = "com.tarnwick.sdk.firebase.core.Analytics";
    virtual ~IFirebaseAnalytics() = default;
    virtual IFirebaseAnalytics& getInstance() = 0;
    virtual void setEngineProxyListener(std::shared_ptr<IFirebaseAnalyticsListener> listener) = 0;
    virtual void getAppInstanceId() = 0;
    virtual void logEvent(const std::string& name) = 0;
    virtual void logEvent(const std::string& name, const AndroidBundle& bundle) = 0;
    virtual void setConsent(bool granted) = 0;
    virtual void setUserId(const std::string& id) = 0;
    virtual void setUserProperty(const std::string& name, const std::string& value) = 0;
};

// The crash-report plug-in "com.tarnwick.sdk.firebase.FCrashlytics".
class IFirebaseCrashlytics {
public:
    static constexpr const char* ClassName = "com.tarnwick.sdk.firebase.FCrashlytics";
    virtual ~IFirebaseCrashlytics() = default;
    virtual void setCustomKey(const std::string& key, const std::string& value) = 0;
    virtual void setCustomKey(const std::string& key, std::int32_t value) = 0;
    virtual void setCustomKey(const std::string& key, float value) = 0;
    virtual void setCustomKey(const std::string& key, bool value) = 0;
    virtual void logMessage(const std::string& text) = 0;
    virtual void setUserId(const std::string& id) = 0;
    virtual void logException(const std::string& exception) = 0;
    virtual void setCrashlyticsCollectionEnabled(bool enabled) = 0;
};

// The messaging plug-in "com.tarnwick.plugins.firebase.messaging.KQFirebaseMessagingService". Its
// answers are engine messages to the object named by ENGINE_SCENE_OBJECT: "OnTokenFetchSucceeded"
// (token), "OnTokenFetchFailed" (message) and "OnMessageReceived" (the message's JSON).
class IFirebaseMessaging {
public:
    static constexpr const char* ClassName = "com.tarnwick.plugins.firebase.messaging.KQFirebaseMessagingService";
    static constexpr const char* EngineSceneObjectField = "ENGINE_SCENE_OBJECT";
    virtual ~IFirebaseMessaging() = default;
    [[nodiscard]] virtual std::string ENGINE_SCENE_OBJECT() const = 0;
    virtual void fetchToken() = 0;
    virtual void manualRegisterNotification() = 0;
    virtual void clearNotifications() = 0;
    // The launch intent's extras, from the current activity ("getIntentExtras"); none without extras.
    [[nodiscard]] virtual std::unique_ptr<std::map<std::string, std::string>> getIntentExtras() = 0;
};

// The listener of the remote-configuration plug-in, called on the plug-in's thread.
class IFirebaseRemoteConfigListener {
public:
    static constexpr const char* InterfaceName = "com.velmora.firebase.remoteconfig.engineproxy.EngineProxyListener";
    virtual ~IFirebaseRemoteConfigListener() = default;
    virtual void InitializeSucceeded() = 0;
    virtual void FetchSucceeded() = 0;
    virtual void FetchFailed() = 0;
};

// "com.velmora.firebase.remoteconfig.FirebaseRemoteConfigWrapper".
class IFirebaseRemoteConfigPlugin {
public:
    static constexpr const char* ClassName = "com.velmora.firebase.remoteconfig.FirebaseRemoteConfigWrapper";
    struct ConfigEntry {
        std::string key;
        std::string value;
    };
    virtual ~IFirebaseRemoteConfigPlugin() = default;
    virtual IFirebaseRemoteConfigPlugin& getInstance() = 0;
    virtual void setEngineProxyListener(std::shared_ptr<IFirebaseRemoteConfigListener> listener) = 0;
    virtual void initialize(std::int64_t minimumFetchIntervalSeconds) = 0;
    virtual void fetch() = 0;
    [[nodiscard]] virtual std::vector<ConfigEntry> getConfigEntries() = 0;
};

// The simulations. Analytics and crash reports only record their calls (the analytics listener
// hears "getAppInstanceId"'s scripted "appInstanceId"); messaging answers "fetchToken" from the
// scenario ("token", or the outcome "failure" with "message", and then each text of "messages"
// as a pushed message) and "getIntentExtras" from its "extras"; remote configuration answers
// "initialize" and "fetch" ("entries": a list of {key, value}, or the outcome "failure").
class SimulatedFirebaseAnalytics final : public IFirebaseAnalytics {
public:
    IFirebaseAnalytics& getInstance() override;
    void setEngineProxyListener(std::shared_ptr<IFirebaseAnalyticsListener> listener) override;
    void getAppInstanceId() override;
    void logEvent(const std::string& name) override;
    void logEvent(const std::string& name, const AndroidBundle& bundle) override;
    void setConsent(bool granted) override;
    void setUserId(const std::string& id) override;
    void setUserProperty(const std::string& name, const std::string& value) override;

private:
    std::shared_ptr<IFirebaseAnalyticsListener> listener_;
};

class SimulatedFirebaseCrashlytics final : public IFirebaseCrashlytics {
public:
    void setCustomKey(const std::string& key, const std::string& value) override;
    void setCustomKey(const std::string& key, std::int32_t value) override;
    void setCustomKey(const std::string& key, float value) override;
    void setCustomKey(const std::string& key, bool value) override;
    void logMessage(const std::string& text) override;
    void setUserId(const std::string& id) override;
    void logException(const std::string& exception) override;
    void setCrashlyticsCollectionEnabled(bool enabled) override;
};

class SimulatedFirebaseMessaging final : public IFirebaseMessaging {
public:
    static constexpr const char* SceneObjectName = "FirebaseMessagingReceiver";
    [[nodiscard]] std::string ENGINE_SCENE_OBJECT() const override { return SceneObjectName; }
    void fetchToken() override;
    void manualRegisterNotification() override;
    void clearNotifications() override;
    [[nodiscard]] std::unique_ptr<std::map<std::string, std::string>> getIntentExtras() override;
};

class SimulatedFirebaseRemoteConfig final : public IFirebaseRemoteConfigPlugin {
public:
    IFirebaseRemoteConfigPlugin& getInstance() override;
    void setEngineProxyListener(std::shared_ptr<IFirebaseRemoteConfigListener> listener) override;
    void initialize(std::int64_t minimumFetchIntervalSeconds) override;
    void fetch() override;
    [[nodiscard]] std::vector<ConfigEntry> getConfigEntries() override;

private:
    std::shared_ptr<IFirebaseRemoteConfigListener> listener_;
    std::vector<ConfigEntry> entries_;
};

// The catalogue names of the classes above, for their registration.
void RegisterFirebasePlugins(class PluginCatalogue& catalogue);

} // namespace NativePlugins
