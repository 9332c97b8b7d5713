/*
 * Checks how products, purchases and subscription states are built, read from save texts, merged
 * and printed, with no store behind them. The fixture puts a virtual clock at a fixed time and
 * fills a service with one consumable and one subscription. Purchases are built against that
 * service and find their product in it by id. Clock and products must therefore be in place before
 * a test builds its objects. The two product tests at the top need neither and run without the
 * fixture.
 */
#include "purchases/SubscriptionInfo.h"
#include "runtime/time/Clock.h"
#include "tests/purchases/PurchaseTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace Testing;
using Iap::ProductType;
using Iap::PurchaseFailureReason;
using Iap::PurchaseState;
using Iap::SubscriptionState;

// The same value starts the virtual clock in SetUp, so Now + Hour is a date ahead and Now - Hour a
// date already past.
constexpr Runtime::Ticks Now = Runtime::VirtualClock::kDefaultStart;
constexpr Runtime::Ticks Hour = 3600 * Runtime::kTicksPerSecond;

// GoogleTest builds a new fixture for each test, so a product changed by one merge does not reach
// the next test.
class PurchaseModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The current clock lives outside the fixture object, so destroying the fixture would not
        // undo this; TearDown has to.
        Runtime::SetCurrentClock(std::make_shared<Runtime::VirtualClock>(Now));
        // The map key and the product's own id are given separately and must agree: lookups go by
        // the key, while Id() answers from the product.
        service.products.Add("gold", std::make_shared<TestProduct>("gold", "com.game.gold", ProductType::Consumable));
        service.products.Add("vip", std::make_shared<TestProduct>("vip", "com.game.vip", ProductType::Subscription));
    }
    void TearDown() override { Runtime::SetCurrentClock(nullptr); }

    // Holds shared pointers, and a purchase points at the very object stored here, which the tests
    // check by comparing pointers.
    ProductsOnlyService service;
};

// Taken together, the rows ask for the first run of at least two characters that starts and ends
// with a digit and has only digits or known separators between.
TEST(ProductTrimPrice, TakesTheNumberPartOfAPriceText) {
    struct Case {
        const char* price;
        const char* trimmed; // "" when TrimPrice keeps the old value ("old")
    };
    // In "US$1,234.99" the run starts at the 1, passes the comma and the dot and ends at the last
    // 9. In "12." the dot has no digit after it, so it stays out. The bytes 0xC2 and 0xA0 form a
    // no-break space only side by side; apart, as in the broken row, they add nothing to the run.
    const Case cases[] = {
        {"US$1,234.99", "1,234.99"},
        {"1 234,99 zł", "1 234,99"},
        {"1\u00A0234,99\u00A0€", "1\u00A0234,99"}, // no-break spaces are two bytes each
        {"€5", ""},                              // a single digit is no match
        {"5 € or 12", "12"},                     // a lone digit, then a later run
        {"12.", "12"},                           // the run ends at its last digit
        {"\u00A0\u00A0", ""},
        {"", ""},
        {"\xC2 12\xA0", "12"},                    // broken UTF-8 around the number
        {"\u0661\u066B\u0669\u0669 ر.س", "\u0669\u0669"}, // the Arabic decimal sign is not in the set
        {"\u0661,\u0669\u0669", "\u0661,\u0669\u0669"},
        {"1\u202F234", "234"},                    // nor is the narrow no-break space
    };
    for (const auto& c : cases) {
        TestProduct product;
        // Without this seed, a TrimPrice that wrongly cleared the text on no match would look the
        // same as one that left it alone.
        product.SetTrimmedPrice("old");
        // Sets the full price only; the trimmed text stays "old" until TrimPrice runs.
        product.SetDetails(c.price, 0, "");
        product.TrimPrice();
        // An empty first character marks the no-match rows, so a row cannot ask for an empty
        // trimmed price.
        EXPECT_EQ(product.TrimmedPrice(), *c.trimmed ? std::string(c.trimmed) : "old") << c.price;
    }
}

// Empty texts and a zero amount lose against existing details, while the initialized flag is taken
// in both directions.
TEST(ProductUpdate, TakesNonEmptyDetailsAndRecomputesTheTrimmedPrice) {
    TestProduct mine("gold", "com.game.gold", ProductType::Consumable);
    mine.SetDetails("US$1,234.99", 1234.99, "USD", false);
    TestProduct other;
    other.SetDetails("", 0, "", true);
    // A trap: if Update copied the trimmed text, 999 would show up. The expected 1,234.99 can only
    // come from trimming the price that was kept, since nothing here calls TrimPrice.
    other.SetTrimmedPrice("999");
    mine.Update(other);
    EXPECT_EQ(mine.Price(), "US$1,234.99");
    EXPECT_EQ(mine.TrimmedPrice(), "1,234.99");
    EXPECT_DOUBLE_EQ(mine.PriceAmount(), 1234.99);
    EXPECT_EQ(mine.CurrencyCode(), "USD");
    EXPECT_EQ(mine.Type(), ProductType::Consumable);
    EXPECT_TRUE(mine.Initialized());

    // The empty id must not erase "gold", while the filled store id, price and type replace the
    // old ones.
    TestProduct store("", "com.game.gold2", ProductType::NonConsumable);
    store.SetDetails("2,49 €", 2.49, "EUR", false);
    mine.Update(store);
    EXPECT_EQ(mine.Id(), "gold");
    EXPECT_EQ(mine.StoreId(), "com.game.gold2");
    EXPECT_EQ(mine.TrimmedPrice(), "2,49");
    EXPECT_EQ(mine.Type(), ProductType::NonConsumable);
    // The flag was true after the first merge, so it is overwritten and not combined with the old
    // value.
    EXPECT_FALSE(mine.Initialized());
}

// A save text is a list of parts split by '|': "pt:" holds the token and "si:" the subscription,
// whose own fields are split by ';' with the expiry ticks under "ed:".
TEST_F(PurchaseModelTest, SaveTextsGiveTokenSubscriptionAndCachedFlag) {
    struct Case {
        std::string text;
        const char* token;
        bool hasInfo;
        Runtime::Ticks expiry;
        SubscriptionState state;
    };
    const auto ahead = std::to_string(Now + Hour);
    const auto behind = std::to_string(Now - Hour);
    // Only the first colon ends a key, so "pt:a:b" gives the token "a:b". Unknown fields such as
    // "x" and "zz" are skipped, and of two tokens the last wins. A text without "si:" gives no
    // subscription at all, but an empty "si:" still gives one, with expiry 0. One stray letter
    // after the digits spoils the whole number.
    const Case cases[] = {
        {"pt:tok|si:ed:" + ahead, "tok", true, Now + Hour, SubscriptionState::Active},
        {"pt:tok|si:ed:" + behind, "tok", true, Now - Hour, SubscriptionState::Inactive},
        {"pt:a:b|si:x;ed:" + ahead + ";zz", "a:b", true, Now + Hour, SubscriptionState::Active},
        {"pt:old|pt:new", "new", false, 0, SubscriptionState::Inactive},
        {"pt:tok", "tok", false, 0, SubscriptionState::Inactive},
        {"garbage", "", false, 0, SubscriptionState::Inactive},
        // Bad ticks read as 0, in the past.
        {"pt:t|si:ed:abc", "t", true, 0, SubscriptionState::Inactive},
        {"pt:t|si:ed:" + ahead + "x", "t", true, 0, SubscriptionState::Inactive},
        {"pt:t|si:ed:-5", "t", true, 0, SubscriptionState::Inactive},
        {"pt:t|si:ed:3155378976000000000", "t", true, 0, SubscriptionState::Inactive},
        {"pt:t|si:ed:99999999999999999999999", "t", true, 0, SubscriptionState::Inactive},
        {"pt:t|si:ed:", "t", true, 0, SubscriptionState::Inactive},
        {"pt:t|si:", "t", true, 0, SubscriptionState::Inactive},
    };
    for (const auto& c : cases) {
        // The product id is passed next to the text because the text does not contain it.
        TestPurchase purchase(service, "vip", c.text);
        EXPECT_EQ(purchase.Token(), c.token) << c.text;
        // Cached and Succeeded follow from using this constructor, not from the text: even
        // "garbage" gives both.
        EXPECT_TRUE(purchase.Cached());
        EXPECT_EQ(purchase.State(), PurchaseState::Succeeded);
        // Fatal on purpose, since the lines below dereference the pointer.
        ASSERT_EQ(purchase.SubscriptionInfo() != nullptr, c.hasInfo) << c.text;
        EXPECT_EQ(purchase.Product(), *service.products.Find("vip"));
        // In rows without a subscription, the expiry and state columns are fillers and are not
        // compared.
        if (c.hasInfo) {
            EXPECT_EQ(purchase.SubscriptionInfo()->ExpiryDate().ticks, c.expiry) << c.text;
            EXPECT_EQ(purchase.SubscriptionInfo()->State(), c.state) << c.text;
            // A subscription read from text is never live here, even when its expiry is still
            // ahead.
            EXPECT_FALSE(purchase.SubscriptionInfo()->Live());
        }
    }
}

// Writing and reading are checked apart: first the exact text, then a purchase rebuilt from such a
// text.
TEST_F(PurchaseModelTest, SaveTextRoundTrips) {
    TestPurchase purchase(service, Iap::Purchase::Args{"vip", "tok|en"});
    purchase.SetSubscriptionInfo(std::make_shared<Iap::SubscriptionInfo>(Velmora::DateTime{Now + Hour}));
    EXPECT_EQ(purchase.GetSaveData(), "pt:tok|en|si:ed:" + std::to_string(Now + Hour));
    // The read-back uses a token without '|', the character that separates the parts.
    TestPurchase plain(service, Iap::Purchase::Args{"vip", "token"});
    plain.SetSubscriptionInfo(std::make_shared<Iap::SubscriptionInfo>(Velmora::DateTime{Now + Hour}));
    TestPurchase back(service, "vip", plain.GetSaveData());
    EXPECT_EQ(back.Token(), "token");
    EXPECT_EQ(back.SubscriptionInfo()->ExpiryDate().ticks, Now + Hour);
    // The text carries just the expiry, so the active state is worked out again from the date and
    // the clock.
    EXPECT_TRUE(back.SubscriptionInfo()->Active());
}

TEST_F(PurchaseModelTest, ConstructorsResolveTheProductOrLogAnError) {
    // Has to exist before the purchases, because their constructors write the messages counted
    // below.
    Testing::LogCapture log;
    TestPurchase byId(service, "gold");
    EXPECT_EQ(byId.State(), PurchaseState::Succeeded);
    EXPECT_EQ(byId.Product()->StoreId(), "com.game.gold");
    TestPurchase byArgs(service, Iap::Purchase::Args{"gold", "t1"});
    EXPECT_EQ(byArgs.Token(), "t1");
    EXPECT_FALSE(byArgs.Cached());
    // An id that is not in the map does not throw: the purchase exists with a null product and one
    // message is logged.
    TestPurchase unknown(service, "nope");
    EXPECT_EQ(unknown.Product(), nullptr);
    TestPurchase empty(service, "");
    EXPECT_EQ(empty.Product(), nullptr);
    // The leading "TestPurchase" is the name the test class hands to its base constructor.
    EXPECT_EQ(log.Count("TestPurchase::Update No initialized products found with Id=nope, please check the config!"), 1u);
    EXPECT_EQ(log.Count("TestPurchase::Update No initialized products found with Id=, please check the config!"), 1u);
    // Built without a service, so there is no id to look up; the merge test uses such blanks as
    // its starting point.
    TestPurchase blank;
    EXPECT_EQ(blank.State(), PurchaseState::Unspecified);
    EXPECT_EQ(blank.Date().ticks, 0);
}

TEST_F(PurchaseModelTest, FailedAndPendingPurchases) {
    const PurchaseFailureReason reasons[] = {PurchaseFailureReason::None, PurchaseFailureReason::PurchasingUnavailable,
                                             PurchaseFailureReason::ProductNotConfigured, PurchaseFailureReason::AlreadyOwned,
                                             PurchaseFailureReason::UserCancelled, PurchaseFailureReason::ConsumeFailed};
    // Restored is derived from the reason: only AlreadyOwned sets it, although the state is Failed
    // for every reason.
    for (const auto reason : reasons) {
        TestFailedPurchase failed(service, "gold", reason);
        EXPECT_EQ(failed.State(), PurchaseState::Failed);
        EXPECT_EQ(failed.FailureReason(), reason);
        EXPECT_EQ(failed.Restored(), reason == PurchaseFailureReason::AlreadyOwned);
        EXPECT_NE(failed.Product(), nullptr);
    }
    Iap::PendingPurchase pending(service, "gold");
    EXPECT_EQ(pending.State(), PurchaseState::Pending);
    EXPECT_EQ(pending.Product()->Id(), "gold");
}

// One purchase goes through all the cases in order, so each case starts from what the earlier ones
// left behind.
TEST_F(PurchaseModelTest, MergeTakesTheNewerReportFieldByField) {
    auto mine = std::make_shared<TestPurchase>(service, Iap::Purchase::Args{"gold", "t1"});
    mine->SetDate({Now});
    mine->SetBaseCost("1");
    // Starts as true so that the first case can show a blank purchase's false replacing it.
    mine->SetCached(true);
    // Gives the third case an existing subscription state to update.
    mine->SetSubscriptionInfo(std::make_shared<Iap::SubscriptionInfo>(Velmora::DateTime{Now + Hour}));

    struct Case {
        const char* name;
        std::function<void(TestPurchase&)> other;
        std::function<void(const TestPurchase&)> check;
    };
    // An empty token, date or cost in the other purchase means "not reported" and keeps the old
    // value. Flags have no such empty value, so false is taken as well: the first case turns
    // Cached from true to false.
    const Case cases[] = {
        {"empty other keeps texts and dates, takes state and flags",
         [](TestPurchase& o) { o.SetState(PurchaseState::Pending); },
         [&](const TestPurchase& m) {
             EXPECT_EQ(m.State(), PurchaseState::Pending);
             EXPECT_EQ(m.Token(), "t1");
             EXPECT_EQ(m.Date().ticks, Now);
             EXPECT_EQ(m.BaseCost(), "1");
             EXPECT_FALSE(m.Cached());
             EXPECT_FALSE(m.Restored());
             EXPECT_NE(m.Product(), nullptr);
             EXPECT_NE(m.SubscriptionInfo(), nullptr);
         }},
        {"texts, dates and flags taken",
         [](TestPurchase& o) {
             o.SetToken("t2");
             o.SetDate({Now + 5});
             o.SetBaseCost("2");
             o.SetRestored(true);
             o.SetSandboxed(true);
             o.SetFinalized(true);
             o.SetCached(true);
         },
         [&](const TestPurchase& m) {
             EXPECT_EQ(m.Token(), "t2");
             EXPECT_EQ(m.Date().ticks, Now + 5);
             EXPECT_EQ(m.BaseCost(), "2");
             EXPECT_TRUE(m.Restored());
             EXPECT_TRUE(m.Sandboxed());
             EXPECT_TRUE(m.Finalized());
             // No line here sets a consumed flag, so this follows from the other merged values.
             EXPECT_TRUE(m.Consumed());
             EXPECT_TRUE(m.Cached());
         }},
        {"the other's subscription state updates this one in place",
         [](TestPurchase& o) {
             o.SetSubscriptionInfo(std::make_shared<Iap::SubscriptionInfo>(Velmora::DateTime{Now - Hour}));
         },
         [&](const TestPurchase& m) {
             EXPECT_EQ(m.SubscriptionInfo()->ExpiryDate().ticks, Now - Hour);
             EXPECT_EQ(m.SubscriptionInfo()->State(), SubscriptionState::Inactive);
         }},
        {"the other's product updates this one's details",
         [](TestPurchase& o) {
             // With no id, store id or type, only the price details have something to give, and
             // the id stays "gold".
             auto product = std::make_shared<TestProduct>("", "", ProductType::None);
             product->SetDetails("US$0.99", 0.99, "USD");
             o.SetProduct(product);
         },
         [&](const TestPurchase& m) {
             EXPECT_EQ(m.Product()->Price(), "US$0.99");
             // Neither product had TrimPrice called on it, so the merge itself must have cut
             // "US$0.99" down to "0.99".
             EXPECT_EQ(m.Product()->TrimmedPrice(), "0.99");
             EXPECT_EQ(m.Product()->Id(), "gold");
         }},
    };
    for (const auto& c : cases) {
        // A fresh blank for each case. The token "t2" from the second case would still be in place
        // in the fourth, because later blanks bring no token.
        TestPurchase other;
        c.other(other);
        mine->Update(other);
        SCOPED_TRACE(c.name);
        c.check(*mine);
    }

    // The failure reason is not merged; a purchase without product or state takes the other's.
    TestPurchase bare;
    TestFailedPurchase failed(service, "gold", PurchaseFailureReason::UserCancelled);
    // Kept in a variable so that the last check can compare the pointer, not just the contents.
    auto state = std::make_shared<Iap::SubscriptionInfo>(Velmora::DateTime{Now + Hour});
    TestPurchase withState;
    withState.SetSubscriptionInfo(state);
    bare.Update(failed);
    // This purchase has no product, and merging it must not remove the one just taken from the
    // failed purchase.
    bare.Update(withState);
    EXPECT_EQ(bare.FailureReason(), PurchaseFailureReason::None);
    EXPECT_EQ(bare.Product(), *service.products.Find("gold"));
    // The same object is now shared by both purchases; it was not copied.
    EXPECT_EQ(bare.SubscriptionInfo(), state);
}

// Liveness depends on the source: built from a date it is live, built from text it is not, though
// both are active with the same expiry.
TEST_F(PurchaseModelTest, SubscriptionStatesAndUpdates) {
    Iap::SubscriptionInfo ahead(Velmora::DateTime{Now + Hour});
    EXPECT_TRUE(ahead.Live());
    EXPECT_TRUE(ahead.Active());
    Iap::SubscriptionInfo stored("ed:" + std::to_string(Now + Hour));
    EXPECT_FALSE(stored.Live());
    EXPECT_TRUE(stored.Active());
    EXPECT_EQ(stored.GetDataString(), "ed:" + std::to_string(Now + Hour));

    // Reaches the protected fields to make states that an expiry date alone does not give, such as
    // OnHold. Its own expiry stays at the minimum date.
    class Described : public Iap::SubscriptionInfo {
    public:
        Described(SubscriptionState state, Runtime::Ticks server) {
            state_ = state;
            serverDate_.ticks = server;
        }
    };
    const std::pair<SubscriptionState, bool> states[] = {
        {SubscriptionState::Inactive, false}, {SubscriptionState::Active, true},    {SubscriptionState::FreeTrial, true},
        {SubscriptionState::OnHold, false},   {SubscriptionState::GracePeriod, false},
    };
    // Each round starts from an active subscription with an hour left. OnHold and GracePeriod
    // still end up not active, so the merged state counts for more than the expiry.
    for (const auto& [state, active] : states) {
        Iap::SubscriptionInfo info(Velmora::DateTime{Now + Hour});
        Described other(state, Now);
        info.Update(&other);
        EXPECT_EQ(info.State(), state);
        EXPECT_EQ(info.Active(), active);
        EXPECT_EQ(info.ExpiryDate().ticks, Now + Hour); // minimum date: kept
        EXPECT_EQ(info.ServerDate().ticks, Now);
    }

    // Implements the interface without deriving from SubscriptionInfo, to see what Update does
    // with a type it does not know.
    class Foreign : public Velmora::InAppPurchases::ISubscriptionInfo {
        bool Live() const override { return true; }
        bool Active() const override { return true; }
        Velmora::DateTime ExpiryDate() const override { return {Now + 2 * Hour}; }
        SubscriptionState State() const override { return SubscriptionState::Active; }
    } foreign;
    Iap::SubscriptionInfo info(Velmora::DateTime{Now + Hour});
    // The unknown type claims to be active for two more hours, yet the expiry stays at one hour
    // and the state drops to Inactive.
    info.Update(&foreign);
    EXPECT_EQ(info.State(), SubscriptionState::Inactive);
    EXPECT_EQ(info.ExpiryDate().ticks, Now + Hour);
    Iap::SubscriptionInfo other(Velmora::DateTime{Now + Hour});
    // Null is allowed and also ends in Inactive.
    other.Update(nullptr);
    EXPECT_EQ(other.State(), SubscriptionState::Inactive);
}

TEST_F(PurchaseModelTest, TextsForLogsRedactTheToken) {
    TestPurchase purchase(service, Iap::Purchase::Args{"gold", "secret-token"});
    const auto text = purchase.ToString();
    EXPECT_EQ(text.find("secret-token"), std::string::npos);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The product's text goes in unchanged, with its own two-space indent.
    EXPECT_EQ(text.rfind("Testing.TestPurchase:\nProduct=Testing.TestProduct:\n  Id=gold\n  StoreId=com.game.gold\n", 0), 0u);
    // Only the "#" is fixed here; what follows it is left open, apart from the token itself, which
    // must not appear.
    EXPECT_NE(text.find("\nState=Succeeded\nToken=#"), std::string::npos);
    // One long fragment also pins the order of the lines. Zero ticks print as the first day of
    // year 1, and an empty cost leaves nothing after the equals sign.
    EXPECT_NE(text.find("\nDate=0001-01-01 00:00:00\nRestored=False\nBaseCost=\nSandboxed=False\nFinalized=False\nCached=False"),
              std::string::npos);
    EXPECT_EQ((*service.products.Find("gold"))->ToString(),
              "Testing.TestProduct:\n  Id=gold\n  StoreId=com.game.gold\n  Type=Consumable\n  Price=\n  PriceAmount=0\n  CurrencyCode=");
}

} // namespace
