/*
 * Starts the AppsFlyer SDK once consent, keys and plug-in are all present, and passes data between
 * it, analytics, messaging and the purchase events. A non-null `sdk_` marks a started SDK; the
 * reporting methods test it together with the consent. Conversion data comes in through
 * `Listener`, or is declared failed by `TimeOut`, and each of these paths ends in `Arrived`.
 * Succeeded purchases travel from the purchase event through `TrackPurchase` to the current
 * `ConversionReporter`.
 */
#include "sdk/attribution/AppsFlyerProvider.h"

#include "core/Core.h"
#include "core/diagnostics/Redaction.h"
#include "core/json/JsonParser.h"
#include "plugins/appsflyer/AppsFlyerPlugin.h"
#include "plugins/inapppurchases/InAppPurchasesPlugin.h"
#include "plugins/support/PluginBridges.h"
#include "runtime/base/Log.h"
#include "purchases/IInAppPurchasesService.h"
#include "purchases/IProduct.h"
#include "runtime/prefs/PreferencesStore.h"
#include "sdk/QVSDK.h"
#include "sdk/attribution/ConversionReporter.h"
#include "sdk/support/QVSDKVersion.h"
#include "services/firebase/FirebaseAnalytics.h"
#include "services/firebase/FirebaseMessaging.h"

#include <stdexcept>

namespace Tarnwick::Oxbrel {

namespace {

void Info(const std::string& line) { Runtime::WriteLog(Runtime::LogLevel::Info, line); }

} // namespace

// Looked up on each call, so a service registered later is found. The result can be null and
// callers have to test it.
Velmora::Firebase::IFirebaseService* AppsFlyerProvider::Analytics() const {
    return services.analytics != nullptr ? services.analytics
                                         : Velmora::Core::GetService<Velmora::Firebase::IFirebaseService>();
}

void AppsFlyerProvider::SetUserProperty(const char* name, const std::string& value) const {
    if (auto* analytics = Analytics())
        analytics->SetUserPropertyString(name, value);
}

// The SDK may outlive the provider: its callbacks then reach nobody.
class AppsFlyerProvider::Listener final : public NativePlugins::IAppsFlyerListener {
public:
    explicit Listener(AppsFlyerProvider* owner) : owner_(owner) {}
    void Forget() { owner_ = nullptr; }
    void onConversionDataSuccess(const std::string& text) override {
        if (owner_)
            owner_->onConversionDataSuccess(text);
    }
    void onConversionDataFail(const std::string& error) override {
        if (owner_)
            owner_->onConversionDataFail(error);
    }
    // The two purchase connector callbacks only log and do not use the owner, so they still work
    // after `Forget`.
    void didReceivePurchaseRevenueValidationInfo(const std::string& info) override {
        Info("AppsFlyer Purchase Connector :: didReceivePurchaseRevenueValidationInfo :: " + info);
    }
    void didReceivePurchaseRevenueError(const std::string& error) override {
        Info("AppsFlyer Purchase Connector :: didReceivePurchaseRevenueError :: " + error);
    }

private:
    AppsFlyerProvider* owner_;
};

// A copy takes the consent and the services but not the SDK pointer, keys, listener or conversion
// data, so it counts as not started until its own `Initialize`.
AppsFlyerProvider::AppsFlyerProvider(const AppsFlyerProvider& other)
    : Runtime::Cloneable<AppsFlyerProvider>(other), hasGdprConsent(other.hasGdprConsent), services(other.services) {}

AppsFlyerProvider::~AppsFlyerProvider() {
    if (listener_)
        listener_->Forget();
}

void AppsFlyerProvider::Initialize(const std::string& appId, const std::string& devKey) {
    Info("START APPS FLYER INITIALIZE ");
    // Only a successful start blocks further calls. A refused one leaves `sdk_` null, so
    // `Initialize` can be called again.
    if (sdk_ != nullptr)
        return;
    // Saved before the checks, so that `SetConsent` can repeat the call with the same keys after a
    // refusal.
    appId_ = appId;
    devKey_ = devKey;
    initializeCalled_ = true;
    const char* refusal = nullptr;
    if (!hasGdprConsent)
        refusal = "the Analytics consent is not granted";
    else if (appId.empty() || devKey.empty())
        refusal = "\"AppsFlyer_appId\" or \"AppsFlyer_devKey\" is not set";
    auto* sdk = NativePlugins::PluginBridges::Get<NativePlugins::IAppsFlyer>();
    if (refusal == nullptr && sdk == nullptr)
        refusal = "the attribution plug-in is missing";
    if (refusal != nullptr) {
        // A missing consent is a normal state and is logged as information; missing keys or a
        // missing plug-in are logged as errors.
        Runtime::WriteLog(hasGdprConsent ? Runtime::LogLevel::Error : Runtime::LogLevel::Info,
                          std::string("AppsFlyerProvider :: ") + refusal + ": attribution does not start");
        // Releases whoever waits for conversion data. The test keeps a repeated refused call from
        // raising the event again.
        if (!HasConversionData)
            Arrived();
        return;
    }
    // Assigned only after every check has passed, because the other methods take a non-null
    // pointer to mean that the SDK runs.
    sdk_ = sdk;
    listener_ = std::make_shared<Listener>(this);
    sdk_->initSDK(devKey, appId, listener_);
    // The customer id is set between `initSDK` and `startSDK`, so it is in place when the SDK
    // starts. An empty id is not passed on.
    if (auto* analytics = Analytics())
        if (const auto id = analytics->AppInstanceId(); !id.empty())
            sdk_->setCustomerUserId(id);
    StartPurchaseConnector();
    sdk_->startSDK();
    sdk_->startAdRevenue();
    StartRoutine(TimeOut());
    auto* messaging = services.messaging != nullptr
                          ? services.messaging
                          : Velmora::Core::GetService<Velmora::Firebase::IFirebaseMessagingService>();
    // A token that already exists is sent at once; otherwise the subscription sends it when it
    // comes.
    if (messaging != nullptr) {
        if (const auto& token = messaging->PushToken())
            UpdateUninstallToken(*token);
        else
            connections_.emplace_back(
                messaging->TokenReceived().Add([this](const std::string& token) { UpdateUninstallToken(token); }));
    }
    // If the core is already up, its success event may be long past, so the data is sent now. The
    // subscription below covers a later initialization.
    if (Velmora::Core::IsInitialized())
        SendAdditionalData();
    connections_.emplace_back(Velmora::Core::InitializationSucceeded.Add([this] {
        SendAdditionalData();
        BindPurchaseEvents();
    }));
    // Clearing the flag along with the connection lets the next successful initialization bind to
    // the purchase event again.
    connections_.emplace_back(Velmora::Core::WillDeinitialize.Add([this] {
        purchaseUpdated_.Disconnect();
        purchaseEventsBound_ = false;
    }));
    // Tries at once. If no purchase event is available yet, the flag stays false and the
    // initialization handler above tries again.
    BindPurchaseEvents();
    Info("END APPS FLYER INITIALIZE ");
}

// Compares without regard to ASCII case: "true" and "True" both become "TRUE" and pass, while "1"
// or an empty value does not.
bool AppsFlyerProvider::TestPurchases() const {
    std::string value = services.getParameter ? services.getParameter("QVSDK_Test_Purchase") : QVSDK::GetParameter("QVSDK_Test_Purchase");
    for (auto& c : value)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return value == "TRUE";
}

// The connector needs the store's billing client on the device.
void AppsFlyerProvider::StartPurchaseConnector() {
    if (NativePlugins::PluginBridges::Get<NativePlugins::IInAppPurchasesPlugin>() == nullptr) {
        Runtime::WriteLog(Runtime::LogLevel::Warning,
                          "AppsFlyerPurchaseConnector :: BillingClientStateListener Not Exist, tracking In App "
                          "Purchases will not be possible.");
        return;
    }
    // The connector is created first, then configured, then built, and only then observes
    // transactions. It shares `listener_` with the SDK, which is why that object also has the
    // revenue callbacks.
    sdk_->initPurchaseConnector("GOOGLE", listener_);
    sdk_->setIsSandbox(TestPurchases());
    sdk_->setAutoLogPurchaseRevenue(true, true);
    sdk_->setPurchaseRevenueValidationListeners(true);
    sdk_->build();
    sdk_->startObservingTransactions();
}

void AppsFlyerProvider::BindPurchaseEvents() {
    if (purchaseEventsBound_)
        return;
    // An event supplied in `services` takes precedence over the one of the purchases service. The
    // flag is set only when one of them was found.
    auto* purchaseUpdated = services.purchaseUpdated;
    if (purchaseUpdated == nullptr)
        if (auto* purchases = Velmora::Core::GetService<Velmora::InAppPurchases::IInAppPurchasesService>())
            purchaseUpdated = &purchases->PurchaseUpdated();
    if (purchaseUpdated != nullptr) {
        purchaseEventsBound_ = true;
        purchaseUpdated_ = purchaseUpdated->Add(
            [this](const std::shared_ptr<Velmora::InAppPurchases::IPurchase>& purchase) { TrackPurchase(purchase); });
    }
}

void AppsFlyerProvider::TrackPurchase(const std::shared_ptr<Velmora::InAppPurchases::IPurchase>& purchase) {
    using Velmora::InAppPurchases::ProductType;
    using Velmora::InAppPurchases::PurchaseState;
    if (!purchase || purchase->State() != PurchaseState::Succeeded || sdk_ == nullptr || !hasGdprConsent)
        return;
    // The same parameter also sets the connector's sandbox mode, so both treat test purchases
    // alike.
    if (purchase->Sandboxed() && !TestPurchases()) {
        Info("AppsFlyerProvider :: TrackPurchase :: a sandboxed purchase is not counted");
        return;
    }
    auto* reporter = ConversionReporter::Instance();
    if (reporter == nullptr)
        return;
    // A purchase without a product is counted as an ordinary in-app purchase, not as a
    // subscription.
    const auto product = purchase->Product();
    if (product && product->Type() == ProductType::Subscription)
        reporter->SubscriptionPurchased("");
    else
        reporter->IapPurchased("");
}

// Only a change from refused to granted can start the SDK, and only after an earlier `Initialize`
// has saved the keys. A withdrawal keeps `sdk_` and just clears the flag, which the reporting
// methods test on every call.
void AppsFlyerProvider::SetConsent(bool granted) {
    const bool newlyGranted = granted && !hasGdprConsent;
    hasGdprConsent = granted;
    if (newlyGranted && initializeCalled_ && sdk_ == nullptr)
        Initialize(appId_, devKey_);
}

void AppsFlyerProvider::UpdateUninstallToken(const std::string& token) {
    if (sdk_ == nullptr || !hasGdprConsent || token.empty())
        return;
    Info("AppsFlyerProvider :: uninstall token " + Velmora::Diagnostics::Redaction::Redact(token));
    sdk_->updateServerUninstallToken(token);
}

void AppsFlyerProvider::SendAdditionalData() {
    if (sdk_ == nullptr || !hasGdprConsent)
        return;
    const auto version = [](const char* module) { return QVCoreModules::ModuleVersion(module); };
    // Several versions under one key are joined with commas in a fixed order: three for "iap", two
    // for "cp".
    sdk_->setAdditionalData({
        {"qvsdk", std::string(QVSDKVersion::Version) + " IS"},
        {"iap", version("inapp_purchases") + "," + version("inapp_purchases_interface") + "," +
                    version("inapp_purchases_android_gp")},
        {"cp", version("ornatix_cross_promotion") + "," + version("cross_promo_vuxo")},
        {"ads", version("advertisements")},
        {"med", version("qvsdk_mediation_ironsource")},
    });
}

std::string AppsFlyerProvider::AppsFlyerId() const {
    return sdk_ != nullptr && hasGdprConsent ? sdk_->getAppsFlyerId() : std::string();
}

void AppsFlyerProvider::ReportAdRevenue(const std::string& monetizationNetwork, const std::string& mediationNetwork,
                                        double revenue, const std::string& currency,
                                        const std::map<std::string, std::string>& parameters) {
    if (sdk_ != nullptr && hasGdprConsent)
        sdk_->logAdRevenue(monetizationNetwork, mediationNetwork, revenue, currency, parameters);
}

void AppsFlyerProvider::SendEvent(const std::string& name) {
    if (sdk_ != nullptr && hasGdprConsent)
        sdk_->sendEvent(name);
}

Runtime::Routine AppsFlyerProvider::TimeOut() {
    co_await Runtime::WaitForSecondsRealtime{ConversionTimeout};
    // Data that comes after the time-out is still accepted: `onConversionDataSuccess` does not
    // test the flag, so `ReceivedConversionData` is then raised a second time.
    if (!HasConversionData)
        onConversionDataFail("timeout");
}

void AppsFlyerProvider::Arrived() {
    // Set before the event, so that listeners already see it as true. It means that the wait is
    // over, not that `ConversionData` holds a value.
    HasConversionData = true;
    ReceivedConversionData.Raise();
}

void AppsFlyerProvider::onConversionDataSuccess(const std::string& text) {
    // Errors are caught here so that `Arrived` below runs even for unreadable data, and waiting
    // listeners are not left hanging.
    try {
        const auto tree = Velmora::Serialization::Json::JsonParser::ParseJsonToPropertyTree(text);
        if (!tree || tree->HasSequentialLayout())
            throw std::runtime_error("the conversion data is not a JSON object");
        // Filled locally and assigned when complete, so text that fails to parse leaves the
        // earlier `ConversionData` untouched.
        Dictionary data;
        for (const auto& [key, cell] : tree->Properties())
            data[key] = cell->Value();
        ConversionData = data;
        // "Non-organic" with a media source gives that source; "Non-organic" without one, or any
        // other status, gives "organic". Without "af_status" neither the property nor the stored
        // source changes.
        if (const auto status = data.find("af_status"); status != data.end()) {
            const auto source = data.find("media_source");
            const std::string adSource =
                status->second == "Non-organic" && source != data.end() ? source->second : std::string("organic");
            SetUserProperty("ad_network", adSource);
            Runtime::PreferencesStore::Instance().SetString(AdSourceKey, adSource);
        }
        if (const auto campaign = data.find("campaign"); campaign != data.end())
            SetUserProperty("campaign", campaign->second);
    } catch (const std::exception& error) {
        Runtime::WriteLog(Runtime::LogLevel::Warning,
                          std::string("AppsFlyerProvider :: onConversionDataSuccess :: ") + error.what());
    }
    Arrived();
}

void AppsFlyerProvider::onConversionDataFail(const std::string& error) {
    Info("AppsFlyerProvider :: onConversionDataFail :: " + error);
    // Only the analytics property becomes "unknown"; the advert source stored in the preferences
    // keeps its earlier value.
    SetUserProperty("ad_network", "unknown");
    Arrived();
}

} // namespace Tarnwick::Oxbrel
