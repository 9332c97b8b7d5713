/*
 * Tests the purchase service that is common to the stores: products built from configuration,
 * finalization of purchases, and subscriptions kept in local storage. A small store subclass lets
 * each test play both sides, calling the service as the game would and then its On... methods as
 * the store would. An event log turns the service's events into text so that their order can be
 * compared. The clock and the preferences store are global and are replaced for each test, and
 * preferences live in a temporary folder, so a restart can be staged by opening it again.
 * Purchases refer to configured products, so InitializeProducts comes before them.
 */
#include "purchases/InAppPurchasesService.h"
#include "purchases/SubscriptionInfo.h"
#include "purchases/google/GooglePlayStoreConfigNode.h"
#include "runtime/prefs/PreferencesStore.h"
#include "runtime/time/Clock.h"
#include "tests/purchases/PurchaseTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace Testing;
using Iap::ProductType;
using Iap::PurchaseFailureReason;
using Iap::PurchaseState;
using Velmora::InAppPurchases::Configuration::InAppPurchasesConfigNode;

// The virtual clock starts at this fixed time, so expiry times are exact and can be compared with
// the stored text.
constexpr Runtime::Ticks Now = Runtime::VirtualClock::kDefaultStart;
constexpr Runtime::Ticks Hour = 3600 * Runtime::kTicksPerSecond;

using TestNode = Velmora::InAppPurchases::Android::GooglePlayStore::Configuration::GooglePlayStoreConfigNode;

// A store layer that remembers what it was asked and lets the test answer for the store.
class TestStoreService : public Iap::InAppPurchasesService<TestPurchase, TestFailedPurchase, TestProduct> {
public:
    std::shared_ptr<TestNode> node = std::make_shared<TestNode>();
    bool autoRestore = false;
    // Counts how often the store was asked for its products, which shows when a call was answered
    // without it.
    int queries = 0;
    std::vector<std::string> finalized; // tokens sent to the store

    [[nodiscard]] std::shared_ptr<InAppPurchasesConfigNode> ConfigNode() const override { return node; }
    [[nodiscard]] bool TestMode() const override { return false; }
    [[nodiscard]] std::string ClassName() const override { return "TestStoreService"; }
    // The preflight decides whether a request goes out, so a null purchase never reaches Token(),
    // and finalized lists requests sent, not finalizations completed. This override hides the base
    // class's other Finalize overloads; the using declaration below brings back the one that takes
    // a token.
    void Finalize(const std::shared_ptr<Iap::IPurchase>& purchase) override {
        if (PreflightFinalization(purchase))
            finalized.push_back(purchase->Token());
    }
    using InAppPurchasesServiceCore::Finalize;

    // The store's answers.
    void Describe(const std::string& id, const std::string& price) {
        // Needs InitializeProducts first, which creates the products, and has to come before
        // OnQueryInventorySucceeded, which looks for described ones. Trimming drops the currency
        // sign: US$0.99 becomes 0.99.
        auto& product = dynamic_cast<TestProduct&>(*GetProduct(id));
        product.SetDetails(price, 1.0, "USD");
        product.TrimPrice();
    }
    std::shared_ptr<TestPurchase> Bought(const std::string& id, const std::string& token,
                                         PurchaseState state = PurchaseState::Succeeded) {
        // Uses the service's own factory, then puts the purchase in the cache under its token.
        // Nothing is announced until the test calls OnPurchaseUpdated, so a test can still change
        // the purchase or save it silently.
        auto purchase = std::dynamic_pointer_cast<TestPurchase>(CreatePurchase(Iap::Purchase::Args{id, token}));
        purchase->SetState(state);
        PurchaseCache().Add(token, purchase);
        return purchase;
    }
    void Acknowledged(const std::shared_ptr<Iap::IPurchase>& purchase) {
        // Marked finalized before the service is told, so handlers of the success event see the
        // final state.
        dynamic_cast<Iap::Purchase&>(*purchase).SetFinalized(true);
        OnPurchaseFinalizationSucceeded(purchase);
    }

protected:
    [[nodiscard]] bool ShouldAutomaticallyRestorePurchases() const override { return autoRestore; }
    // No answer follows by itself: initialization stays open until the test reports success or
    // failure.
    void QueryInventory() override {
        InAppPurchasesServiceCore::QueryInventory();
        ++queries;
    }
};

// Every event of the service, in order, as "Name(argument)".
struct EventLog {
    std::vector<std::string> lines;
    // Scoped, so the handlers are disconnected when the log goes. They capture this, so the log
    // has to stay where it was built.
    std::vector<Velmora::ScopedConnection> connections;

    explicit EventLog(Iap::IInAppPurchasesService& s) {
        // One helper for each kind of event argument. The name is captured by value because the
        // handlers outlive the constructor that passes it in.
        auto plain = [&](Velmora::Event<>& event, std::string name) {
            connections.emplace_back(event.Add([this, name] { lines.push_back(name); }));
        };
        auto text = [&](Velmora::Event<std::string>& event, std::string name) {
            connections.emplace_back(event.Add([this, name](std::string value) { lines.push_back(name + "(" + value + ")"); }));
        };
        auto purchase = [&](Velmora::Event<std::shared_ptr<Iap::IPurchase>>& event, std::string name) {
            connections.emplace_back(event.Add([this, name](std::shared_ptr<Iap::IPurchase> p) {
                // State and token are read as the event fires, so later changes to the purchase do
                // not alter the line. An empty token leaves a blank before the bracket.
                lines.push_back(name + "(" + std::string(Iap::ToString(p->State())) + " " + p->Token() + ")");
            }));
        };
        plain(s.WillInitializeProducts(), "WillInitializeProducts");
        plain(s.ProductsInitializationSucceeded(), "ProductsInitializationSucceeded");
        plain(s.ProductsInitializationFailed(), "ProductsInitializationFailed");
        plain(s.WillRestorePurchases(), "WillRestorePurchases");
        text(s.WillPurchase(), "WillPurchase");
        purchase(s.PurchaseUpdated(), "PurchaseUpdated");
        text(s.WillFinalizePurchase(), "WillFinalizePurchase");
        purchase(s.PurchaseFinalizationSucceeded(), "PurchaseFinalizationSucceeded");
        text(s.PurchaseFinalizationFailed(), "PurchaseFinalizationFailed");
        text(s.SubscriptionEnded(), "SubscriptionEnded");
    }
};

class InAppPurchasesServiceTest : public ::testing::Test {
protected:
    // The clock and the store are in place before the service is made, so it never sees real time
    // or another test's preferences.
    void SetUp() override {
        Runtime::SetCurrentClock(std::make_shared<Runtime::VirtualClock>(Now));
        Runtime::PreferencesStore::ResetInstance();
        ASSERT_TRUE(Runtime::PreferencesStore::Instance().Open(folder.Path()));
        service = MakeService();
    }
    void TearDown() override {
        // The store lets go of the folder here, before the fixture's members are destroyed and the
        // folder with them.
        Runtime::PreferencesStore::ResetInstance();
        Runtime::SetCurrentClock(nullptr);
    }
    static std::unique_ptr<TestStoreService> MakeService() {
        auto made = std::make_unique<TestStoreService>();
        made->node->products = {{"gold", "store.gold", ProductType::Consumable},
                                {"noads", "store.noads", ProductType::NonConsumable},
                                {"vip", "store.vip", ProductType::Subscription},
                                {"vip2", "store.vip2", ProductType::Subscription}};
        // The id missing has no product on purpose: the group must still work for the other two,
        // and the gap must be logged.
        made->node->subscriptionGroups = {{{"vip", "vip2", "missing"}}};
        return made;
    }
    // A restart: the preferences store read again from disk, a new service.
    void Restart() {
        Runtime::PreferencesStore::ResetInstance();
        ASSERT_TRUE(Runtime::PreferencesStore::Instance().Open(folder.Path()));
        // The new service gets a new node as well, so settings a test changed on the old one are
        // gone.
        service = MakeService();
    }

    TempDir folder;
    std::unique_ptr<TestStoreService> service;
};

TEST_F(InAppPurchasesServiceTest, ProductsComeFromTheConfigurationAndTheStoreAnswer) {
    EventLog events(*service);
    service->InitializeProducts();
    service->InitializeProducts(); // before the store answered: built and asked again
    EXPECT_EQ(service->queries, 2);
    ASSERT_EQ(service->Products().Size(), 4u);
    EXPECT_EQ(service->Products().begin()->first, "gold");
    // Maps a store id back to the configured id; an unknown one gives an empty string.
    EXPECT_EQ(service->GetProductId("store.vip2"), "vip2");
    EXPECT_EQ(service->GetProductId("store.none"), "");
    ASSERT_NE(service->SubscriptionCache().Find("vip"), nullptr);
    // Either member leads to the same group. The id missing has no entry because it has no
    // product, and gold has none because it is in no group.
    EXPECT_EQ(*service->SubscriptionCache().Find("vip"), *service->SubscriptionCache().Find("vip2"));
    EXPECT_EQ(service->SubscriptionCache().Find("missing"), nullptr);
    EXPECT_EQ(service->SubscriptionCache().Find("gold"), nullptr);

    // A successful answer that describes no product counts as a failure and raises
    // ProductsInitializationFailed.
    service->OnQueryInventorySucceeded(); // nothing described
    EXPECT_FALSE(service->ProductsInitialized());
    // One described product out of four is enough for success.
    service->Describe("gold", "US$0.99");
    // Setting this just before the answer is early enough: the restore starts after
    // ProductsInitializationSucceeded, not with InitializeProducts.
    service->autoRestore = true;
    service->OnQueryInventorySucceeded();
    service->OnQueryInventorySucceeded(); // a second answer: nothing more
    EXPECT_TRUE(service->ProductsInitialized());
    EXPECT_EQ(service->GetProduct("gold")->TrimmedPrice(), "0.99");
    // Once initialized, the service raises both events again without asking the store, so the
    // count stays at 2, and no second restore begins.
    service->InitializeProducts();
    EXPECT_EQ(service->queries, 2);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"WillInitializeProducts", "WillInitializeProducts",
                                                      "ProductsInitializationFailed", "ProductsInitializationSucceeded",
                                                      "WillRestorePurchases", "WillInitializeProducts",
                                                      "ProductsInitializationSucceeded"}));
    // A later failed query takes the initialized state away again.
    service->OnQueryInventoryFailed();
    EXPECT_FALSE(service->ProductsInitialized());
}

TEST_F(InAppPurchasesServiceTest, ProductWithoutTypeIsLoggedAndKept) {
    LogCapture log;
    // Added before InitializeProducts, since the products are built from the node at that call.
    service->node->products.push_back({"odd", "store.odd", ProductType::None});
    service->InitializeProducts();
    EXPECT_EQ(log.Count("TestStoreService::InitializeProducts Product with ProductId: odd was configured without its type "
                        "(ProductType = None). Check your config if it was not intended."),
              1u);
    EXPECT_EQ(service->GetProduct("odd")->Type(), ProductType::None);
    // The group warning from MakeService's unknown member, logged once with the whole group in it.
    EXPECT_EQ(log.Count("vip, vip2, missing"), 1u);
}

TEST_F(InAppPurchasesServiceTest, AutomaticFinalizationOrdersTheEvents) {
    service->InitializeProducts();
    EventLog events(*service);
    auto bought = service->Bought("noads", "t1");
    // With automatic finalization the update is held back until the store has acknowledged, so
    // PurchaseUpdated(Succeeded t1) comes after the finalization events.
    service->OnPurchaseUpdated(bought);
    service->OnPurchaseUpdated(bought); // a duplicate report while the store acknowledges
    EXPECT_EQ(service->finalized, std::vector<std::string>{"t1"});
    service->Acknowledged(bought);
    auto pending = service->Bought("gold", "t2", PurchaseState::Pending);
    // A pending purchase is not sent for finalization and is reported at once.
    service->OnPurchaseUpdated(pending);
    auto refused = service->Bought("gold", "t3");
    service->OnPurchaseUpdated(refused);
    // The store names the product here, not the token. The update that follows carries a failed
    // purchase with an empty token, not t3, hence the blank in the last line.
    service->OnPurchaseFinalizationFailed("gold");
    EXPECT_EQ(events.lines, (std::vector<std::string>{
                                "WillFinalizePurchase(t1)", "PurchaseFinalizationSucceeded(Succeeded t1)",
                                "PurchaseUpdated(Succeeded t1)", "PurchaseUpdated(Pending t2)",
                                "WillFinalizePurchase(t3)", "PurchaseFinalizationFailed(gold)", "PurchaseUpdated(Failed )"}));
    // Refused: unfinalized, and may be asked again.
    EXPECT_FALSE(refused->Finalized());
    // The refusal ended the request in flight, so t3 goes out a second time and is listed twice.
    service->Finalize("t3");
    EXPECT_EQ(service->finalized, (std::vector<std::string>{"t1", "t3", "t3"}));
}

TEST_F(InAppPurchasesServiceTest, ManualFinalizationAndItsRefusals) {
    LogCapture log;
    // The update now comes straight away, and nothing is sent until the test calls Finalize.
    service->node->shouldFinalizePurchasesAutomatically = false;
    service->InitializeProducts();
    EventLog events(*service);
    auto bought = service->Bought("noads", "t1");
    service->OnPurchaseUpdated(bought);
    EXPECT_TRUE(service->finalized.empty());
    service->Finalize("t1");
    service->Finalize("t1"); // in flight: not sent twice
    service->Acknowledged(bought);
    service->Finalize("t1"); // finalized
    service->Finalize("unknown");
    // The typed empty pointer picks the overload that takes a purchase.
    service->Finalize(std::shared_ptr<Iap::IPurchase>());
    EXPECT_EQ(service->finalized, std::vector<std::string>{"t1"});
    // Each call raises WillFinalizePurchase, even when nothing is sent. Only the repeat in flight
    // ends without a failure event; the finalized, unknown and empty ones each add
    // PurchaseFinalizationFailed.
    EXPECT_EQ(events.lines,
              (std::vector<std::string>{"PurchaseUpdated(Succeeded t1)", "WillFinalizePurchase(t1)", "WillFinalizePurchase(t1)",
                                        "PurchaseFinalizationSucceeded(Succeeded t1)", "WillFinalizePurchase(t1)",
                                        "PurchaseFinalizationFailed(t1)", "WillFinalizePurchase(unknown)",
                                        "PurchaseFinalizationFailed(unknown)", "WillFinalizePurchase()",
                                        "PurchaseFinalizationFailed()"}));
    // Two entries: one for t1 once it was finalized, one for the unknown token.
    EXPECT_EQ(log.Count("TestStoreService::Finalize No finalizable purchases found with token: #"), 2u);
    EXPECT_EQ(log.Count("TestStoreService::Finalize Provided purchase couldn't be finalized. Purchase.Token: <empty>"), 1u);
    // Tokens must not reach the log in clear text, so every line is searched for the made-up one.
    for (const auto& line : log.Texts())
        EXPECT_EQ(line.find("unknown"), std::string::npos) << line;
}

TEST_F(InAppPurchasesServiceTest, SubscriptionKeysAcrossARestart) {
    LogCapture log;
    service->InitializeProducts();
    // Of the three purchases only this one may be stored: the next has already run out, and gold
    // is no subscription.
    auto vip = service->Bought("vip", "tv");
    vip->SetSubscriptionInfo(std::make_shared<Iap::SubscriptionInfo>(Velmora::DateTime{Now + Hour}));
    auto expired = service->Bought("vip2", "tx");
    expired->SetSubscriptionInfo(std::make_shared<Iap::SubscriptionInfo>(Velmora::DateTime{Now - Hour}));
    service->Bought("gold", "tg");
    service->SaveSubscriptions();
    const auto& store = Runtime::PreferencesStore::Instance();
    // Saving must reach the disk at once, because Restart throws the store in memory away.
    EXPECT_FALSE(store.HasUnsavedChanges());
    // Two kinds of key are used: KQSUBS is the index, holding the hash of each stored product's
    // store id, and a record lies under the hash of KQSUB_ plus that id. The record holds the
    // token after pt: and the expiry in ticks after ed:.
    const auto recordKey = TestStoreService::Sha1Sum("KQSUB_store.vip");
    EXPECT_EQ(store.GetString("KQSUBS"), TestStoreService::Sha1Sum("store.vip"));
    EXPECT_EQ(store.GetString(recordKey), "pt:tv|si:ed:" + std::to_string(Now + Hour));
    EXPECT_FALSE(store.HasKey(TestStoreService::Sha1Sum("KQSUB_store.vip2")));
    // Known SHA-1 digests in upper-case hex. Stored keys are built with this function, so a change
    // in its output, even of letter case, would leave saved records unfound.
    EXPECT_EQ(TestStoreService::Sha1Sum("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(TestStoreService::Sha1Sum(""), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
    for (const auto& line : log.Texts())
        EXPECT_EQ(line.find("pt:tv"), std::string::npos) << line;

    Restart();
    EventLog events(*service);
    // Loads the stored subscriptions as well as the products, with no separate call and no
    // purchase event.
    service->InitializeProducts();
    const auto restored = service->GetPurchase("tv");
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(dynamic_cast<Iap::Purchase&>(*restored).Cached());
    EXPECT_TRUE(restored->SubscriptionInfo()->Active());
    EXPECT_EQ(restored->Product()->Id(), "vip");
    EXPECT_TRUE(events.lines == std::vector<std::string>{"WillInitializeProducts"});

    // An hour later it has run out: cached, reported ended, dropped from the index and deleted.
    Runtime::SetCurrentClock(std::make_shared<Runtime::VirtualClock>(Now + 2 * Hour));
    Restart();
    EventLog later(*service);
    service->InitializeProducts();
    // An ended subscription can still be looked up in this session; only its stored record is
    // gone.
    EXPECT_NE(service->GetPurchase("tv"), nullptr);
    EXPECT_EQ(later.lines, (std::vector<std::string>{"WillInitializeProducts", "SubscriptionEnded(vip)"}));
    EXPECT_EQ(Runtime::PreferencesStore::Instance().GetString("KQSUBS"), "");
    EXPECT_FALSE(Runtime::PreferencesStore::Instance().HasKey(recordKey));
}

TEST_F(InAppPurchasesServiceTest, StoredRecordOfACachedTokenOnlyMarksItCached) {
    service->InitializeProducts();
    auto vip = service->Bought("vip", "tv");
    vip->SetSubscriptionInfo(std::make_shared<Iap::SubscriptionInfo>(Velmora::DateTime{Now + Hour}));
    service->SaveSubscriptions();
    // Cleared by hand so that only LoadSubscriptions can set it again.
    vip->SetCached(false);
    service->node->products.clear(); // keep the cache: LoadSubscriptions alone
    service->LoadSubscriptions();
    EXPECT_TRUE(vip->Cached());
    // The purchase already in the cache stays the same object and is not added twice; the stored
    // record does not replace it.
    EXPECT_EQ(service->GetPurchase("tv"), vip);
    EXPECT_EQ(service->Purchases().Size(), 1u);
}

TEST_F(InAppPurchasesServiceTest, LocalStorageSwitchedOffReadsAndWritesNothing) {
    auto& store = Runtime::PreferencesStore::Instance();
    // A complete record with an hour left, written by hand in the saved format, so the null lookup
    // below is due to the switch and not to bad data.
    store.SetString("KQSUBS", TestStoreService::Sha1Sum("store.vip"));
    store.SetString(TestStoreService::Sha1Sum("KQSUB_store.vip"), "pt:tv|si:ed:" + std::to_string(Now + Hour));
    service->node->enableLocalSubscriptionStorage = false;
    service->InitializeProducts();
    EXPECT_EQ(service->GetPurchase("tv"), nullptr);
    service->Bought("vip2", "t2")->SetSubscriptionInfo(std::make_shared<Iap::SubscriptionInfo>(Velmora::DateTime{Now + Hour}));
    service->SaveSubscriptions();
    // The index still names vip alone: saving neither added vip2 nor cleared what was there.
    EXPECT_EQ(store.GetString("KQSUBS"), TestStoreService::Sha1Sum("store.vip"));
}

TEST_F(InAppPurchasesServiceTest, DeinitializeEmptiesTheCaches) {
    EventLog events(*service);
    bool deinitialized = false;
    Velmora::ScopedConnection c = service->Deinitialized().Add([&] { deinitialized = true; });
    service->Initialize();
    service->OnInitializationSucceeded();
    EXPECT_TRUE(service->IsInitialized());
    service->InitializeProducts();
    service->Describe("gold", "1 €");
    service->OnQueryInventorySucceeded();
    // Puts something in the purchase cache, so that finding it empty afterwards proves it was
    // cleared.
    service->Bought("gold", "t");
    service->Deinitialize();
    EXPECT_TRUE(deinitialized);
    EXPECT_FALSE(service->IsInitialized());
    EXPECT_FALSE(service->ProductsInitialized());
    EXPECT_TRUE(service->Products().Empty());
    EXPECT_TRUE(service->Purchases().Empty());
    EXPECT_TRUE(service->SubscriptionCache().Empty());
}

} // namespace
