/*
 * Drives an AppsFlyerProvider against the simulated AppsFlyer plug-in and checks what comes out:
 * analytics user properties, the stored ad source, plug-in calls, log lines and conversion
 * reports. The fixture puts the simulated bridge in place, and Make builds a provider in the
 * host's world, wired to the fixture's fakes and parameter map. A test scripts the plug-in's
 * answers before Initialize, then moves time on with the host or raises the fakes' events itself.
 * Scripts and the call log live in one shared simulation, so a test with two providers clears the
 * call log between them.
 */
#include "sdk/attribution/AppsFlyerProvider.h"

#include "core/Core.h"
#include "core/json/JsonParser.h"
#include "core/utility/ThreadUtility.h"
#include "plugins/appsflyer/AppsFlyerPlugin.h"
#include "plugins/inapppurchases/SimulatedInAppPurchases.h"
#include "plugins/support/PluginBridges.h"
#include "plugins/support/PluginSimulation.h"
#include "purchases/IProduct.h"
#include "runtime/objects/GameObject.h"
#include "runtime/prefs/PreferencesStore.h"
#include "runtime/testing/TestHost.h"
#include "sdk/attribution/ConversionReporter.h"
#include "services/firebase/FirebaseAnalytics.h"
#include "services/firebase/FirebaseMessaging.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tarnwick::Oxbrel {
namespace {

using Velmora::InAppPurchases::IPurchase;
using Velmora::InAppPurchases::ProductType;
using Velmora::InAppPurchases::PurchaseState;

// The simulation files scripted answers and logged calls under this class name plus a method name,
// so scripts and checks must use the same key.
constexpr const char* Sdk = NativePlugins::IAppsFlyer::ClassName;

// Keeps only the string user properties, where the provider's "ad_network" and "campaign" show up;
// events, consent and ids are dropped. A property set twice keeps its last value.
class Analytics final : public Velmora::Firebase::IFirebaseService {
public:
    void LogEvent(const std::string&) override {}
    void LogEvent(const std::string&, const Velmora::Firebase::AnalyticsParameters&) override {}
    void LogEventOnce(const std::string&) override {}
    void SetConsent(bool) override {}
    void SetUserId(const std::string&) override {}
    void SetUserPropertyString(const std::string& name, const std::string& value) override { properties[name] = value; }
    [[nodiscard]] std::string AppInstanceId() const override { return "instance-7f3a"; }
    void AppInstanceId(std::string) override {}
    bool IsInitialized() const override { return true; }
    void Initialize() override {}
    void Deinitialize() override {}
    std::map<std::string, std::string> properties;
};

// Offers a push token in two separate ways: `token` is what PushToken returns when asked, and
// `tokens` is the event a test raises for one that comes later. Raising the event leaves `token`
// as it was, so a test picks the path by what it sets.
class Messaging final : public Velmora::Firebase::IFirebaseMessagingService {
public:
    Velmora::Event<const Velmora::Firebase::MessageData&>& MessageReceived() override { return messages; }
    Velmora::Event<const std::string&>& TokenReceived() override { return tokens; }
    const Velmora::Firebase::MessageData& LastMessageData() const override { return last; }
    void ClearMessages() override {}
    const std::optional<std::string>& PushToken() const override { return token; }
    void FetchMessages() override {}
    void ManualRegisterNotification() override {}
    bool IsInitialized() const override { return true; }
    void Initialize() override {}
    void Deinitialize() override {}
    Velmora::Event<const Velmora::Firebase::MessageData&> messages;
    Velmora::Event<const std::string&> tokens;
    Velmora::Firebase::MessageData last;
    std::optional<std::string> token;
};

class FakeProduct final : public Velmora::InAppPurchases::IProduct {
public:
    explicit FakeProduct(ProductType type) : type_(type) {}
    std::string Id() const override { return "p"; }
    std::string StoreId() const override { return "p"; }
    bool Initialized() const override { return true; }
    std::string Price() const override { return {}; }
    std::string TrimmedPrice() const override { return {}; }
    double PriceAmount() const override { return 0.0; }
    std::string CurrencyCode() const override { return "USD"; }
    ProductType Type() const override { return type_; }
    std::string OriginalJson() const override { return "{}"; }
    std::string ToString() const override { return "p"; }

private:
    ProductType type_;
};

// A case can vary the state, the product type and the sandbox flag; the rest is fixed.
// SubscriptionInfo is null even for a subscription, so a "subscription" report has to come from
// the product's type.
class FakePurchase final : public IPurchase {
public:
    FakePurchase(PurchaseState state, ProductType type, bool sandboxed)
        : state_(state), product_(std::make_shared<FakeProduct>(type)),
          sandboxed_(sandboxed) {}
    PurchaseState State() const override { return state_; }
    std::shared_ptr<Velmora::InAppPurchases::IProduct> Product() const override { return product_; }
    std::string Token() const override { return "token-9c1e"; }
    Velmora::DateTime Date() const override { return {}; }
    bool Restored() const override { return false; }
    std::string BaseCost() const override { return {}; }
    bool Sandboxed() const override { return sandboxed_; }
    std::shared_ptr<Velmora::InAppPurchases::ISubscriptionInfo> SubscriptionInfo() const override { return nullptr; }
    bool Consumed() const override { return false; }
    bool Finalized() const override { return false; }
    Velmora::InAppPurchases::PurchaseFailureReason FailureReason() const override { return {}; }
    std::string ToString() const override { return "purchase"; }

private:
    PurchaseState state_;
    std::shared_ptr<Velmora::InAppPurchases::IProduct> product_;
    bool sandboxed_;
};

// Keeps the kind of each report in the order they came and drops the text passed with it. The
// tests never hand a reporter to the provider: constructing one is enough for reports to reach it,
// so it must be alive when the purchase event is raised.
class RecordingReporter final : public ConversionReporter {
public:
    void IapPurchased(const std::string&) override { reports.emplace_back("iap"); }
    void SubscriptionPurchased(const std::string&) override { reports.emplace_back("subscription"); }
    std::vector<std::string> reports;
};

NativePlugins::PluginAnswer Answer(std::string outcome, std::optional<double> delay, const std::string& valuesJson = {}) {
    NativePlugins::PluginAnswer answer;
    answer.outcome = std::move(outcome);
    answer.delay = delay;
    // Empty text is not valid JSON, so without values the parser is skipped and the answer keeps
    // its default ones.
    if (!valuesJson.empty())
        answer.values = Velmora::Serialization::Json::JsonParser::ParseJsonToPropertyTree(valuesJson);
    return answer;
}

// Holds the world, the fakes and the provider's inputs for one test. Members are destroyed in
// reverse order, so `connections` goes before `received`, which its handlers write to.
class AppsFlyerProviderTest : public testing::Test {
protected:
    // The bridge is set last because Clear would take it away again. Reset drops scripts and
    // logged calls that an earlier test left in the shared simulation, and the preferences start
    // anew because the ad source is stored there.
    void SetUp() override {
        Velmora::Utility::ThreadUtility::SetMainThreadId();
        Runtime::PreferencesStore::ResetInstance();
        NativePlugins::PluginBridges::Clear();
        NativePlugins::PluginSimulation::Current().Reset();
        NativePlugins::PluginBridges::Set<NativePlugins::IAppsFlyer>(std::make_shared<NativePlugins::SimulatedAppsFlyer>());
    }
    void TearDown() override {
        NativePlugins::PluginBridges::Clear();
        NativePlugins::PluginSimulation::Current().Reset();
    }
    // Gives back a provider that is wired but not initialized, so a test can still script answers
    // or call the SDK callbacks directly. The services point at members of the fixture, which a
    // test may change after this call.
    AppsFlyerProvider& Make(bool consent = true) {
        auto& provider = host.world().CreateGameObject("AppsFlyerProvider").AddComponent<AppsFlyerProvider>();
        provider.services.analytics = &analytics;
        provider.services.messaging = &messaging;
        provider.services.purchaseUpdated = &purchaseUpdated;
        // A parameter the test has not set reads as an empty string, because operator[] adds the
        // missing key.
        provider.services.getParameter = [this](const std::string& key) { return parameters[key]; };
        provider.hasGdprConsent = consent;
        // The connection is scoped, so it is stored in the fixture to keep the counter attached
        // after Make returns.
        connections.emplace_back(provider.ReceivedConversionData.Add([this] { ++received; }));
        return provider;
    }
    // Gives the first argument of each logged entry for the method, in log order. An entry without
    // arguments gives "", so the size of the result still equals the number of entries.
    static std::vector<std::string> Calls(const char* method) {
        std::vector<std::string> texts;
        for (const auto& entry : NativePlugins::PluginSimulation::Current().CallLog(Sdk, method))
            texts.push_back(entry.values.empty() ? "" : entry.values[0].text);
        return texts;
    }

    Runtime::TestHost host;
    Analytics analytics;
    Messaging messaging;
    Velmora::Event<std::shared_ptr<IPurchase>> purchaseUpdated;
    std::map<std::string, std::string> parameters;
    int received = 0;
    std::vector<Runtime::ScopedConnection> connections;
};

// Calls the SDK callbacks directly, without Initialize, so no timing is involved. "Non-organic"
// takes the media source, or "organic" when there is none; an organic status gives "organic";
// without "af_status" no network is set. Whatever the input, even a failure, the provider counts
// the data as there and raises its event once.
TEST_F(AppsFlyerProviderTest, ConversionDataCases) {
    const struct {
        const char* data; // none: the SDK reports a failure
        const char* adNetwork; // "": not set
        // Differs from `adNetwork` in the failure case alone: analytics gets "unknown", but
        // nothing is stored as the ad source.
        const char* stored;
        const char* campaign;
        // Valid JSON that is not an object, such as [1, 2], gives the same warning as text that
        // does not parse.
        bool warning;
    } cases[] = {
        {R"({"af_status":"Non-organic","media_source":"adnet_int","campaign":"spring"})", "adnet_int", "adnet_int", "spring", false},
        {R"({"af_status":"Organic","campaign":"c7"})", "organic", "organic", "c7", false},
        {R"({"af_status":"Non-organic"})", "organic", "organic", "", false},
        {R"({"is_first_launch":"true"})", "", "", "", false},
        {R"([1, 2])", "", "", "", true},
        {"not json", "", "", "", true},
        {nullptr, "unknown", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data ? c.data : "failure");
        // Preferences, properties and counter start empty for each case. Otherwise the
        // "is_first_launch" case would still find the "organic" left by the case before it.
        Runtime::PreferencesStore::ResetInstance();
        analytics.properties.clear();
        received = 0;
        ::Testing::LogCapture log;
        auto& provider = Make();
        if (c.data)
            provider.onConversionDataSuccess(c.data);
        else
            provider.onConversionDataFail("network error");
        EXPECT_TRUE(provider.HasConversionData);
        EXPECT_EQ(received, 1);
        // Reading a property that was never set gives "", which is how the rows with an empty
        // network or campaign match.
        EXPECT_EQ(analytics.properties["ad_network"], c.adNetwork);
        EXPECT_EQ(Runtime::PreferencesStore::Instance().GetString(AppsFlyerProvider::AdSourceKey), c.stored);
        EXPECT_EQ(analytics.properties["campaign"], c.campaign);
        EXPECT_EQ(log.Contains("AppsFlyerProvider :: onConversionDataSuccess :: "), c.warning);
        // The old provider is destroyed and a frame run before the next case makes its own, so two
        // of them do not work on the same fakes.
        host.world().Destroy(provider.gameObject());
        host.RunFrames(1);
    }
}

// The scripted answer is due at 12 s. By 10.1 s the provider has stopped waiting and raised its
// event once with "unknown"; by 12.1 s the late answer has raised it again and replaced "unknown"
// with "organic". Listeners therefore have to cope with a second raise.
TEST_F(AppsFlyerProviderTest, DataAfterTheTimeOutArrivesASecondTime) {
    NativePlugins::PluginSimulation::Current().Scenario().Set(
        Sdk, "startSDK", {Answer("success", 12.0, R"({"conversionData":{"af_status":"Organic"}})")});
    auto& provider = Make();
    provider.Initialize("com.tarnwick.rovanto", "dev-key");
    host.RunFor(10.1);
    EXPECT_EQ(received, 1);
    EXPECT_EQ(analytics.properties["ad_network"], "unknown");
    host.RunFor(2.0);
    EXPECT_EQ(received, 2);
    EXPECT_EQ(analytics.properties["ad_network"], "organic");
}

// A push token there at the start goes at once; one that comes later goes when it comes. Neither
// reaches the log in the clear.
TEST_F(AppsFlyerProviderTest, ThePushTokenGoesToTheSdkWhenItComes) {
    ::Testing::LogCapture log;
    {
        messaging.token = "push-early-51d2";
        auto& provider = Make();
        provider.Initialize("com.tarnwick.rovanto", "dev-key");
        // No frame has run since Initialize, so the early token is sent within that call.
        EXPECT_EQ(Calls("updateServerUninstallToken"), std::vector<std::string>{"push-early-51d2"});
        host.world().Destroy(provider.gameObject());
        host.RunFrames(1);
    }
    // From here the log holds only the second provider's calls, and with `token` empty the event
    // is the one source of a token.
    NativePlugins::PluginSimulation::Current().ClearCallLog();
    messaging.token.reset();
    auto& provider = Make();
    provider.Initialize("com.tarnwick.rovanto", "dev-key");
    host.RunFor(1.0);
    EXPECT_TRUE(Calls("updateServerUninstallToken").empty());
    messaging.tokens.Raise("push-late-8e0b");
    // Exactly one entry, so the destroyed first provider does not send the token as well.
    EXPECT_EQ(Calls("updateServerUninstallToken"), std::vector<std::string>{"push-late-8e0b"});
    // The capture was opened before the first provider was made, so these checks cover both runs.
    EXPECT_FALSE(log.Contains("push-late-8e0b"));
    EXPECT_FALSE(log.Contains("push-early-51d2"));
    EXPECT_FALSE(log.Contains("dev-key"));
}

// The fixture sets no in-app purchases bridge, so the first provider finds no billing client, logs
// that and leaves the connector out while the SDK still starts. The second provider gets the
// bridge and must go through the whole call order.
TEST_F(AppsFlyerProviderTest, ThePurchaseConnectorStartsOnlyWithTheStoresBillingClient) {
    ::Testing::LogCapture log;
    auto& without = Make();
    without.Initialize("com.tarnwick.rovanto", "dev-key");
    EXPECT_TRUE(log.Contains("AppsFlyerPurchaseConnector :: BillingClientStateListener Not Exist"));
    EXPECT_TRUE(Calls("initPurchaseConnector").empty());
    EXPECT_EQ(Calls("startSDK").size(), 1u); // everything else starts
    host.world().Destroy(without.gameObject());
    host.RunFrames(1);

    // Without this the first provider's calls would stand at the head of the order checked below.
    NativePlugins::PluginSimulation::Current().ClearCallLog();
    // `info` is JSON text inside the JSON answer. Parsing the outer text removes the backslashes,
    // so the listener gets {"valid":true}, as the log line at the end of the test shows.
    NativePlugins::PluginSimulation::Current().Scenario().Set(
        Sdk, "startObservingTransactions", {Answer("success", 1.0, R"({"info":"{\"valid\":true}"})")});
    NativePlugins::PluginBridges::Set<NativePlugins::IInAppPurchasesPlugin>(
        std::make_shared<NativePlugins::SimulatedInAppPurchases>());
    // Set before Initialize, which passes it on: "true" here reaches the plug-in as the text
    // "True".
    parameters["QVSDK_Test_Purchase"] = "true";
    auto& provider = Make();
    provider.Initialize("com.tarnwick.rovanto", "dev-key");
    std::vector<std::string> order;
    // The call log can hold entries other than calls, which would break the exact order below, so
    // they are filtered out.
    for (const auto& entry : NativePlugins::PluginSimulation::Current().CallLog(Sdk))
        if (entry.kind == NativePlugins::PluginLogEntry::Kind::Call)
            order.push_back(entry.methodName);
    // The connector is set up, built and observing transactions before startSDK goes out. A step
    // moved to the other side of "build" or "startSDK" fails here.
    EXPECT_EQ(order, (std::vector<std::string>{"initSDK", "setCustomerUserId", "initPurchaseConnector", "setIsSandbox",
                                               "setAutoLogPurchaseRevenue", "setPurchaseRevenueValidationListeners",
                                               "build", "startObservingTransactions", "startSDK", "startAdRevenue"}));
    EXPECT_EQ(Calls("initPurchaseConnector"), std::vector<std::string>{"GOOGLE"});
    EXPECT_EQ(Calls("setIsSandbox"), std::vector<std::string>{"True"});
    // The scripted validation answer comes 1.0 s after startObservingTransactions, so 1.1 s is
    // just past it.
    host.RunFor(1.1);
    EXPECT_TRUE(log.Contains(R"(AppsFlyer Purchase Connector :: didReceivePurchaseRevenueValidationInfo :: {"valid":true})"));
}

// Which purchases reach the conversion reporter: succeeded ones while the SDK runs with the
// consent; a sandboxed one only with "QVSDK_Test_Purchase" "TRUE" (any case).
TEST_F(AppsFlyerProviderTest, SucceededPurchasesReachTheConversionReporter) {
    const struct {
        const char* name;
        PurchaseState state;
        ProductType type;
        bool sandboxed;
        const char* testPurchase;
        bool consent;
        const char* report; // "": none
    } cases[] = {
        {"consumable", PurchaseState::Succeeded, ProductType::Consumable, false, "", true, "iap"},
        {"non-consumable", PurchaseState::Succeeded, ProductType::NonConsumable, false, "", true, "iap"},
        {"subscription", PurchaseState::Succeeded, ProductType::Subscription, false, "", true, "subscription"},
        {"failed", PurchaseState::Failed, ProductType::Consumable, false, "", true, ""},
        {"pending", PurchaseState::Pending, ProductType::Consumable, false, "", true, ""},
        {"sandboxed, parameter unset", PurchaseState::Succeeded, ProductType::Consumable, true, "", true, ""},
        {"sandboxed, parameter TRUE", PurchaseState::Succeeded, ProductType::Consumable, true, "True", true, "iap"},
        {"no consent", PurchaseState::Succeeded, ProductType::Consumable, false, "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingReporter reporter;
        // Written in each round, even when empty, because the map outlives the case and "True"
        // would otherwise stay for the next one.
        parameters["QVSDK_Test_Purchase"] = c.testPurchase;
        auto& provider = Make(c.consent);
        provider.Initialize("com.tarnwick.rovanto", "dev-key");
        EXPECT_EQ(provider.PurchaseEventsBound(), c.consent); // without it the SDK does not start
        purchaseUpdated.Raise(std::make_shared<FakePurchase>(c.state, c.type, c.sandboxed));
        // An empty `report` stands for an empty list and not for a list with one empty text; "iap"
        // becomes {"iap"}, so a purchase reported twice fails too.
        EXPECT_EQ(reporter.reports, std::string(c.report).empty() ? std::vector<std::string>{}
                                                                  : std::vector<std::string>{c.report});
        host.world().Destroy(provider.gameObject());
        host.RunFrames(1);
    }
    // Unbound while the framework shuts down.
    RecordingReporter reporter;
    auto& provider = Make();
    provider.Initialize("com.tarnwick.rovanto", "dev-key");
    Velmora::Core::WillDeinitialize.Raise();
    EXPECT_FALSE(provider.PurchaseEventsBound());
    // The same purchase as in the "consumable" case, which is reported, so the empty list comes
    // from the shutdown and not from the purchase.
    purchaseUpdated.Raise(std::make_shared<FakePurchase>(PurchaseState::Succeeded, ProductType::Consumable, false));
    EXPECT_TRUE(reporter.reports.empty());
}

} // namespace
} // namespace Tarnwick::Oxbrel
