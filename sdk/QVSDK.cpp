/*
 * Builds the SDK as one object that outlives scene changes and gives the game a static face over
 * it. StartQVSDK loads the local configuration and creates the mechanisms. Once the framework is
 * up, OnCoreInitialization subscribes to consent and remote configuration and runs
 * CheckAndInitProviders, which is run again on consent changes and starts what has become allowed.
 * Adverts come last: WaitBeforeInitAdsProvider holds them for the configured waits, then InitAds
 * creates the provider and connects its events. The static calls find the instance through
 * State(), and give an empty answer or do nothing when there is none.
 */
#include "sdk/QVSDK.h"

#include "core/Core.h"
#include "core/json/JsonScalar.h"
#include "crosspromo/CrossPromoService.h"
#include "crosspromo/ads/Rewarded.h"
#include "core/text/Format.h"
#include "runtime/base/Log.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/platform/Device.h"
#include "runtime/platform/PropertyList.h"
#include "runtime/platform/Resources.h"
#include "runtime/prefs/PreferencesStore.h"
#include "sdk/ads/BannerMechanism.h"
#include "sdk/ads/InterstitialMechanism.h"
#include "sdk/ads/IronSourceProvider.h"
#include "sdk/ads/RewardedMechanism.h"
#include "sdk/attribution/AppsFlyerProvider.h"
#include "sdk/attribution/ConversionReporter.h"
#include "sdk/support/DeviceRegionMechanism.h"
#include "plugins/support/OverlayUi.h"
#include "plugins/facebook/FacebookPlugin.h"
#include "plugins/support/PluginBridges.h"
#include "sdk/support/FPSCounter.h"
#include "sdk/support/TesterGUI.h"
#include "sdk/support/QVSDKVersion.h"
#include "sdk/tracking/AdImpressionTracker.h"
#include "services/firebase/FirebaseAnalytics.h"
#include "services/firebase/FirebaseRemoteConfig.h"
#include "services/privacy/IConsentService.h"

#include <cmath>
#include <exception>

namespace Tarnwick::Oxbrel {

using Velmora::Privacy::ConsentStatus;
using Velmora::Privacy::ConsentType;

namespace {

// State shared by the static functions. The pointers do not own: the world holds the objects.
// `wasDestroyed` outlasts the instance and bars a new start.
struct Statics {
    QVSDK* instance = nullptr;
    bool wasDestroyed = false;
    bool initializationComplete = false;
    Runtime::GameObject* fpsCounter = nullptr;
};

// Built on first use, so a static call made during start-up does not depend on the order in which
// globals are constructed.
Statics& State() {
    static Statics state;
    return state;
}

void Info(const std::string& line) { Runtime::WriteLog(Runtime::LogLevel::Info, line); }
void Warn(const std::string& line) { Runtime::WriteLog(Runtime::LogLevel::Warning, line); }

// Changes ASCII letters only, whatever the locale; other bytes pass through.
std::string Upper(std::string text) {
    for (auto& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// A service set in `services` goes before the framework's. The lookup is repeated on each call, so
// a service that appears later is found without being wired in.
Velmora::Privacy::IConsentService* Consent() {
    return QVSDK::services.consent != nullptr ? QVSDK::services.consent
                                              : Velmora::Core::GetService<Velmora::Privacy::IConsentService>();
}

Velmora::Firebase::IFirebaseRemoteConfigService* RemoteConfig() {
    return QVSDK::services.remoteConfig != nullptr
               ? QVSDK::services.remoteConfig
               : Velmora::Core::GetService<Velmora::Firebase::IFirebaseRemoteConfigService>();
}

Velmora::Firebase::IFirebaseCrashlyticsService* CrashReports() {
    return QVSDK::services.crashReports != nullptr
               ? QVSDK::services.crashReports
               : Velmora::Core::GetService<Velmora::Firebase::IFirebaseCrashlyticsService>();
}

bool CoreInitialized() {
    return QVSDK::services.coreInitialized ? QVSDK::services.coreInitialized() : Velmora::Core::IsInitialized();
}

// With no consent service the answer is Unknown, which the start-up steps treat as not yet
// decided.
ConsentStatus Status(ConsentType type) {
    const auto* consent = Consent();
    return consent != nullptr ? consent->GetConsentStatus(type) : ConsentStatus::Unknown;
}

// A child object of the SDK's with one component.
template <typename T> T& AddChild(Runtime::GameObject& parent, const char* name) {
    auto& child = parent.world().CreateGameObject(name);
    child.transform().SetParent(&parent.transform(), false);
    return child.AddComponent<T>();
}

// The instance if it exists, without starting one. Instance() and GetLocalParameter differ in that
// they start the SDK when needed.
QVSDK* Live() {
    const auto& state = State();
    return state.wasDestroyed ? nullptr : state.instance;
}

} // namespace

// Copies the base alone: configuration, mechanisms and connections of the other object are not
// taken over.
QVSDK::QVSDK(const QVSDK& other) : Runtime::Cloneable<QVSDK>(other) {}

// A copy or a later instance may be registered, so the pointer is cleared only when it is this
// object's. Barring a restart is left to OnDestroy.
QVSDK::~QVSDK() {
    if (State().instance == this)
        State().instance = nullptr;
}

// --- Static face ----------------------------------------------------------------------------

QVSDK* QVSDK::Instance() {
    if (State().wasDestroyed)
        return nullptr;
    // The start does nothing without a current world, so the result can still be null.
    if (State().instance == nullptr)
        StartQVSDK();
    return State().instance;
}

bool QVSDK::InitializationComplete() { return State().initializationComplete; }

void QVSDK::ResetStatics() {
    // Forgets the instance and the counter without destroying their objects. It also lifts
    // `wasDestroyed`, so the SDK can start again.
    State() = Statics{};
    services = Services{};
    for (auto* event : {&VideoSuccessEvent, &VideoFailEvent, &VideoCancelEvent, &VideoDisplayEvent, &VideoClickEvent,
                        &InterstitialCloseEvent, &InterstitialDisplayEvent, &InterstitialClickEvent,
                        &InterstitialFailEvent, &InitializationStartEvent, &BannerDisplayEvent,
                        &BackFromBackgroundEvent, &FbInitComplete})
        event->Clear();
    ReceivedConversionData.Clear();
}

void QVSDK::StartQVSDK() {
    auto& state = State();
    auto* world = Runtime::World::TryCurrent();
    // A start needs a world, no earlier instance and no earlier destruction; otherwise the call
    // has no effect.
    if (state.wasDestroyed || world == nullptr || state.instance != nullptr)
        return;
    auto& object = world->CreateGameObject("QVSDK");
    world->DontDestroyOnLoad(object);
    auto& sdk = object.AddComponent<QVSDK>();
    // Registered before the first GetLocalParameter below. That call starts the SDK when no
    // instance is set, so in the other order it would enter this function again and build a second
    // object.
    state.instance = &sdk;
    sdk.LoadConfiguration();

    // Letter case does not matter here: "true" and "True" count as well. Most switches further
    // down are compared with "TRUE" exactly.
    if (Upper(GetLocalParameter("QV_MidCore")) == "TRUE")
        sdk.conversionReporter = std::make_unique<MidCoreConversionReporter>();
    else
        sdk.conversionReporter = std::make_unique<ConversionReporter>();

    sdk.interstitialMechanism = &AddChild<InterstitialMechanism>(object, "InterstitialMechanism");
    // Dependencies are filled in before Initialize, so the mechanism can read parameters from its
    // first step.
    sdk.WireMechanism(sdk.interstitialMechanism->dependencies);
    sdk.interstitialMechanism->Initialize();
    sdk.rewardedMechanism = &AddChild<RewardedMechanism>(object, "RewardedMechanism");
    sdk.WireMechanism(sdk.rewardedMechanism->dependencies);
    sdk.rewardedMechanism->Initialize();

    auto& store = Runtime::PreferencesStore::Instance();
    // A missing key reads 1, so the first run counts as the first session. The 0 written next
    // makes later runs ordinary ones.
    if (store.GetInt(FirstSessionKey, 1) == 1) {
        sdk.isFirstSession = true;
        store.SetInt(FirstSessionKey, 0);
        if (const auto saved = store.Save(); !saved)
            Warn("QVSDK :: the first-session mark could not be saved (" + saved.message + "); the next run counts as first again.");
    }
    // The lasting mark written by DisableAds(true) in an earlier run.
    if (store.GetInt(NoAdsKey, 0) == 1)
        sdk.noAds = true;

    sdk.whitelistMechanism = &AddChild<WhitelistMechanism>(object, "WhitelistMechanism");
    sdk.whitelistMechanism->Initialize();
    sdk.deviceRegionMechanism = &AddChild<DeviceRegionMechanism>(object, "DeviceRegionMechanism");
    sdk.analyticsTracker = &AddChild<AnalyticsTracker>(object, "AnalyticsTracker");

    // The framework may be up already, in which case its event has passed. The subscription below
    // is made in either case, and `coreInitialized_` turns a second call into a no-op.
    if (CoreInitialized())
        sdk.OnCoreInitialization();
    // Capturing the reference `sdk` binds to the component itself, not to this function's local
    // name, so the callback stays valid after the return.
    sdk.connections_.emplace_back(Velmora::Core::InitializationSucceeded.Add([&sdk] { sdk.OnCoreInitialization(); }));
    sdk.connections_.emplace_back(Velmora::Core::WillDeinitialize.Add([&sdk] { sdk.remoteWait_.clear(), sdk.consentChanged_.Disconnect(); }));
}

void QVSDK::LoadConfiguration() {
    // Emptied first, so a failed load leaves no values from an earlier one.
    configuration.clear();
    const auto text = Runtime::CurrentResources().LoadText(ConfigurationResource);
    if (!text) {
        Runtime::WriteLog(Runtime::LogLevel::Error,
                          std::string("QVSDK :: the local configuration \"") + ConfigurationResource +
                              "\" is missing: every local parameter reads \"\"");
        return;
    }
    auto read = Runtime::ReadPropertyListDictionary(*text);
    if (!read.error.empty()) {
        Runtime::WriteLog(Runtime::LogLevel::Error, std::string("QVSDK :: the local configuration \"") +
                                                        ConfigurationResource + "\" is unusable (" + read.error +
                                                        "): every local parameter reads \"\"");
        return;
    }
    configuration = std::move(read.values);
}

// Absent keys, an empty value and an SDK that cannot start all read as "", so a caller cannot tell
// them apart.
std::string QVSDK::GetLocalParameter(const std::string& key) {
    if (State().wasDestroyed)
        return {};
    if (State().instance == nullptr)
        StartQVSDK();
    const auto* sdk = State().instance;
    if (sdk == nullptr)
        return {};
    const auto found = sdk->configuration.find(key);
    return found != sdk->configuration.end() ? found->second : std::string();
}

std::string QVSDK::GetRemoteParameter(const std::string& key) {
    // Values count only once remote configuration has loaded; until then each key reads "".
    const auto* remote = RemoteConfig();
    if (remote == nullptr || !remote->IsRemoteConfigLoaded())
        return {};
    const auto& values = remote->RemoteConfig();
    const auto found = values.find(key);
    return found != values.end() ? found->second : std::string();
}

std::string QVSDK::GetParameter(const std::string& key) {
    auto remote = GetRemoteParameter(key);
    // A remote value wins unless it is empty. With remote "" and local "5" the result is "5", so a
    // local setting cannot be blanked remotely.
    return !remote.empty() ? remote : GetLocalParameter(key);
}

// Only logs a warning; the advert call that made the check goes on. Without a consent service
// nothing is logged, as there is no decision to wait for.
void QVSDK::CheckConsentLogged() const {
    if (Consent() == nullptr)
        return;
    if (Status(ConsentType::PrivacyPolicy) == ConsentStatus::Unknown ||
        Status(ConsentType::AdvertisingIdentifier) == ConsentStatus::Unknown)
        Warn(UndefinedConsentMessage);
}

bool QVSDK::IsInterstitialReady(const std::string& placement) {
    auto* sdk = Live();
    if (sdk == nullptr)
        return false;
    sdk->CheckConsentLogged();
    return sdk->interstitialMechanism != nullptr && sdk->interstitialMechanism->IsInterstitialReady(placement);
}

bool QVSDK::IsRewardedReady(const std::string& placement, bool withCP) {
    auto* sdk = Live();
    if (sdk == nullptr)
        return false;
    sdk->CheckConsentLogged();
    return sdk->rewardedMechanism != nullptr && sdk->rewardedMechanism->IsRewardedReady(placement, withCP);
}

bool QVSDK::IsRewardedShowed() {
    auto* sdk = Live();
    return sdk != nullptr && sdk->rewardedMechanism != nullptr && sdk->rewardedMechanism->IsRewardedShowed();
}

BannerMechanism* QVSDK::Banner() const { return BannerMechanism::instance(); }

void QVSDK::ShowInterstitial(const std::string& placement) {
    auto* sdk = Live();
    if (sdk == nullptr)
        return;
    sdk->CheckConsentLogged();
    // `noAds` stops interstitials and banners. ShowRewarded does not test it, so rewarded videos
    // remain available.
    if (sdk->noAds || sdk->interstitialMechanism == nullptr)
        return;
    // The banner is told only when an advert is ready to cover it. Its counterpart,
    // AfterFullscreenAd, is called from the close, fail, cancel and success events connected in
    // CheckAndInitProviders. The mechanism is asked to show even when nothing is ready, so that it
    // can deal with that case itself.
    if (sdk->interstitialMechanism->IsInterstitialReady(placement))
        if (auto* banner = sdk->Banner())
            banner->FullscreenAdShowed();
    sdk->interstitialMechanism->ShowInterstitial(placement);
}

void QVSDK::ShowRewarded(const std::string& placement) {
    auto* sdk = Live();
    if (sdk == nullptr)
        return;
    sdk->CheckConsentLogged();
    if (sdk->rewardedMechanism == nullptr)
        return;
    // Passes true for `withCP`, so readiness is judged with that option on before the banner is
    // told.
    if (IsRewardedReady(placement, true))
        if (auto* banner = sdk->Banner())
            banner->FullscreenAdShowed();
    sdk->rewardedMechanism->ShowRewarded(placement);
}

void QVSDK::ShowBanner() {
    auto* sdk = Live();
    if (sdk == nullptr)
        return;
    sdk->CheckConsentLogged();
    if (auto* banner = sdk->Banner(); banner != nullptr && !sdk->noAds)
        banner->ShowBanner();
}

void QVSDK::HideBanner() {
    auto* sdk = Live();
    if (sdk == nullptr)
        return;
    if (auto* banner = sdk->Banner(); banner != nullptr && !sdk->noAds)
        banner->HideBanner(true);
}

void QVSDK::StartCachingInterstitial() {
    auto* sdk = Live();
    if (sdk != nullptr && !sdk->noAds && sdk->adsProvider != nullptr)
        sdk->adsProvider->StartCachingInterstitial();
}

// The stored mark is written even when no instance is live, and the next StartQVSDK reads it.
// Without `pernament` the flag lives in the instance and ends with it.
void QVSDK::DisableAds(bool pernament) {
    if (pernament) {
        auto& store = Runtime::PreferencesStore::Instance();
        store.SetInt(NoAdsKey, 1);
        if (const auto saved = store.Save(); !saved)
            Warn("QVSDK :: the no-ads mark could not be saved (" + saved.message + "); it holds for this run only.");
    }
    if (auto* sdk = Live())
        sdk->noAds = true;
}

std::string QVSDK::GetAppId() { return GetLocalParameter("appId"); }

void QVSDK::SetReviewMode(bool reviewMode) {
    auto* sdk = Live();
    // Goes on for the first true call only, and not when the parameter says "FALSE" in any letter
    // case. A missing parameter reads "" and lets the pop-up through.
    if (sdk == nullptr || !reviewMode || sdk->reviewPopupShowed ||
        Upper(GetParameter("QVSDK_SHOW_IDFA_POPUP")) == "FALSE")
        return;
    // Set before the consent service is looked up, so the request counts as made even when there
    // is no service or the consent is already denied.
    sdk->reviewPopupShowed = true;
    auto* consent = Consent();
    if (consent == nullptr || consent->GetConsentStatus(ConsentType::AdvertisingIdentifier) == ConsentStatus::Denied)
        return;
    try {
        // The answer is not needed here: a changed status reaches CheckAndInitProviders through
        // the ConsentStatusChanged subscription.
        consent->AskForConsentAsync(ConsentType::AdvertisingIdentifier, [](auto) {});
    } catch (const std::exception& error) {
        Runtime::WriteLog(Runtime::LogLevel::Error, std::string("Error while showing popup: ") + error.what());
    }
}

std::string QVSDK::GetDeviceRegion() {
    auto* sdk = Live();
    return sdk != nullptr && sdk->deviceRegionMechanism != nullptr ? sdk->deviceRegionMechanism->GetDeviceLocalization()
                                                                  : std::string();
}

void QVSDK::ShowConsent(std::function<void()> completed) {
    auto* consent = Consent();
    if (consent == nullptr) {
        // Without a service there is nobody to ask, so the caller is answered at once instead of
        // waiting for a reply that cannot come.
        if (completed)
            completed();
        return;
    }
    // The two consent types are joined as bits and asked for in one request. The casts are needed
    // because a scoped enumeration has no built-in `|`.
    consent->AskForConsentAsync(static_cast<ConsentType>(static_cast<int>(ConsentType::PrivacyPolicy) |
                                                         static_cast<int>(ConsentType::Analytics)),
                                [completed = std::move(completed)](auto) {
                                    if (completed)
                                        completed();
                                });
}

void QVSDK::TrackNoRewardedVideo(const std::string& placement) {
    auto* sdk = Live();
    if (sdk != nullptr && sdk->analyticsTracker != nullptr)
        sdk->analyticsTracker->TrackAdFail(AdType::rewarded, placement);
}

void QVSDK::ShowWifiSettings() {
    // The desktop has no settings activity to open; the request is only logged.
    Info("QVSDK :: ShowWifiSettings :: android.settings.WIFI_SETTINGS");
}

void QVSDK::ShowFPSCounter() {
    auto& state = State();
    auto* world = Runtime::World::TryCurrent();
    // One counter at a time. It is kept in the shared state, not in the SDK object, so it can be
    // shown without a live instance.
    if (state.fpsCounter != nullptr || world == nullptr)
        return;
    auto& object = NativePlugins::CreateOverlayCanvas(*world, "fpsCounter", FPSCounter::SortingOrder);
    object.AddComponent<FPSCounter>();
    state.fpsCounter = &object;
}

void QVSDK::HideFPSCounter() {
    auto& state = State();
    if (state.fpsCounter == nullptr)
        return;
    state.fpsCounter->world().Destroy(*state.fpsCounter);
    // Cleared so that the next ShowFPSCounter builds a new one and does not take the destroyed
    // object for a live one.
    state.fpsCounter = nullptr;
}

// --- Start-up chain -------------------------------------------------------------------------

float QVSDK::LocalSeconds(const std::string& key, float fallback) const {
    // Reads `configuration` directly, so remote values do not count.
    const auto found = configuration.find(key);
    if (found == configuration.end())
        return fallback;
    const auto value = ParseDecimal(found->second);
    // Text that gives no number, a negative number, infinity and NaN all give the fallback. "0" is
    // accepted and means no wait.
    return value && std::isfinite(*value) && *value >= 0.0 ? static_cast<float>(*value) : fallback;
}

// The callbacks capture nothing and go through the static functions, so they hold no pointer to
// this object and read parameters at the moment of the call.
void QVSDK::WireMechanism(MechanismDependencies& dependencies) const {
    dependencies.getParameter = [](const std::string& key) { return GetParameter(key); };
    dependencies.getLocalParameter = [](const std::string& key) { return GetLocalParameter(key); };
    dependencies.getCrossPromoAd = [](Velmora::CrossPromo::AdUnit unit) -> std::shared_ptr<Velmora::CrossPromo::IAd> {
        // `crossPromoAds`, when set, answers in place of the service and is tested on each
        // request, so it can be set after wiring.
        if (crossPromoAds)
            return crossPromoAds(unit);
        auto* service = Velmora::Core::GetService<Velmora::CrossPromo::CrossPromoService>();
        return service != nullptr ? service->GetAd(unit) : nullptr;
    };
    dependencies.grantReward = [](const Velmora::CrossPromo::IAd& ad) {
        if (crossPromoGrantReward)
            return crossPromoGrantReward(ad);
        // Only a Rewarded advert can grant a reward; for another kind the cast gives null and the
        // result is false.
        const auto* rewarded = dynamic_cast<const Velmora::CrossPromo::Rewarded*>(&ad);
        return rewarded != nullptr && rewarded->GrantReward();
    };
    // Unlike the callbacks, this pointer is copied once: a service put into `services` later does
    // not reach a mechanism already wired.
    dependencies.remoteConfig = services.remoteConfig;
    dependencies.showBanner = [] { ShowBanner(); };
    dependencies.hideBanner = [] { HideBanner(); };
    dependencies.bannerOnScreen = [] { return BannerMechanism::BannerOnScreen(); };
}

void QVSDK::OnCoreInitialization() {
    Info("QVSDK :: OnCoreInitialization");
    // Reached both from StartQVSDK and from the framework's event; the flag lets the subscriptions
    // below be made once.
    if (coreInitialized_)
        return;
    coreInitialized_ = true;
    // Subscribed before the first pass over the providers further down, so that a consent decided
    // later triggers another pass.
    if (auto* consent = Consent())
        consentChanged_ = consent->ConsentStatusChanged().Add([this](ConsentType, ConsentStatus) { CheckAndInitProviders(); });
    if (auto* remote = RemoteConfig()) {
        // If the service is initialised already, its event will not come again, so the fetch
        // starts directly.
        if (remote->IsRemoteConfigInitialized()) {
            Info("QVSDK :: OnCoreInitialization :: IsRemoteConfigInitialized");
            OnFirebaseRemoteConfigInitializedSuccessfulEvent();
        } else {
            remoteInitialized_ = remote->FirebaseRemoteConfigInitializedSuccessful().Add(
                [this] { OnFirebaseRemoteConfigInitializedSuccessfulEvent(); });
        }
    }
    if (auto* crashReports = CrashReports()) {
        crashReports->SetCustomKey("QVSDK Version", std::string(QVSDKVersion::Version));
        for (const auto& [module, version] : QVCoreModules::Modules())
            crashReports->SetCustomKey(module, version);
    }
    // Consents decided in an earlier run may allow providers to start now, without a change of
    // status.
    CheckAndInitProviders();
    if (auto* remote = RemoteConfig()) {
        // Waits for the first outcome of loading; either handler drops both subscriptions. The
        // parameter is read after loading, so a remote value can switch the overlay on.
        testerWait_.emplace_back(remote->RemoteConfigLoadingSucceeded().Add([this](const auto&) {
            testerWait_.clear();
            if (GetParameter("TESTER_GUI_ON") == "TRUE")
                CreateTesterOverlay();
        }));
        testerWait_.emplace_back(remote->RemoteConfigLoadingFailed().Add([this] { testerWait_.clear(); }));
    }
    // Runs beside the start-up chain and only reports: when the time is up it neither starts nor
    // cancels anything.
    StartRoutine(StartWatchdog(LocalSeconds("sdk_start_timeout", DefaultStartTimeout)));
}

void QVSDK::OnFirebaseRemoteConfigInitializedSuccessfulEvent() {
    // Drops the subscription, if there was one, so a repeated event does not fetch again.
    remoteInitialized_.Disconnect();
    Info("QVSDK :: OnFirebaseRemoteConfigInitializedSuccessfulEvent");
    Info("QVSDK :: FetchRemoteConfig");
    if (auto* remote = RemoteConfig())
        remote->FetchRemoteConfig();
}

bool QVSDK::CheckIfIdfaReady() const {
    // With the wait switched off, an undecided identifier consent holds nothing back.
    if (!shouldWaitForAttPopup)
        return true;
    const auto status = Status(ConsentType::AdvertisingIdentifier);
    // Both answers end the wait; a refusal counts as an answer just as a grant does.
    return status == ConsentStatus::Granted || status == ConsentStatus::Denied;
}

// One pass over the providers, made at core start, on each consent change and after the social SDK
// has initialised. It must stay repeatable: attribution is guarded by `appsFlyer`, the banner by
// its object's name, adverts by `adsInitialized` and the social SDK by `isFbInitStarted`. A new
// step needs a guard of its own.
void QVSDK::CheckAndInitProviders() {
    auto& object = gameObject();
    const auto analytics = Status(ConsentType::Analytics);
    // Attribution starts once Analytics is decided either way. A refusal starts it too, with
    // `hasGdprConsent` false.
    if (analytics != ConsentStatus::Unknown && appsFlyer == nullptr && CheckIfIdfaReady()) {
        Info(std::string("QVSDK :: attribution starts; Analytics consent ") +
             (analytics == ConsentStatus::Granted ? "granted" : "denied"));
        appsFlyer = &AddChild<AppsFlyerProvider>(object, "AppsFlyerProvider");
        // Connected before Initialize, so that data delivered during that call is not missed.
        conversionData_ = appsFlyer->ReceivedConversionData.Add([this] { OnReceivedConversionData(); });
        appsFlyer->hasGdprConsent = analytics == ConsentStatus::Granted;
        appsFlyer->Initialize(GetLocalParameter("AppsFlyer_appId"), GetLocalParameter("AppsFlyer_devKey"));
    } else if (appsFlyer != nullptr) {
        // On later passes only the consent is passed on: a change from Denied to Granted sends
        // true, and anything but Granted sends false.
        appsFlyer->SetConsent(analytics == ConsentStatus::Granted);
    }

    // Looked up by name in the whole world, so a banner object that is already there is kept and
    // no second one is made.
    if (object.world().Find("BannerMechanism") == nullptr) {
        auto& banner = AddChild<BannerMechanism>(object, "BannerMechanism");
        WireMechanism(banner.dependencies);
        banner.initializationComplete = [] { return InitializationComplete(); };
        banner.BannerShown.Add([] { BannerDisplayEvent.Raise(); });
        auto* target = &banner;
        // Each of these five events marks the end of a full-screen advert and lets the banner
        // react. The connections are kept in the banner, beside the object whose pointer they
        // capture.
        for (auto* event : {&InterstitialCloseEvent, &InterstitialFailEvent, &VideoCancelEvent, &VideoFailEvent,
                            &VideoSuccessEvent})
            banner.sdkConnections.emplace_back(event->Add([target] { target->AfterFullscreenAd(); }));
    }

    // Adverts start after attribution, which the block above may have created in this same pass.
    // InitAds hands that provider to the advert callbacks.
    if (!adsInitialized && appsFlyer != nullptr && CheckIfIdfaReady()) {
        auto* remote = RemoteConfig();
        // The wait applies only when the setting is exactly "TRUE", a service exists and loading
        // has not finished. Otherwise adverts go ahead at once.
        if (GetLocalParameter("initialize_after_remote_config") == "TRUE" && remote != nullptr &&
            !remote->IsRemoteConfigLoaded()) {
            // A later pass may come while the wait is still on; the filled list keeps it from
            // subscribing twice.
            if (remoteWait_.empty()) {
                Info("QVSDK :: ads wait for remote configuration");
                waitingForRemote_ = true;
                // Shared by success and failure: a failed load also lets adverts start, then with
                // local parameters alone.
                const auto start = [this] {
                    remoteWait_.clear();
                    waitingForRemote_ = false;
                    Info("QVSDK :: remote configuration settled");
                    // Tested again because a pass made after loading, but before this callback,
                    // could have taken the direct branch.
                    if (!adsInitialized) {
                        adsInitialized = true;
                        StartRoutine(WaitBeforeInitAdsProvider());
                    }
                };
                remoteWait_.emplace_back(remote->RemoteConfigLoadingSucceeded().Add([start](const auto&) { start(); }));
                remoteWait_.emplace_back(remote->RemoteConfigLoadingFailed().Add(start));
            }
        } else {
            // Set before the routine starts, since the routine pauses and another pass may come in
            // the meantime.
            adsInitialized = true;
            StartRoutine(WaitBeforeInitAdsProvider());
        }
    }

    if (auto* social = Social(); social != nullptr && !GetLocalParameter("Facebook_appId").empty()) {
        if (!isFbInitStarted && !social->IsInitialized()) {
            isFbInitStarted = true;
            Info("QVSDK :: the social-login SDK starts");
            // The callback looks up the live instance instead of capturing `this`, because the
            // answer may arrive after the SDK object has gone.
            social->Init(GetLocalParameter("Facebook_appId"), "en_US", [] {
                if (auto* sdk = Live())
                    sdk->OnFbInitComplete();
            });
        }
        // Applied on each pass once initialised, so a consent changed later reaches the social SDK
        // as well.
        if (social->IsInitialized())
            ApplySocialConsent(*social);
    } else if (!isFbInitStarted) {
        // Marks the step as settled, so the line is logged once and not on each pass.
        isFbInitStarted = true;
        Info("QVSDK :: no social-login SDK (no \"Facebook_appId\", or not on this device)");
    }

    if (analyticsTracker != nullptr)
        analyticsTracker->TrackNoTablet();
}

void QVSDK::OnFbInitComplete() {
    Info("QVSDK :: OnFbInitComplete");
    FbInitComplete.Raise();
    // Another pass is needed because the social SDK now reports itself initialised and can take
    // the consents.
    CheckAndInitProviders();
}

// The data-processing options once the privacy policy is accepted; advertiser tracking as the
// advertising-identifier consent says.
void QVSDK::ApplySocialConsent(NativePlugins::IFacebookSdk& social) {
    // The options are sent once, on the first pass that finds the policy accepted.
    if (!isFbCcpaSet && Status(ConsentType::PrivacyPolicy) == ConsentStatus::Granted) {
        isFbCcpaSet = true;
        social.SetDataProcessingOptions({});
    }
    const auto tracking = Status(ConsentType::AdvertisingIdentifier);
    // An undecided consent leaves the social SDK's setting as it is; a refusal is passed on as
    // false.
    if (tracking != ConsentStatus::Unknown)
        social.SetAdvertiserTrackingEnabled(tracking == ConsentStatus::Granted);
}

NativePlugins::IFacebookSdk* QVSDK::Social() { return NativePlugins::PluginBridges::Get<NativePlugins::IFacebookSdk>(); }

bool QVSDK::SocialReady() {
    auto* social = Social();
    return social != nullptr && social->IsInitialized();
}

// The last waits before InitAds. With "wait_for_deeplink" set to "TRUE", a first session waits a
// set time, and any session waits for conversion data that has not arrived. Without that setting
// the routine goes on at the end of the frame.
Runtime::Routine QVSDK::WaitBeforeInitAdsProvider() {
    Info("QVSDK :: WaitBeforeInitAdsProvider");
    co_await Runtime::EndOfFrame{};
    const bool waitForDeeplink = GetLocalParameter("wait_for_deeplink") == "TRUE";
    if (isFirstSession && waitForDeeplink) {
        float delay = DefaultDeeplinkWaitTime;
        // Two spellings of the key are accepted, and "deeplink_wait_time" wins when both are
        // present. With neither, the default delay stands.
        const char* key = configuration.count("deeplink_wait_time") ? "deeplink_wait_time"
                          : configuration.count("deepling_wait_time") ? "deepling_wait_time"
                                                                      : nullptr;
        if (key != nullptr)
            delay = LocalSeconds(key, DefaultDeeplinkWaitTime);
        Info(Velmora::Format("QVSDK :: first session: ads wait {0} s", delay));
        // The flag is up only during the delay, so that UnmetConditions can name it as the cause.
        waitingForDelay_ = true;
        co_await Runtime::WaitForSecondsRealtime{delay};
        waitingForDelay_ = false;
    }
    // Tested after the delay, during which the data may have come in. If it is still missing, the
    // routine ends and the event calls InitAds; no time limit is set here.
    if (waitForDeeplink && appsFlyer != nullptr && !appsFlyer->HasConversionData) {
        Info("QVSDK :: ads wait for conversion data");
        waitingForConversion_ = true;
        conversionWait_ = appsFlyer->ReceivedConversionData.Add([this] { InitAds(); });
        co_return;
    }
    InitAds();
}

void QVSDK::InitAds() {
    // The wait is ended first, so that later conversion data does not call this function again.
    conversionWait_.Disconnect();
    waitingForConversion_ = false;
    // Without a consent service adverts do not start. The second test keeps a repeated call from
    // adding another provider.
    if (Consent() == nullptr || State().initializationComplete)
        return;
    // Set before the event is raised, so a handler that asks InitializationComplete() gets true.
    // The provider does not exist yet at that point.
    State().initializationComplete = true;
    Info("QVSDK :: InitAds");
    InitializationStartEvent.Raise();
    const bool manual = GetLocalParameter("manual_interstitial_caching") == "TRUE";

    auto& provider = AddChild<IronSourceProvider>(gameObject(), "IronSourceProvider");
    provider.dependencies.getParameter = [](const std::string& key) { return GetParameter(key); };
    provider.dependencies.getLocalParameter = [](const std::string& key) { return GetLocalParameter(key); };
    // A local copy, so the callbacks capture the attribution pointer by value and not the SDK
    // object. Each of them tests it for null.
    auto* attribution = appsFlyer;
    provider.dependencies.attributionUserId = [attribution] {
        return attribution != nullptr ? attribution->AppsFlyerId() : std::string();
    };
    provider.dependencies.reportAdRevenue = [attribution](const std::string& network, const std::string& mediation,
                                                          double revenue, const std::string& currency,
                                                          const std::map<std::string, std::string>& parameters) {
        if (attribution != nullptr)
            attribution->ReportAdRevenue(network, mediation, revenue, currency, parameters);
    };
    provider.dependencies.systemMemoryMegabytes = [] { return Runtime::CurrentDevice().systemMemoryMegabytes; };
    auto& tracker = AddChild<AdImpressionTracker>(provider.gameObject(), "AdImpressionTracker");
    tracker.dependencies.appsFlyerId = [attribution] {
        return attribution != nullptr ? attribution->AppsFlyerId() : std::string();
    };
    tracker.dependencies.attributionEvent = [attribution](const std::string& name) {
        if (attribution != nullptr)
            attribution->SendEvent(name);
    };
    tracker.dependencies.getLocalParameter = [](const std::string& key) { return GetLocalParameter(key); };
    // The reporter is looked up at each call, and revenue is passed over when there is none.
    tracker.dependencies.updateConversionValue = [](double revenue) {
        if (auto* reporter = ConversionReporter::Instance())
            reporter->UpdateConversionValue(revenue);
    };
    tracker.dependencies.remoteConfig = services.remoteConfig;
    // The social SDK hears of revenue only while Analytics is granted.
    tracker.dependencies.socialInitialized = [] { return SocialReady(); };
    tracker.dependencies.socialAppEvent = [](const std::string& name) {
        // Readiness and consent are tested per event, so withdrawing Analytics stops the reports
        // from the next one on.
        if (SocialReady() && Status(ConsentType::Analytics) == ConsentStatus::Granted)
            Social()->LogAppEvent(name);
    };
    tracker.dependencies.socialPurchase = [](double amount, const std::string& currency) {
        if (SocialReady() && Status(ConsentType::Analytics) == ConsentStatus::Granted)
            Social()->LogPurchase(amount, currency);
    };
    provider.dependencies.impressionTracker = &tracker;
    adsProvider = &provider;
    // Consent is given before Initialize below, so the provider starts with the decision in place.
    // Anything but Granted counts as no consent.
    provider.SetConsent(Status(ConsentType::PrivacyPolicy) == ConsentStatus::Granted);
    // Needs `adsProvider`, set just above, because it also subscribes to that provider's banner
    // event. It comes before Initialize so that early events are heard.
    SetAdEvents();
    // The banner is found through its own static instance and may be missing; the two mechanisms
    // were created in StartQVSDK.
    if (auto* banner = Banner())
        banner->SetAdsProvider(&provider);
    interstitialMechanism->SetAdsProvider(&provider);
    rewardedMechanism->SetAdsProvider(&provider);
    // Comes last, when the callbacks, the tracker, the consent and the mechanisms are connected.
    // With "manual_interstitial_caching" set to "TRUE" the argument is false.
    provider.Initialize(!manual);
}

// Joins the mechanisms' events to the static events the game listens to, and to analytics. Display
// and failure are tracked before they are raised, so the report does not depend on what a game
// handler does. It is called once, from InitAds; a second call would double each report.
void QVSDK::SetAdEvents() {
    auto* tracker = analyticsTracker;
    auto& interstitial = *interstitialMechanism;
    auto& rewarded = *rewardedMechanism;
    adConnections_.emplace_back(interstitial.InterstitialCloseEvent.Add([] { InterstitialCloseEvent.Raise(); }));
    adConnections_.emplace_back(interstitial.InterstitialDisplayEvent.Add([tracker](const std::string& placement) {
        tracker->TrackDisplay(AdType::interstitial, placement);
        InterstitialDisplayEvent.Raise();
    }));
    adConnections_.emplace_back(interstitial.InterstitialClickEvent.Add([] { InterstitialClickEvent.Raise(); }));
    adConnections_.emplace_back(interstitial.InterstitialFailEvent.Add([] { InterstitialFailEvent.Raise(); }));
    adConnections_.emplace_back(rewarded.VideoCachedSuccessfulEvent.Add([tracker] { tracker->TrackFill(AdType::rewarded); }));
    adConnections_.emplace_back(rewarded.VideoCanceledEvent.Add([tracker] {
        VideoCancelEvent.Raise();
        tracker->TrackFill(AdType::rewarded);
    }));
    adConnections_.emplace_back(rewarded.VideoClickEvent.Add([] { VideoClickEvent.Raise(); }));
    adConnections_.emplace_back(rewarded.VideoSuccessEvent.Add([] { VideoSuccessEvent.Raise(); }));
    adConnections_.emplace_back(rewarded.VideoFailEvent.Add([tracker](const std::string& placement) {
        tracker->TrackAdFail(AdType::rewarded, placement);
        VideoFailEvent.Raise();
    }));
    adConnections_.emplace_back(rewarded.VideoDisplayEvent.Add([tracker](const std::string& placement) {
        tracker->TrackDisplay(AdType::rewarded, placement);
        VideoDisplayEvent.Raise();
    }));
    // TrackDisplay ignores banners, so in effect this only raises the event for the game.
    adConnections_.emplace_back(adsProvider->BannerShowEvent().Add([tracker] {
        tracker->TrackDisplay(AdType::banner, "");
        BannerDisplayEvent.Raise();
    }));
}

void QVSDK::OnReceivedConversionData() {
    // The data is optional and is passed on only when present, so listeners get a real value.
    if (appsFlyer != nullptr && appsFlyer->ConversionData)
        ReceivedConversionData.Raise(*appsFlyer->ConversionData);
}

// Names in plain words what still holds adverts back, for the watchdog's warning. The list is
// empty once they have started. Several conditions can hold together, and they are listed in the
// order of the start-up chain.
std::vector<std::string> QVSDK::UnmetConditions() const {
    std::vector<std::string> unmet;
    if (State().initializationComplete)
        return unmet;
    if (!coreInitialized_)
        unmet.emplace_back("the framework has not started");
    // A missing service is named instead of the undecided consent, which would otherwise be true
    // as well, since Status() then gives Unknown.
    if (Consent() == nullptr)
        unmet.emplace_back("there is no consent service");
    else if (Status(ConsentType::Analytics) == ConsentStatus::Unknown)
        unmet.emplace_back("the Analytics consent is not decided");
    if (!CheckIfIdfaReady())
        unmet.emplace_back("the advertising-identifier pop-up has not answered");
    // These three flags are set and cleared around the waits themselves, so they tell which one is
    // running now.
    if (waitingForRemote_)
        unmet.emplace_back("remote configuration has neither loaded nor failed");
    if (waitingForDelay_)
        unmet.emplace_back("the first-session delay is running");
    if (waitingForConversion_)
        unmet.emplace_back("conversion data has not arrived");
    return unmet;
}

// The game's own wait ends by its setting; adverts stay off until `InitAds`, and this names why.
Runtime::Routine QVSDK::StartWatchdog(float seconds) {
    co_await Runtime::WaitForSecondsRealtime{seconds};
    const auto unmet = UnmetConditions();
    // Adverts may have started during the wait, and then there is nothing to report.
    if (State().initializationComplete)
        co_return;
    std::string text;
    // Joined by "; " without a leading separator: two conditions "a" and "b" give "a; b".
    for (const auto& condition : unmet)
        text += (text.empty() ? "" : "; ") + condition;
    Warn(Velmora::Format("QVSDK :: adverts have not started after {0} s: {1}", seconds,
                         text.empty() ? std::string("nothing is known to hold them") : text));
}

void QVSDK::CreateTesterOverlay() {
    // The overlay is made once per instance, however often it is asked for.
    if (testerOverlayRequested_)
        return;
    Info("QVSDK :: the tester overlay is switched on");
    testerOverlayRequested_ = true;
    auto& tester = AddChild<TesterGUI>(gameObject(), "TesterGUI");
    // The sequence comes from the local configuration only; a missing entry is passed on as "".
    const auto found = configuration.find(TesterGUI::SequenceSetting);
    tester.Initialize(found != configuration.end() ? found->second : std::string());
}

// --- The instance ---------------------------------------------------------------------------

void QVSDK::OnDestroy() {
    auto& state = State();
    // From here on Instance() and GetLocalParameter give empty answers and do not start a new SDK,
    // so a late call during shutdown cannot bring the object back.
    state.wasDestroyed = true;
    if (state.instance == this)
        state.instance = nullptr;
}

void QVSDK::OnApplicationPause(bool paused) {
    if (paused) {
        isPaused = true;
        return;
    }
    // A resume counts only after a pause that was seen, so a lone call with false, or a repeated
    // one, raises nothing.
    if (isPaused) {
        isPaused = false;
        BackFromBackgroundEvent.Raise();
    }
}

} // namespace Tarnwick::Oxbrel
