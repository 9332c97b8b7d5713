/*
 * Runs the Google store service against a simulated store plug-in and compares the events it
 * raises with whole expected lists, so a missing, extra or reordered event fails a test. The usual
 * path is to build a GoogleStore, call Start, discard the start-up events with Take, make a call
 * on the service, pump frames so that queued answers reach the main thread, and Take again.
 * Scenario text given to the fixture decides how the store answers, while the call log and the
 * plug-in's entries show what the store was asked and what it kept. The table tests at the top
 * need no store, and the last test runs a bare subclass of the shared Android service.
 */
#include "tests/purchases/google/GoogleStoreTestSupport.h"

#include "core/Core.h"
#include "core/diagnostics/Redaction.h"
#include "core/host/BehaviourHostService.h"
#include "plugins/support/NativeObject.h"
#include "purchases/SubscriptionInfo.h"
#include "purchases/google/GooglePurchases.h"
#include "runtime/time/Clock.h"
#include "runtime/time/Time.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace Testing {
namespace {

using Iap::PurchaseFailureReason;
using Iap::PurchaseState;
using Iap::Android::GooglePlayStore::GoogleProduct;
using Iap::Android::GooglePlayStore::GooglePurchase;
using Strings = std::vector<std::string>;

TEST(GoogleStoreTables, StatesResponseCodesAndProductTypes) {
    using namespace Iap::Android::GooglePlayStore;
    // Codes outside -1 to 2, here 3 and -7, fall back to Unspecified, the same result as 0, so an
    // unknown code is never taken for a purchase.
    const std::pair<int, PurchaseState> states[] = {
        {-1, PurchaseState::Failed}, {0, PurchaseState::Unspecified}, {1, PurchaseState::Succeeded},
        {2, PurchaseState::Pending}, {3, PurchaseState::Unspecified}, {-7, PurchaseState::Unspecified}};
    for (const auto& [code, state] : states)
        EXPECT_EQ(ResolvePurchaseState(code), state) << code;
    // None is the answer for 0 but also for 5, 6, 8 and 12, so a reason of None does not by itself
    // mean success. The state has to be read along with it.
    const std::pair<int, PurchaseFailureReason> codes[] = {{-2, PurchaseFailureReason::PurchasingUnavailable},
                                                           {-1, PurchaseFailureReason::PurchasingUnavailable},
                                                           {0, PurchaseFailureReason::None},
                                                           {1, PurchaseFailureReason::UserCancelled},
                                                           {2, PurchaseFailureReason::PurchasingUnavailable},
                                                           {3, PurchaseFailureReason::PurchasingUnavailable},
                                                           {4, PurchaseFailureReason::ProductNotConfigured},
                                                           {5, PurchaseFailureReason::None},
                                                           {6, PurchaseFailureReason::None},
                                                           {7, PurchaseFailureReason::AlreadyOwned},
                                                           {8, PurchaseFailureReason::None},
                                                           {12, PurchaseFailureReason::None}};
    for (const auto& [code, reason] : codes)
        EXPECT_EQ(ResolvePurchaseFailureReason(code), reason) << code;
    // The lookup depends only on the text here, so a default-constructed product with no data is
    // enough.
    const GoogleProduct product;
    // Case is ignored, as "IAP" and "iap" show, and unknown or empty text gives None. One-time
    // products resolve to Consumable; the text does not single out non-consumables. The fixture
    // describes no_ads as "IAP" as well, yet a later test sees it acknowledged rather than
    // consumed.
    const std::pair<const char*, Iap::ProductType> types[] = {
        {"IAP", Iap::ProductType::Consumable},
        {"iap", Iap::ProductType::Consumable},
        {"subscription", Iap::ProductType::Subscription},
        {"inapp", Iap::ProductType::None},
        {"", Iap::ProductType::None}};
    for (const auto& [text, type] : types)
        EXPECT_EQ(product.ResolveProductType(text), type) << text;
}

TEST(GoogleStoreTables, TheAcknowledgedEntryOfAPurchaseText) {
    // Both the JSON value true and the text "TRUE" count, but no other text does. A missing entry,
    // a root that is not an object, truncated JSON and empty text all read as false instead of
    // raising an error.
    const std::pair<const char*, bool> cases[] = {
        {R"({"acknowledged": true})", true},   {R"({"acknowledged": "TRUE"})", true},
        {R"({"acknowledged": false})", false}, {R"({"acknowledged": "yes"})", false},
        {R"({"other": true})", false},         {R"([true])", false},
        {"{\"acknowledged\": tr", false},      {"", false}};
    for (const auto& [text, acknowledged] : cases)
        EXPECT_EQ(GooglePurchase::ReadAcknowledged(text), acknowledged) << text;
}

TEST(GoogleStoreTables, APluginObjectWithAMissingOrMistypedFieldReadsEmptyWithAWarning) {
    LogCapture log;
    NativePlugins::NativeObject object("com.example.Purchase");
    // One field is right, one holds text where a long is read, and orderId is never set. The reads
    // below must return 1, 0 and an empty string, and the two bad reads must each log their own
    // warning.
    object.Set("state", std::int32_t{1}).Set("purchaseTime", std::string("soon"));
    EXPECT_EQ(object.GetInt("state"), 1);
    EXPECT_EQ(object.GetLong("purchaseTime"), 0);
    EXPECT_EQ(object.GetString("orderId"), "");
    EXPECT_TRUE(log.Contains(
        "The field 'purchaseTime' of the plug-in object com.example.Purchase is not of type long."));
    EXPECT_TRUE(log.Contains("The plug-in object com.example.Purchase has no field 'orderId'."));
}

TEST(GoogleStore, TheInventoryAsksOneTimeProductsAndSubscriptionsApartAndTrimsThePrices) {
    GoogleStore store;
    store.Start();
    EXPECT_EQ(store.Take(), Strings{"ProductsReady"});
    const auto calls = NativePlugins::PluginSimulation::Current().CallLog(
        NativePlugins::IInAppPurchasesPlugin::ClassName, "queryInventory");
    ASSERT_EQ(calls.size(), 1U);
    // The configured products are split by type and keep their catalogue order. The ghost product
    // is asked for as well, since the service learns that the store lacks it only from the answer.
    EXPECT_EQ(calls[0].values[0].text, "[store.no_ads, store.coins, store.ghost]");
    EXPECT_EQ(calls[0].values[1].text, "[store.vip, store.vip_plus]");
    const auto coins = store.service->GetProduct("coins");
    ASSERT_NE(coins, nullptr);
    // The displayed price keeps the store's text, while the trimmed price loses the currency sign
    // and the space before it but keeps the spacing and comma inside the number.
    EXPECT_EQ(coins->Price(), "1 234,99 zł");
    EXPECT_EQ(coins->TrimmedPrice(), "1 234,99");
    EXPECT_EQ(coins->CurrencyCode(), "PLN");
    // A configured product the store did not describe is still returned, not null, and is told
    // apart only by Initialized being false.
    EXPECT_FALSE(store.service->GetProduct("ghost")->Initialized());
}

// Each outcome of a buy, under manual finalization: what the listeners get and what the store calls.
TEST(GoogleStore, EachOutcomeOfABuy) {
    // The answer is the JSON value of the scenario's "purchase" member, and stored is the number
    // of entries the simulated store holds afterwards. A pending purchase already counts as 1, and
    // a cancelled or refused one leaves 0. The ghost product fails with its own id because it is
    // configured, whereas "nothing" is not in the configuration and so reports no product.
    // SubscriptionStarted follows a success of vip but not its pending state.
    const struct {
        const char* product;
        const char* answer;
        Strings events;
        std::size_t stored;
    } cases[] = {
        {"no_ads", R"({"outcome": "success"})", {"WillPurchase no_ads", "Updated no_ads Succeeded"}, 1},
        {"no_ads",
         R"({"outcome": "cancel"})",
         {"WillPurchase no_ads", "Updated no_ads Failed UserCancelled"},
         0},
        {"no_ads",
         R"({"outcome": "alreadyOwned"})",
         {"WillPurchase no_ads", "Updated no_ads Failed AlreadyOwned restored"},
         0},
        {"no_ads",
         R"({"outcome": "networkError"})",
         {"WillPurchase no_ads", "Updated no_ads Failed PurchasingUnavailable"},
         0},
        {"no_ads",
         R"({"outcome": "pending", "values": {"then": "success"}})",
         {"WillPurchase no_ads", "Updated no_ads Pending"},
         1},
        {"ghost",
         R"({"outcome": "success"})",
         {"WillPurchase ghost", "Updated ghost Failed ProductNotConfigured"},
         0},
        {"nothing",
         R"({"outcome": "success"})",
         {"WillPurchase nothing", "Updated <none> Failed ProductNotConfigured"},
         0},
        {"vip",
         R"({"outcome": "success"})",
         {"WillPurchase vip", "Updated vip Succeeded", "SubscriptionStarted vip"},
         1},
        {"vip",
         R"({"outcome": "pending", "values": {"then": "success"}})",
         {"WillPurchase vip", "Updated vip Pending"},
         1},
    };
    for (const auto& c : cases) {
        // Each case gets its own store, so entries and call counts start from zero. For the cancel
        // case the text becomes "purchase": {"outcome": "cancel"}.
        GoogleStore store({.storeMethods = std::string(R"("purchase": )") + c.answer, .automatic = false});
        store.Start();
        store.Take();
        store.service->Purchase(c.product);
        store.Pump();
        EXPECT_EQ(store.Take(), c.events) << c.product << " " << c.answer;
        EXPECT_EQ(store.plugin->Entries().size(), c.stored) << c.answer;
        // With automatic finalization off, even the successful cases must leave both finishing
        // calls to the caller.
        EXPECT_EQ(store.Calls("acknowledge") + store.Calls("consume"), 0U);
    }
}

// Finalized comes before Updated in both lists, so a listener of the update receives a purchase
// that is already marked finalized. The product's type selects the store call: acknowledge for
// no_ads, consume for coins.
TEST(GoogleStore, AutomaticFinalizationAcknowledgesANonConsumableAndConsumesAConsumableBeforeReporting) {
    GoogleStore store;
    store.Start();
    store.Take();
    store.service->Purchase("no_ads");
    store.Pump();
    EXPECT_EQ(store.Take(), (Strings{"WillPurchase no_ads", "WillFinalize", "Finalized no_ads",
                                     "Updated no_ads Succeeded finalized"}));
    store.service->Purchase("coins");
    store.Pump();
    EXPECT_EQ(store.Take(), (Strings{"WillPurchase coins", "WillFinalize", "Finalized coins",
                                     "Updated coins Succeeded finalized"}));
    // The counts cover both purchases, so one of each also proves that neither product was
    // finished by both calls.
    EXPECT_EQ(store.Calls("acknowledge"), 1U);
    EXPECT_EQ(store.Calls("consume"), 1U);
    // Entries stand in order of purchase: index 0 is no_ads, which stays owned, and index 1 is
    // coins, which remains listed but as consumed.
    const auto entries = store.plugin->Entries();
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_TRUE(entries[0].acknowledged);
    EXPECT_EQ(entries[0].state, "owned");
    EXPECT_EQ(entries[1].state, "consumed");
    // Owned and not consumed: the store answers a second buy with 7; the consumable sells again.
    store.service->Purchase("no_ads");
    store.Pump();
    EXPECT_EQ(store.Take(), (Strings{"WillPurchase no_ads", "Updated no_ads Failed AlreadyOwned restored"}));
}

TEST(GoogleStore, ARepeatedReportIsFinalizedOnceAndRaisesNothingNew) {
    // The store delivers the same purchase three times while the acknowledge answer is held back
    // for 0.1, so repeats can arrive before the first finalization has ended.
    GoogleStore store({.storeMethods = R"("purchase": {"outcome": "duplicate", "values": {"copies": 3}},
                                        "acknowledge": {"delay": 0.1})"});
    store.Start();
    store.Take();
    store.service->Purchase("no_ads");
    // Twenty frames instead of the default three leave time for the delayed acknowledge to answer.
    store.Pump(20);
    EXPECT_EQ(store.Take(), (Strings{"WillPurchase no_ads", "WillFinalize", "Finalized no_ads",
                                     "Updated no_ads Succeeded finalized"}));
    EXPECT_EQ(store.Calls("acknowledge"), 1U);
    // A restore afterwards lists it acknowledged: it comes back finalized, not acknowledged again.
    store.service->RestorePurchases();
    store.Pump();
    // A single RestorePurchases call raises WillRestore twice, and the expected lists of the other
    // restore tests count on that too.
    EXPECT_EQ(store.Take(), (Strings{"WillRestore", "WillRestore",
                                     "Updated no_ads Succeeded restored finalized", "Restored"}));
    EXPECT_EQ(store.Calls("acknowledge"), 1U);
}

TEST(GoogleStore, APendingPurchaseEndsAtItsDelayOrAtTheNextConnection) {
    {
        GoogleStore store(
            {.storeMethods =
                 R"("purchase": {"outcome": "pending", "values": {"then": "success", "pendingDelay": 0.5}})"});
        store.Start();
        store.Take();
        store.service->Purchase("no_ads");
        // The default three frames are shorter than the pending delay of 0.5, so only the Pending
        // update is seen here. The 40 frames further down outlast it, and finalization starts only
        // then.
        store.Pump();
        EXPECT_EQ(store.Take(), (Strings{"WillPurchase no_ads", "Updated no_ads Pending"}));
        store.Pump(40);
        EXPECT_EQ(store.Take(),
                  (Strings{"WillFinalize", "Finalized no_ads", "Updated no_ads Succeeded finalized"}));
    }
    {
        // No pendingDelay is given, so this purchase stays pending until a service connects again,
        // and then ends in failure.
        GoogleStore store(
            {.storeMethods = R"("purchase": {"outcome": "pending", "values": {"then": "failure"}})"});
        store.Start();
        store.service->Purchase("no_ads");
        store.Pump();
        store.Take();
        // The old service is shut down and replaced while the plug-in stays the same, so the
        // pending entry survives into the new connection.
        store.service->Deinitialize();
        store.NewService();
        store.Start();
        // The store says so as it connects, before the products are built: a failure without product.
        EXPECT_EQ(store.Take(), (Strings{"Updated <none> Failed None", "ProductsReady"}));
        // A pending purchase that ends in failure is removed from the store, unlike a consumed
        // one, which stays listed.
        EXPECT_TRUE(store.plugin->Entries().empty());
    }
}

TEST(GoogleStore, AReportLostWithTheRunArrivesAtTheNextConnection) {
    // With this outcome the store records the purchase but the running service gets no report,
    // which is why WillPurchase below has no Updated after it.
    GoogleStore store({.storeMethods = R"("purchase": {"outcome": "restart"})"});
    store.Start();
    store.service->Purchase("no_ads");
    store.Pump();
    EXPECT_EQ(store.Take(), (Strings{"ProductsReady", "WillPurchase no_ads"}));
    store.service->Deinitialize();
    store.NewService();
    // These are the steps of Start written out, to show that the late report arrives in the first
    // pump, before InitializeProducts is called.
    store.service->Initialize();
    store.Pump();
    // The report comes before the products are known: no product, nothing to report. The restore
    // finds the purchase.
    store.service->InitializeProducts();
    store.Pump();
    store.service->RestorePurchases();
    store.Pump();
    // WillFinalize is raised while the restore is still running, but the acknowledge answers
    // later. Restored therefore comes before Finalized, and Updated waits until finalization is
    // done.
    EXPECT_EQ(store.Take(),
              (Strings{"ProductsReady", "WillRestore", "WillRestore", "WillFinalize", "Restored",
                       "Finalized no_ads", "Updated no_ads Succeeded restored finalized"}));
    EXPECT_EQ(store.Calls("acknowledge"), 1U);
}

TEST(GoogleStore, AReportTheStoreDidNotSignIsRefusedAndNeverFinalized) {
    LogCapture log;
    // The purchase itself succeeds at the store; only the signature on its report is wrong.
    GoogleStore store({.storeMethods = R"("purchase": {"values": {"forged": true}})"});
    store.Start();
    store.Take();
    store.service->Purchase("no_ads");
    store.Pump();
    // The refusal reaches listeners as a failed purchase whose reason is None, and nothing is left
    // in the service's cache.
    EXPECT_EQ(store.Take(), (Strings{"WillPurchase no_ads", "Updated no_ads Failed None"}));
    EXPECT_EQ(store.Calls("acknowledge"), 0U);
    EXPECT_TRUE(store.service->Purchases().Empty());
    EXPECT_TRUE(log.Contains("The store's signature does not match the purchase"));
    // The store did keep the entry, so its token can be read here and searched for in the log. The
    // token must appear there in redacted form only.
    const auto token = store.plugin->Entries().at(0).purchaseToken;
    EXPECT_FALSE(log.Contains(token));
    EXPECT_TRUE(log.Contains(Velmora::Diagnostics::Redaction::Redact(token)));
}

TEST(GoogleStore, WithoutAKeyReportsAreTakenWithAWarning) {
    LogCapture log;
    // This uses the same forged report as the test above, but without a configured key it runs
    // through finalization to Succeeded. The warning is already logged during Start, before any
    // purchase.
    GoogleStore store({.storeMethods = R"("purchase": {"values": {"forged": true}})", .publicKey = false});
    store.Start();
    EXPECT_TRUE(log.Contains("No store public key is configured"));
    store.Take();
    store.service->Purchase("no_ads");
    store.Pump();
    EXPECT_EQ(store.Take(), (Strings{"WillPurchase no_ads", "WillFinalize", "Finalized no_ads",
                                     "Updated no_ads Succeeded finalized"}));
}

TEST(GoogleStore, TheStoreRefusesASecondAcknowledgeAndAnUnknownConsumeAndTheBridgeIgnoresAnUncachedToken) {
    LogCapture log;
    // Automatic finalization is off so that the test chooses when each acknowledge and consume
    // happens.
    GoogleStore store({.automatic = false});
    store.Start();
    store.service->Purchase("no_ads");
    store.Pump();
    const auto token = store.plugin->Entries().at(0).purchaseToken;
    store.Take();
    // The token alone is enough to finalize, because the service finds the purchase in its cache.
    // No Updated event follows a finalization asked for by hand.
    store.service->Finalize(token);
    store.Pump();
    EXPECT_EQ(store.Take(), (Strings{"WillFinalize", "Finalized no_ads"}));
    // Asked of the store directly: the store says no, and the service learns of it.
    store.plugin->acknowledge("store.no_ads", token);
    store.Pump();
    EXPECT_EQ(store.Take(), (Strings{"FinalizeFailed no_ads"}));
    EXPECT_TRUE(log.Contains("Purchase already acknowledged (ERROR, 6)"));
    store.plugin->consume("store.coins", "no-such-token");
    store.Pump();
    EXPECT_EQ(store.Take(), (Strings{"FinalizeFailed coins"}));
    EXPECT_TRUE(log.Contains("Item not owned (ITEM_NOT_OWNED, 8)"));
    // A success for a token the service never cached: logged, ignored.
    store.service->Purchase("coins");
    store.Pump();
    // Index 1 is coins, because no_ads was bought first and is still listed.
    const auto coins = store.plugin->Entries().at(1).purchaseToken;
    // The new service starts with an empty cache, and without a restore nothing puts the coins
    // purchase into it.
    store.service->Deinitialize();
    store.NewService();
    store.Start();
    store.Take();
    store.plugin->consume("store.coins", coins);
    store.Pump();
    EXPECT_TRUE(store.Take().empty());
    EXPECT_TRUE(log.Contains("No cached purchase for ProductId: store.coins"));
}

TEST(GoogleStore, CallsBeforeTheConnectionFailAndAnswersAfterDeinitializeChangeNothing) {
    // The connection answers only after a delay of 1.0, so the three calls below and their pump
    // all run before it exists.
    GoogleStore store({.storeMethods = R"("initialize": {"delay": 1.0})"});
    store.service->Initialize();
    store.service->InitializeProducts();
    store.service->Purchase("no_ads");
    store.Pump();
    // Products are not described yet: only the product's id resolves, and the store says -1.
    EXPECT_EQ(store.Take(), (Strings{"WillPurchase no_ads", "Updated no_ads Failed PurchasingUnavailable"}));
    // Seventy frames carry the test past the connection delay. The earlier InitializeProducts
    // raised neither ProductsReady nor ProductsFailed, so the products have to be asked for again.
    store.Pump(70);
    store.service->InitializeProducts();
    store.Pump();
    EXPECT_EQ(store.Take(), Strings{"ProductsReady"});
    store.service->Purchase("no_ads");
    // The store's report is on its way to the main thread when the service ends.
    store.service->Deinitialize();
    // This pump gives the queued report its chance to run. No Updated event and no cached purchase
    // may come of it, since the service has ended.
    store.Pump();
    EXPECT_EQ(store.Take(), Strings{"WillPurchase no_ads"});
    EXPECT_TRUE(store.service->Purchases().Empty());
}

TEST(GoogleStore, AnAutomaticRestoreFollowsTheFirstDescriptionOnly) {
    GoogleStore store({.restoreAutomatically = true});
    store.Start();
    EXPECT_EQ(store.Take(), (Strings{"ProductsReady", "WillRestore", "WillRestore", "Restored"}));
    // Products can be described again on the same service, but the second time raises
    // ProductsReady alone, with no restore behind it.
    store.service->InitializeProducts();
    store.Pump();
    EXPECT_EQ(store.Take(), Strings{"ProductsReady"});
}

TEST(GoogleStore, ABuyInASubscriptionGroupReplacesItsLatestActiveMember) {
    GoogleStore store({.automatic = false, .groups = R"([{"productIds": ["vip", "vip_plus"]}])"});
    store.Start();
    const auto now = Runtime::CurrentClock().UtcNow();
    // Times count in units of 100 nanoseconds, 10,000,000 to a second, so an hour is
    // 36,000,000,000.
    constexpr std::int64_t hour = 3600LL * 10'000'000;
    // Puts a vip purchase straight into the service's cache without going through the store, with
    // a chosen purchase time and a subscription that ends an hour after or an hour before now. The
    // end decides whether it is active, and the purchase time which one is latest.
    const auto cache = [&](const char* token, std::int64_t time, bool active) {
        NativePlugins::NativeObject report("com.example.Purchase");
        report.Set("state", std::int32_t{1}).Set("purchaseToken", std::string(token)).Set("restored", false);
        report.Set("originalJson", std::string())
            .Set("signature", std::string())
            .Set("orderId", std::string());
        report.Set("productId", std::string("store.vip")).Set("purchaseTime", time);
        auto purchase = store.service->CreateAndroidPurchase(report);
        purchase->SetSubscriptionInfo(
            std::make_shared<Iap::SubscriptionInfo>(Velmora::DateTime{now + (active ? hour : -hour)}));
        store.service->PurchaseCache().Add(token, purchase);
    };
    // Joins the arguments of the newest purchase call with spaces: the store id alone for a plain
    // buy, or followed by the replaced product and its token. At least one purchase must have been
    // logged, since back needs an element. The call is logged within Purchase itself, so no
    // pumping is needed before reading it.
    const auto lastPurchase = [] {
        const auto calls = NativePlugins::PluginSimulation::Current().CallLog(
            NativePlugins::IInAppPurchasesPlugin::ClassName, "purchase");
        std::string text;
        for (const auto& value : calls.back().values)
            text += (text.empty() ? "" : " ") + value.text;
        return text;
    };
    // This one has the highest purchase time, 3000, but has ended, so it must not be replaced.
    // Recency counts only among active purchases.
    cache("expired", 3000, false);
    store.service->Purchase("vip_plus");
    EXPECT_EQ(lastPurchase(), "store.vip_plus");
    cache("older", 1000, true);
    // Both cached members are active now, and 2000 beats 1000, so the token passed on is "latest".
    cache("latest", 2000, true);
    store.service->Purchase("vip_plus");
    EXPECT_EQ(lastPurchase(), "store.vip_plus store.vip latest");
    // A second buy of the active one replaces it too.
    store.service->Purchase("vip");
    EXPECT_EQ(lastPurchase(), "store.vip store.vip latest");
}

// An Android store that keeps no state of its own for non-consumables: they are finalized here,
// one frame later.
class LocalStore final
    : public Iap::Android::AndroidInAppPurchasesService<
          GooglePurchase, Iap::Android::GooglePlayStore::GoogleFailedPurchase, GoogleProduct> {
public:
    // Public, so that the test can fill in products and switches before it calls
    // InitializeProducts.
    std::shared_ptr<Iap::Android::Configuration::AndroidInAppPurchasesConfigNode> node =
        std::make_shared<Iap::Android::GooglePlayStore::Configuration::GooglePlayStoreConfigNode>();
    [[nodiscard]] bool TestMode() const override { return false; }
    [[nodiscard]] std::shared_ptr<Iap::Android::Configuration::AndroidInAppPurchasesConfigNode>
    AndroidConfigNode() const override {
        return node;
    }
    [[nodiscard]] std::string ClassName() const override { return "LocalStore"; }

protected:
    // There is no native side, so a finalization that succeeds on this class has been carried out
    // by the shared service alone.
    [[nodiscard]] Iap::Android::AndroidInAppPurchasesNativeProxy* NativeProxy() const override {
        return nullptr;
    }
};

TEST(AndroidStore, ANonConsumableIsFinalizedOnTheNextFrame) {
    Velmora::Utility::ThreadUtility::SetMainThreadId();
    Runtime::TestHost host;
    auto behaviourHost = std::make_shared<Velmora::Engine::BehaviourHostService>();
    behaviourHost->Initialize();
    // The host is installed globally for this test and taken out again at the end, before it is
    // deinitialized, so that no later test finds it.
    Velmora::Core::BehaviourHost(behaviourHost);
    LocalStore store;
    store.node->products = {{"no_ads", "store.no_ads", Iap::ProductType::NonConsumable}};
    // Automatic finalization is off, so the explicit Finalize below is the only request.
    store.node->shouldFinalizePurchasesAutomatically = false;
    store.InitializeProducts();
    auto purchase = store.CreatePurchase(Iap::Purchase::Args{"no_ads", "token-1"});
    store.PurchaseCache().Add("token-1", purchase);
    std::vector<std::uint64_t> finalizedAt;
    auto connection = store.PurchaseFinalizationSucceeded().Add(
        [&](const std::shared_ptr<Iap::IPurchase>&) { finalizedAt.push_back(Runtime::Time::frameCount()); });
    // The frame is noted before asking. If that is frame 5, the list must be exactly {6}, which
    // rules out an answer in the same frame as well as a second event.
    const auto asked = Runtime::Time::frameCount();
    store.Finalize(purchase);
    // Finalize only schedules the work, so the flag must still be false when the call returns.
    EXPECT_FALSE(purchase->Finalized());
    host.RunFrames(1);
    EXPECT_TRUE(purchase->Finalized());
    EXPECT_EQ(finalizedAt, std::vector<std::uint64_t>{static_cast<std::uint64_t>(asked + 1)});
    Velmora::Core::BehaviourHost(nullptr);
    behaviourHost->Deinitialize();
}

} // namespace
} // namespace Testing
