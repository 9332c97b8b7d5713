/*
 * Sends analytics calls and crash reports to the native plug-ins according to the player's
 * Analytics consent. Analytics calls are wrapped as functions and pass through `Submit`, which
 * runs, holds or discards them by the state of `gate_`; `Follow` moves that gate when the consent
 * is decided and replays or drops what was held. Crash reporting keeps no queue and just switches
 * collection on or off. `FirebaseWrapper` picks the one back end that the services talk to, and
 * creates it on first use.
 */
#include "services/firebase/FirebaseAnalytics.h"

#include "core/Core.h"
#include "core/logging/Log.h"
#include "core/reflection/TypeRegistry.h"
#include "core/utility/ThreadUtility.h"
#include "plugins/support/PluginBridges.h"
#include "runtime/prefs/PreferencesStore.h"
#include "services/privacy/IConsentService.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace Velmora::Firebase {

using Privacy::ConsentStatus;
using Privacy::ConsentType;

namespace {

// Formats without regard to the locale, so the decimal separator is a point. Floating-point values
// get the shortest text that reads back as the same value: 0.1f becomes "0.1". A failed conversion
// gives an empty string.
template <typename T> std::string Number(T value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

// The preference name that marks an event as sent: "level_up" gives "event_level_up_tracked".
// Changing the pattern would make events already sent count as new.
[[nodiscard]] std::string OnceKey(const std::string& name) { return "event_" + name + "_tracked"; }

} // namespace

// `std::any_cast` matches the exact stored type and converts nothing, so an unsigned integer or a
// non-const `char*` matches no branch and its key is omitted. A string literal put into a
// `std::any` is stored as `const char*`, which is why that type has its own branch; a null pointer
// there becomes an empty text.
NativePlugins::AndroidBundle ToBundle(const AnalyticsParameters& parameters) {
    NativePlugins::AndroidBundle bundle;
    for (const auto& [key, value] : parameters) {
        if (!value.has_value())
            bundle.entries.push_back({"putString", key, ""});
        else if (const auto* flag = std::any_cast<bool>(&value))
            bundle.entries.push_back({"putBoolean", key, *flag ? "true" : "false"});
        else if (const auto* i32 = std::any_cast<std::int32_t>(&value))
            bundle.entries.push_back({"putInt", key, Number(*i32)});
        else if (const auto* i64 = std::any_cast<std::int64_t>(&value))
            bundle.entries.push_back({"putLong", key, Number(*i64)});
        else if (const auto* f = std::any_cast<float>(&value))
            bundle.entries.push_back({"putFloat", key, Number(*f)});
        else if (const auto* d = std::any_cast<double>(&value))
            bundle.entries.push_back({"putDouble", key, Number(*d)});
        else if (const auto* text = std::any_cast<std::string>(&value))
            bundle.entries.push_back({"putString", key, *text});
        else if (const auto* chars = std::any_cast<const char*>(&value))
            bundle.entries.push_back({"putString", key, *chars != nullptr ? *chars : ""});
    }
    return bundle;
}

namespace Android {

namespace {

// The plug-in's answer, on its thread; the id goes to the installed service on the main thread.
class AnalyticsListener final : public NativePlugins::IFirebaseAnalyticsListener {
public:
    explicit AnalyticsListener(std::function<void(std::string)> receive) : receive_(std::move(receive)) {}
    void AppInstanceIdReceived(const std::string& appInstanceId) override {
        // Both the function and the id are captured by copy, because the listener and the
        // plug-in's string may be gone when the task runs.
        Utility::ThreadUtility::ExecuteOnMainThread([receive = receive_, appInstanceId] { receive(appInstanceId); });
    }

private:
    std::function<void(std::string)> receive_;
};

} // namespace

AndroidFirebase::AndroidFirebase() = default;
AndroidFirebase::~AndroidFirebase() = default;

Privacy::IConsentService* AndroidFirebase::Consent() const {
    return consentOverride_ != nullptr ? consentOverride_ : Core::GetService<Privacy::IConsentService>();
}

// Repeated calls return early until `Deinitialize` resets the flag. The consent is applied at once
// if the core is running or a consent service was set by hand; otherwise it waits for the core to
// start, and calls submitted meanwhile are held if the plug-in exists.
void AndroidFirebase::Initialize() {
    if (isInitialized_)
        return;
    if (const auto& config = Core::Config())
        if (const auto node =
                config->GetDeserializedPropertyTree<FirebaseAnalyticsConfigNode>(FirebaseAnalyticsConfigNode::ConfigKey))
            heldCallsLimit = static_cast<std::size_t>(std::max<std::int32_t>(0, node->heldCallsLimit));
    plugin_ = NativePlugins::PluginBridges::Get<NativePlugins::IFirebaseAnalytics>();
    if (plugin_ != nullptr) {
        auto& instance = plugin_->getInstance();
        // The listener is set before the id is requested so that a prompt answer finds it. The
        // weak token keeps a late answer from touching a destroyed back end.
        instance.setEngineProxyListener(std::make_shared<AnalyticsListener>(
            [this, alive = std::weak_ptr<int>(alive_)](std::string id) {
                if (alive.expired())
                    return;
                if (auto* service = Core::GetService<IFirebaseService>())
                    service->AppInstanceId(id);
                else
                    appInstanceId_ = std::move(id);
            }));
        instance.getAppInstanceId();
    }
    if (consentOverride_ != nullptr || Core::IsInitialized())
        ApplyConsent();
    else
        coreStarted_ = Core::InitializationSucceeded.Add([this] {
            coreStarted_ = {};
            ApplyConsent();
        });
    isInitialized_ = true;
}

// Dropping the connections stops consent changes from reaching this object, and the null `plugin_`
// makes `Submit` discard new calls. The gate and the held calls are not reset here.
void AndroidFirebase::Deinitialize() {
    isInitialized_ = false;
    coreStarted_ = {};
    consentChanged_ = {};
    plugin_ = nullptr;
}

void AndroidFirebase::ApplyConsent() {
    auto* consent = Consent();
    if (consent == nullptr) {
        Log::Warning("AndroidFirebase found no consent service; analytics stay held.");
        return;
    }
    // The subscription comes before the current status is read, so a consent decided earlier is
    // picked up as well. `Unknown` is ignored in both places, so a decided gate does not return to
    // `Undecided`.
    consentChanged_ = consent->ConsentStatusChanged().Add([this](ConsentType type, ConsentStatus status) {
        if (type == ConsentType::Analytics && status != ConsentStatus::Unknown)
            Follow(status);
    });
    if (const auto status = consent->GetConsentStatus(ConsentType::Analytics); status != ConsentStatus::Unknown)
        Follow(status);
}

// Does nothing when the gate already matches. With three calls held, `Granted` sends the consent
// and then the three calls in their order; `Denied` sends the refusal and discards them. A later
// `Granted` has no old calls to replay.
void AndroidFirebase::Follow(ConsentStatus status) {
    const bool granted = status == ConsentStatus::Granted;
    if ((granted && gate_ == Gate::Open) || (!granted && gate_ == Gate::Closed))
        return;
    gate_ = granted ? Gate::Open : Gate::Closed;
    if (plugin_ != nullptr)
        plugin_->setConsent(granted);
    // The queue is moved out before the replay, so the loop does not depend on `held_`. The names
    // of held once-events are cleared too: after a refusal nothing was marked as sent, so those
    // events may be logged again later.
    auto held = std::move(held_);
    held_.clear();
    onceHeld_.clear();
    if (granted && plugin_ != nullptr)
        for (auto& call : held)
            call(*plugin_);
}

// Without a plug-in, or with the gate closed, the call is lost. While undecided it joins the
// queue: with a limit of 2 and A and B held, a new C pushes out A and leaves B, C.
void AndroidFirebase::Submit(Call call) {
    if (gate_ == Gate::Closed || plugin_ == nullptr)
        return;
    if (gate_ == Gate::Open) {
        call(*plugin_);
        return;
    }
    if (heldCallsLimit == 0)
        return;
    if (held_.size() >= heldCallsLimit) {
        Log::WarningFormat("AndroidFirebase holds {0} analytics calls until the Analytics consent is decided; the "
                           "oldest is dropped.",
                           static_cast<std::int64_t>(heldCallsLimit));
        held_.pop_front();
    }
    held_.push_back(std::move(call));
}

void AndroidFirebase::LogEvent(const std::string& name) {
    Submit([name](NativePlugins::IFirebaseAnalytics& plugin) { plugin.logEvent(name); });
}

void AndroidFirebase::LogEvent(const std::string& name, const AnalyticsParameters& parameters) {
    // The bundle is built now, not when the call runs, so text behind a `const char*` parameter
    // need not outlive this method.
    Submit([name, bundle = ToBundle(parameters)](NativePlugins::IFirebaseAnalytics& plugin) {
        plugin.logEvent(name, bundle);
    });
}

void AndroidFirebase::LogEventOnce(const std::string& name) {
    auto& preferences = Runtime::PreferencesStore::Instance();
    // Two checks are needed because a held event has not written its preference yet. `onceHeld_`
    // stops a second copy from joining the queue in that time.
    if (preferences.GetInt(OnceKey(name), 0) != 0 || onceHeld_.count(name) != 0)
        return;
    if (gate_ == Gate::Undecided)
        onceHeld_.insert(name);
    // The key is marked only when the event really reaches the plug-in.
    Submit([name](NativePlugins::IFirebaseAnalytics& plugin) {
        plugin.logEvent(name);
        Runtime::PreferencesStore::Instance().SetInt(OnceKey(name), 1);
    });
}

// Bypasses `Submit` and leaves `gate_` unchanged, so held calls are neither sent nor dropped by
// it.
void AndroidFirebase::SetConsent(bool granted) {
    if (plugin_ != nullptr)
        plugin_->setConsent(granted);
}

void AndroidFirebase::SetUserId(const std::string& id) {
    Submit([id](NativePlugins::IFirebaseAnalytics& plugin) { plugin.setUserId(id); });
}

void AndroidFirebase::SetUserPropertyString(const std::string& name, const std::string& value) {
    Submit([name, value](NativePlugins::IFirebaseAnalytics& plugin) { plugin.setUserProperty(name, value); });
}

// --- Crash reports ------------------------------------------------------------------------------

void AndroidFirebaseCrashlyticsService::OnInitialize() {
    plugin_ = NativePlugins::PluginBridges::Get<NativePlugins::IFirebaseCrashlytics>();
    auto* consent = consentOverride_ != nullptr ? consentOverride_ : Core::GetService<Privacy::IConsentService>();
    const auto status =
        consent != nullptr ? consent->GetConsentStatus(ConsentType::Analytics) : ConsentStatus::Unknown;
    // Collection is set explicitly at start: a missing consent service or an undecided status
    // switches it off. Later changes adjust it, except a change to `Unknown`, which keeps the last
    // setting.
    SetCrashlyticsCollectionEnabled(status == ConsentStatus::Granted);
    if (consent != nullptr)
        consentChanged_ = consent->ConsentStatusChanged().Add([this](ConsentType type, ConsentStatus changed) {
            if (type == ConsentType::Analytics && changed != ConsentStatus::Unknown)
                SetCrashlyticsCollectionEnabled(changed == ConsentStatus::Granted);
        });
}

void AndroidFirebaseCrashlyticsService::OnDeinitialize() {
    consentChanged_ = {};
    plugin_ = nullptr;
}

void AndroidFirebaseCrashlyticsService::SetCustomKey(const std::string& key, const std::string& value) {
    if (plugin_ != nullptr)
        plugin_->setCustomKey(key, value);
}
void AndroidFirebaseCrashlyticsService::SetCustomKey(const std::string& key, std::int32_t value) {
    if (plugin_ != nullptr)
        plugin_->setCustomKey(key, value);
}
void AndroidFirebaseCrashlyticsService::SetCustomKey(const std::string& key, float value) {
    if (plugin_ != nullptr)
        plugin_->setCustomKey(key, value);
}
void AndroidFirebaseCrashlyticsService::SetCustomKey(const std::string& key, bool value) {
    if (plugin_ != nullptr)
        plugin_->setCustomKey(key, value);
}
void AndroidFirebaseCrashlyticsService::LogMessage(const std::string& text) {
    if (plugin_ != nullptr)
        plugin_->logMessage(text);
}
void AndroidFirebaseCrashlyticsService::SetUserId(const std::string& id) {
    if (plugin_ != nullptr)
        plugin_->setUserId(id);
}
// Only the text of `what()` is passed on, not the exception's type.
void AndroidFirebaseCrashlyticsService::LogException(const std::exception& exception) {
    if (plugin_ != nullptr)
        plugin_->logException(exception.what());
}
void AndroidFirebaseCrashlyticsService::SetCrashlyticsCollectionEnabled(bool enabled) {
    if (plugin_ != nullptr)
        plugin_->setCrashlyticsCollectionEnabled(enabled);
}

} // namespace Android

// --- The back end of the run --------------------------------------------------------------------

namespace {
// A function-local static is created on first use, so it does not depend on the initialization
// order of other globals. Returning a reference lets `Firebase` and `Set` work on the same
// pointer.
std::shared_ptr<IFirebase>& Instance() {
    static std::shared_ptr<IFirebase> instance;
    return instance;
}
} // namespace

IFirebase& FirebaseWrapper::Firebase() {
    auto& instance = Instance();
    if (!instance) {
        const auto& types = TypeRegistry::Global();
        const TypeInfo* contract = types.Find<IFirebase>();
        // Without a registered contract the list is empty, so `*contract` is not dereferenced. A
        // type that cannot be created or cast is passed over, and the first that works ends the
        // search.
        for (const TypeInfo* type : contract != nullptr ? types.GetInheritingTypes(*contract) : std::vector<const TypeInfo*>{}) {
            const auto created = types.CreateInstance(type);
            if (void* firebase = created ? TypeRegistry::Upcast(created.object.get(), *created.type, *contract) : nullptr) {
                // The `IFirebase` part may lie at another address than the whole object. This
                // constructor shares ownership of the created object while pointing at that part,
                // so the right object is destroyed.
                instance = std::shared_ptr<IFirebase>(created.object, static_cast<IFirebase*>(firebase));
                Log::InfoFormat("Created: {0}", type->FullName());
                break;
            }
        }
        if (!instance) {
            // The exception the framework expects; the run goes on with the plug-in-less back end.
            Log::Error("No Firebase implementation found.");
            instance = std::make_shared<Android::AndroidFirebase>();
        }
    }
    return *instance;
}

// Replacing the back end releases the wrapper's hold on the old one, so a reference taken from
// `Firebase` before must not be used after this. A null pointer makes the next `Firebase` call
// search again.
void FirebaseWrapper::Set(std::shared_ptr<IFirebase> firebase) { Instance() = std::move(firebase); }

} // namespace Velmora::Firebase
