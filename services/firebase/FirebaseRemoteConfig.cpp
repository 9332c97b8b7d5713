/*
 * Loads remote values through the Android plug-in and lets the start-up patch the core
 * configuration with one of them. Plug-in answers are posted to the main thread, where the back
 * end updates its flags and values and raises an event; a timer raises the failure event when no
 * answer comes. The wrapper holds the one shared back end, created on first use. The handler
 * subscribes to that back end, initializes it first if the start-up waits, fetches, applies the
 * patch found under its key and then calls the start-up's callback, also after a failed load.
 */
#include "services/firebase/FirebaseRemoteConfig.h"

#include "core/Core.h"
#include "core/config/ConfigTools.h"
#include "core/diagnostics/CoreException.h"
#include "core/diagnostics/Exceptions.h"
#include "core/initialization/ServicesFacadeConfigNode.h"
#include "core/json/JsonParser.h"
#include "core/logging/Log.h"
#include "core/reflection/TypeRegistry.h"
#include "core/utility/ThreadUtility.h"
#include "plugins/support/PluginBridges.h"
#include "services/firebase/FirebaseAnalytics.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace Velmora::Firebase {

namespace Android {

namespace {

constexpr const char* BackEnd = "AndroidFirebaseRemoteConfig";

// Passes each plug-in call on to the matching back-end method on the main thread. The plug-in
// shares ownership of this listener and may keep it longer than the back end lives, so a posted
// call carries a weak token and is dropped once that has expired.
class RemoteConfigListener final : public NativePlugins::IFirebaseRemoteConfigListener {
public:
    RemoteConfigListener(AndroidFirebaseRemoteConfig& backEnd, std::weak_ptr<int> alive)
        : backEnd_(backEnd), alive_(std::move(alive)) {}
    void InitializeSucceeded() override { Post(&AndroidFirebaseRemoteConfig::OnInitializeSucceeded); }
    void FetchSucceeded() override { Post(&AndroidFirebaseRemoteConfig::OnFetchSucceeded); }
    void FetchFailed() override { Post(&AndroidFirebaseRemoteConfig::OnFetchFailed); }

private:
    void Post(void (AndroidFirebaseRemoteConfig::*handler)()) {
        // The token check protects the call only if the back end is also destroyed on the main
        // thread; otherwise it could go away between the check and the call.
        Utility::ThreadUtility::ExecuteOnMainThread([backEnd = &backEnd_, alive = alive_, handler] {
            if (!alive.expired())
                (backEnd->*handler)();
        });
    }
    AndroidFirebaseRemoteConfig& backEnd_;
    std::weak_ptr<int> alive_;
};

} // namespace

AndroidFirebaseRemoteConfig::AndroidFirebaseRemoteConfig() = default;
AndroidFirebaseRemoteConfig::~AndroidFirebaseRemoteConfig() { timer_.Cancel(); }

// Starts the wait for an answer and replaces one still running, so the latest initialize or fetch
// sets the deadline. Zero or less means no deadline. Seconds are rounded to whole milliseconds:
// 9.9 becomes 9900, where cutting off the fraction could lose one.
void AndroidFirebaseRemoteConfig::StartTimer() {
    timer_.Cancel();
    timer_ = {};
    if (timeoutSeconds <= 0)
        return;
    Runtime::Delay::Start(static_cast<std::int64_t>(std::llround(timeoutSeconds * 1000.0f)), timer_,
                          [this, alive = std::weak_ptr<int>(alive_)](bool cancelled) {
                              // The token is tested before any member is read, because the delay
                              // can end after the back end is gone. With neither flag set the
                              // answer has already come and there is nothing to fail.
                              if (cancelled || alive.expired() || (!initializing_ && !fetching_))
                                  return;
                              Log::WarningFormat("{0} got no answer from the plug-in in {1} s.", std::string(BackEnd),
                                                 timeoutSeconds);
                              // Cleared before the event, so a subscriber that starts a new load
                              // from it does not have its flag wiped afterwards.
                              initializing_ = fetching_ = false;
                              failed_.Raise();
                          });
}

void AndroidFirebaseRemoteConfig::Initialize() {
    if (isInitialized_ || initializing_)
        return;
    plugin_ = NativePlugins::PluginBridges::Get<NativePlugins::IFirebaseRemoteConfigPlugin>();
    initializing_ = true;
    StartTimer();
    // Without a plug-in the timer is left running, so subscribers still get the failure event,
    // after the time-out instead of at once.
    if (plugin_ == nullptr)
        return;
    auto& instance = plugin_->getInstance();
    // The listener must be in place before initialize, or an early answer would have nobody to
    // take it.
    instance.setEngineProxyListener(std::make_shared<RemoteConfigListener>(*this, alive_));
    instance.initialize(MinimumFetchInterval);
}

void AndroidFirebaseRemoteConfig::Deinitialize() {
    timer_.Cancel();
    // With both flags down, a delay that still runs out raises no failure.
    initializing_ = fetching_ = false;
    plugin_ = nullptr;
}

void AndroidFirebaseRemoteConfig::OnInitializeSucceeded() {
    initializing_ = false;
    // A fetch may have been started before this answer came. It uses the same timer, so its
    // deadline must then stay.
    if (!fetching_)
        timer_.Cancel();
    isRemoteConfigInitialized_ = true;
    isInitialized_ = true;
    Log::InfoFormat("{0} {1}.", std::string(BackEnd), std::string("OnFirebaseRemoteConfigInitializedSuccessful"));
    // Raised last: the handler starts a fetch from this event, and cancelling the timer after that
    // would remove the fetch's own deadline.
    initialized_.Raise();
}

// Initialize is what sets the plug-in pointer. Without one no request goes out, and the load ends
// as failed when the timer runs out.
void AndroidFirebaseRemoteConfig::FetchRemoteConfig() {
    Log::InfoFormat("{0} {1}.", std::string(BackEnd), std::string("FetchRemoteConfig"));
    fetching_ = true;
    StartTimer();
    if (plugin_ != nullptr)
        plugin_->fetch();
}

void AndroidFirebaseRemoteConfig::OnFetchSucceeded() {
    fetching_ = false;
    timer_.Cancel();
    Log::InfoFormat("{0} {1}.", std::string(BackEnd), std::string("OnFetchSucceeded"));
    Log::InfoFormat("{0} {1}.", std::string(BackEnd), std::string("GetRemoteConfigData"));
    // The old values go as a whole, so a key that is no longer sent disappears. Of two entries
    // with the same key the later one wins. If no entry remains the event is still raised, with an
    // empty map, and IsRemoteConfigLoaded returns false.
    remoteConfig_.clear();
    if (plugin_ != nullptr)
        for (const auto& entry : plugin_->getConfigEntries()) {
            if (entry.key.empty()) {
                Log::WarningFormat("{0} skips a remote entry without a key.", std::string(BackEnd));
                continue;
            }
            remoteConfig_[entry.key] = entry.value;
        }
    Log::InfoFormat("{0} {1}.", std::string(BackEnd), std::string("OnFirebaseRemoteConfigFetchedSuccessful"));
    loaded_.Raise(remoteConfig_);
}

// Leaves the values alone, so those from an earlier successful fetch stay readable.
void AndroidFirebaseRemoteConfig::OnFetchFailed() {
    fetching_ = false;
    timer_.Cancel();
    Log::InfoFormat("{0} {1}.", std::string(BackEnd), std::string("OnFetchFailed"));
    Log::InfoFormat("{0} {1}.", std::string(BackEnd), std::string("OnFirebaseRemoteConfigFetchFailed"));
    failed_.Raise();
}

} // namespace Android

namespace {
std::shared_ptr<IFirebaseRemoteConfig>& Instance() {
    static std::shared_ptr<IFirebaseRemoteConfig> instance;
    return instance;
}

float StartupTimeout() {
    const auto& config = Core::Config();
    const auto node = config ? config->GetDeserializedPropertyTree<Initialization::ServicesFacadeConfigNode>("servicesFacade")
                             : nullptr;
    return node ? node->waitForRemoteConfigTimeout : 10.0f;
}
} // namespace

IFirebaseRemoteConfig& FirebaseRemoteConfigWrapper::FirebaseRemoteConfig() {
    auto& instance = Instance();
    if (!instance) {
        const auto& types = TypeRegistry::Global();
        const TypeInfo* contract = types.Find<IFirebaseRemoteConfig>();
        // The first registered type that can be created and converts to the interface is used;
        // later ones are not tried. If the interface itself is not registered the list is empty
        // and the Android back end below is used.
        for (const TypeInfo* type : contract != nullptr ? types.GetInheritingTypes(*contract) : std::vector<const TypeInfo*>{}) {
            const auto created = types.CreateInstance(type);
            if (void* found = created ? TypeRegistry::Upcast(created.object.get(), *created.type, *contract) : nullptr) {
                // Shares ownership with the created object but points at its interface part, whose
                // address may differ from the start of the object.
                instance = std::shared_ptr<IFirebaseRemoteConfig>(created.object, static_cast<IFirebaseRemoteConfig*>(found));
                Log::InfoFormat("Created: {0}", type->FullName());
                break;
            }
        }
        if (!instance) {
            Log::Error("No Firebase Remote Config implementation found.");
            instance = std::make_shared<Android::AndroidFirebaseRemoteConfig>();
        }
        // One timer per load, a little under the start-up's wait, which must not give up first.
        if (auto* android = dynamic_cast<Android::AndroidFirebaseRemoteConfig*>(instance.get()))
            android->timeoutSeconds = std::max(0.1f, StartupTimeout() - 0.1f);
    }
    return *instance;
}

// Replaces the shared back end; after a null pointer the next access builds one again. Handlers
// keep a plain reference to the back end they were built with, so this must be called before a
// handler is created.
void FirebaseRemoteConfigWrapper::Set(std::shared_ptr<IFirebaseRemoteConfig> remoteConfig) {
    Instance() = std::move(remoteConfig);
}

FirebaseRemoteConfigHandler::FirebaseRemoteConfigHandler()
    : firebase_(FirebaseWrapper::Firebase()), firebaseRemoteConfig_(FirebaseRemoteConfigWrapper::FirebaseRemoteConfig()) {}

FirebaseRemoteConfigHandler::~FirebaseRemoteConfigHandler() = default;

void FirebaseRemoteConfigHandler::Initialize(std::function<void()> configDownloaded) {
    coreConfigPatchingCompletedCallback_ = std::move(configDownloaded);
    const auto& config = Core::Config();
    const auto node = config ? config->GetDeserializedPropertyTree<FirebaseRemoteConfigConfigNode>(
                                   FirebaseRemoteConfigConfigNode::ConfigKey)
                             : nullptr;
    // A missing node means the default key, but a node with an empty key is a setup error: it
    // throws when the start-up waits, and otherwise ends without a fetch.
    coreDiffKey_ = node ? node->coreDiffKey : std::string("CORE_CONFIG_DIFF");
    const auto facade = config ? config->GetDeserializedPropertyTree<Initialization::ServicesFacadeConfigNode>("servicesFacade")
                               : nullptr;
    const bool wait = facade && facade->waitForRemoteConfig;
    if (coreDiffKey_.empty()) {
        const char* message = "Core remote config key is empty in Firebase Remote Config Config Node. Cannot download "
                              "remote diff.";
        if (wait)
            Exceptions::Throw(CoreException(message));
        Log::Warning(message);
        Finish();
        return;
    }
    if (wait) {
        Log::Info("Waiting for config.");
        firebase_.Initialize();
        // Subscribed before Initialize, so that no answer is missed. Fetch later drops these
        // subscriptions and adds its own pair.
        connections_.emplace_back(firebaseRemoteConfig_.FirebaseRemoteConfigInitializedSuccessful().Add([this] { Fetch(); }));
        // An initialization that never answers counts as a failed load.
        connections_.emplace_back(firebaseRemoteConfig_.RemoteConfigLoadingFailed().Add([this] {
            connections_.clear();
            Log::Error("Downloading Firebase Remote Config failed.");
            Finish();
        }));
        firebaseRemoteConfig_.Initialize();
        return;
    }
    // Without waiting, the back end is not initialized here; FirebaseRemoteConfigService does that
    // when it is initialized. The fetch is therefore put off until the core reports success.
    if (Core::IsInitialized())
        Fetch();
    else
        connections_.emplace_back(Core::InitializationSucceeded.Add([this] { Fetch(); }));
}

void FirebaseRemoteConfigHandler::Fetch() {
    connections_.clear();
    connections_.emplace_back(firebaseRemoteConfig_.RemoteConfigLoadingSucceeded().Add([this](const RemoteConfigValues& values) {
        // Dropping both subscriptions first makes the handler react to one outcome only. Later
        // fetches by other users of the shared back end do not patch the configuration again.
        connections_.clear();
        const auto found = values.find(coreDiffKey_);
        if (found == values.end()) {
            Log::Warning("Cannot apply remote diff from Firebase Remote Config. No Core Config diff with key: " +
                         coreDiffKey_);
        } else {
            bool applied = true;
            // An empty value is no error: nothing is parsed or patched, and the load counts as
            // applied.
            if (!found->second.empty()) {
                // The text is first parsed only as a check and the result is thrown away. Text
                // that is not JSON throws there, before ApplyPatch has touched the configuration.
                try {
                    (void)Serialization::Json::JsonParser::ParseJsonToPropertyTree(found->second);
                    Config::ConfigTools::ApplyPatch(found->second, true);
                } catch (const std::exception& error) {
                    applied = false;
                    Log::ErrorFormat("The remote Core Config diff under '{0}' is not valid JSON and was not applied: {1}",
                                     coreDiffKey_, std::string(error.what()));
                }
            }
            if (applied)
                Log::Info("Core Config patched with remote diff from Firebase Remote Config.");
        }
        // Also reached when the key is missing or the patch was refused, so a waiting start-up
        // goes on with the configuration it has.
        Finish();
    }));
    connections_.emplace_back(firebaseRemoteConfig_.RemoteConfigLoadingFailed().Add([this] {
        connections_.clear();
        Log::Error("Downloading Firebase Remote Config failed.");
        Finish();
    }));
    Log::Info("Fetching remote config.");
    firebaseRemoteConfig_.FetchRemoteConfig();
}

void FirebaseRemoteConfigHandler::Finish() {
    // The callback is taken out and cleared before it runs, so it runs once per Initialize even if
    // Finish is reached again from inside it.
    if (auto callback = std::move(coreConfigPatchingCompletedCallback_)) {
        coreConfigPatchingCompletedCallback_ = nullptr;
        callback();
    }
}

// Once the subscriptions are gone, a load still running ends unnoticed: no patch is applied and
// the callback given to Initialize is not called. The callback given here runs before this
// returns.
void FirebaseRemoteConfigHandler::Deinitialize(std::function<void()> callback) {
    connections_.clear();
    if (callback)
        callback();
}

} // namespace Velmora::Firebase
