#pragma once

#include "core/base/Event.h"
#include "core/config/ConfigNode.h"
#include "core/services/CoreService.h"
#include "plugins/firebase/FirebasePlugins.h"
#include "services/privacy/ConsentTypes.h"

#include <any>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace Velmora::Privacy {
class IConsentService;
}

namespace Velmora::Firebase {

// How many analytics calls wait for the Analytics consent at most.
class FirebaseAnalyticsConfigNode : public Config::ConfigNode {
public:
    static constexpr const char* ConfigKey = "firebase_analytics";
    std::int32_t heldCallsLimit = 100;
    [[nodiscard]] std::string Key() const override { return ConfigKey; }
};

// Event parameters by name; a value's type picks its bundle entry (bool, 32- and 64-bit integers,
// float, double, text, or an empty std::any for a text without value); other types are left out.
using AnalyticsParameters = std::map<std::string, std::any>;

// The analytics operations, shared by the service and its back end.
class IFirebaseAnalyticsOperations {
public:
    virtual ~IFirebaseAnalyticsOperations() = default;
    virtual void LogEvent(const std::string& name) = 0;
    virtual void LogEvent(const std::string& name, const AnalyticsParameters& parameters) = 0;
    virtual void LogEventOnce(const std::string& name) = 0;
    virtual void SetConsent(bool granted) = 0;
    virtual void SetUserId(const std::string& id) = 0;
    virtual void SetUserPropertyString(const std::string& name, const std::string& value) = 0;
    [[nodiscard]] virtual std::string AppInstanceId() const = 0;
    virtual void AppInstanceId(std::string id) = 0;
};

class IFirebaseService : public virtual ICoreService, public IFirebaseAnalyticsOperations {};

// The analytics back end, shared by the service and the remote-configuration handler.
class IFirebase : public IFirebaseAnalyticsOperations {
public:
    [[nodiscard]] virtual bool IsInitialized() const = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
};

// The parameters as the plug-in's bundle.
[[nodiscard]] NativePlugins::AndroidBundle ToBundle(const AnalyticsParameters& parameters);

namespace Android {

// Analytics through "com.tarnwick.sdk.firebase.core.Analytics", behind the player's Analytics
// consent. Until that consent is decided, events, user properties and the user id are held in
// order (at most `heldCallsLimit`, the oldest dropped with a warning); `Granted` sends
// "setConsent"(true) and then the held calls, `Denied` sends "setConsent"(false) and drops them,
// and while denied nothing else reaches the plug-in. A later change of the consent is followed.
class AndroidFirebase final : public IFirebase {
public:
    AndroidFirebase();
    ~AndroidFirebase() override;

    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name, const AnalyticsParameters& parameters) override;
    void LogEventOnce(const std::string& name) override;
    void SetConsent(bool granted) override;
    void SetUserId(const std::string& id) override;
    void SetUserPropertyString(const std::string& name, const std::string& value) override;
    [[nodiscard]] std::string AppInstanceId() const override { return appInstanceId_; }
    void AppInstanceId(std::string id) override { appInstanceId_ = std::move(id); }
    [[nodiscard]] bool IsInitialized() const override { return isInitialized_; }
    void Initialize() override;
    void Deinitialize() override;

    // Tests: the consent service to follow instead of the framework's, applied at once.
    void UseConsentService(Privacy::IConsentService* consent) { consentOverride_ = consent; }
    std::size_t heldCallsLimit = 100;
    [[nodiscard]] std::size_t HeldCalls() const { return held_.size(); }

private:
    enum class Gate { Undecided, Open, Closed };
    using Call = std::function<void(NativePlugins::IFirebaseAnalytics&)>;
    void Submit(Call call);
    void ApplyConsent();
    void Follow(Privacy::ConsentStatus status);
    [[nodiscard]] Privacy::IConsentService* Consent() const;

    NativePlugins::IFirebaseAnalytics* plugin_ = nullptr;
    bool isInitialized_ = false;
    std::string appInstanceId_;
    Gate gate_ = Gate::Undecided;
    std::deque<Call> held_;
    std::set<std::string> onceHeld_;
    Privacy::IConsentService* consentOverride_ = nullptr;
    ScopedConnection coreStarted_;
    ScopedConnection consentChanged_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace Android

// The one analytics back end of the run: the first registered class implementing `IFirebase`.
class FirebaseWrapper {
public:
    [[nodiscard]] static IFirebase& Firebase();
    // Tests put their own back end in place (or none, to find one again).
    static void Set(std::shared_ptr<IFirebase> firebase);
};

class FirebaseService final : public CoreService, public IFirebaseService {
public:
    void LogEvent(const std::string& name) override { FirebaseWrapper::Firebase().LogEvent(name); }
    void LogEvent(const std::string& name, const AnalyticsParameters& parameters) override {
        FirebaseWrapper::Firebase().LogEvent(name, parameters);
    }
    void LogEventOnce(const std::string& name) override { FirebaseWrapper::Firebase().LogEventOnce(name); }
    void SetConsent(bool granted) override { FirebaseWrapper::Firebase().SetConsent(granted); }
    void SetUserId(const std::string& id) override { FirebaseWrapper::Firebase().SetUserId(id); }
    void SetUserPropertyString(const std::string& name, const std::string& value) override {
        FirebaseWrapper::Firebase().SetUserPropertyString(name, value);
    }
    [[nodiscard]] std::string AppInstanceId() const override { return FirebaseWrapper::Firebase().AppInstanceId(); }
    void AppInstanceId(std::string id) override { FirebaseWrapper::Firebase().AppInstanceId(std::move(id)); }

protected:
    void OnInitialize() override { FirebaseWrapper::Firebase().Initialize(); }
    void OnDeinitialize() override { FirebaseWrapper::Firebase().Deinitialize(); }
};

// Crash reports through "com.tarnwick.sdk.firebase.FCrashlytics"; collection follows the
// Analytics consent and stays off while it is undecided.
class IFirebaseCrashlyticsService : public virtual ICoreService {
public:
    virtual void SetCustomKey(const std::string& key, const std::string& value) = 0;
    virtual void SetCustomKey(const std::string& key, std::int32_t value) = 0;
    virtual void SetCustomKey(const std::string& key, float value) = 0;
    virtual void SetCustomKey(const std::string& key, bool value) = 0;
    virtual void LogMessage(const std::string& text) = 0;
    virtual void SetUserId(const std::string& id) = 0;
    virtual void LogException(const std::exception& exception) = 0;
    virtual void SetCrashlyticsCollectionEnabled(bool enabled) = 0;
};

namespace Android {

class AndroidFirebaseCrashlyticsService final : public CoreService, public IFirebaseCrashlyticsService {
public:
    void SetCustomKey(const std::string& key, const std::string& value) override;
    void SetCustomKey(const std::string& key, std::int32_t value) override;
    void SetCustomKey(const std::string& key, float value) override;
    void SetCustomKey(const std::string& key, bool value) override;
    void LogMessage(const std::string& text) override;
    void SetUserId(const std::string& id) override;
    void LogException(const std::exception& exception) override;
    void SetCrashlyticsCollectionEnabled(bool enabled) override;
    void UseConsentService(Privacy::IConsentService* consent) { consentOverride_ = consent; }

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    NativePlugins::IFirebaseCrashlytics* plugin_ = nullptr;
    Privacy::IConsentService* consentOverride_ = nullptr;
    ScopedConnection consentChanged_;
};

} // namespace Android

} // namespace Velmora::Firebase
