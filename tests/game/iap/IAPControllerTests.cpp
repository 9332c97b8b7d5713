/*
 * Runs purchases through the whole game against the simulated store: a script sets the store's
 * answer, a test asks for a buy or a restore and runs frames until the answers are in, then checks
 * the save, the ledger, the message and the calls the store received. The rule behind the tests is
 * that a purchase is granted once, noted in the ledger by the hash of its token and acknowledged
 * once, however many reports arrive for it. Frame counts have to outlast the scripted delays, or a
 * check would look too early.
 */
#include "tests/game/iap/IapGame.h"

#include "core/utility/ThreadUtility.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace GameTesting {
namespace {

using Game::IAP::IAPController;
namespace Iap = Velmora::InAppPurchases;

// Compares vehicle ids, such as "car4", and not the store's product ids, such as "vehicle_car4".
bool Owns(const Game::SaveData& save, const std::string& vehicle) {
    return std::find(save.unlockedVehicles.begin(), save.unlockedVehicles.end(), vehicle) !=
           save.unlockedVehicles.end();
}

// Every purchase report the controller sees, as "productId State", checked to come on the main thread.
struct Reports {
    explicit Reports(Iap::IInAppPurchasesService& service) {
        connection = service.PurchaseUpdated().Add([this](const std::shared_ptr<Iap::IPurchase>& purchase) {
            // Once false it stays false, so a single report from another thread is enough to fail
            // the check.
            onMainThread = onMainThread && Velmora::Utility::ThreadUtility::IsMainThread();
            const auto product = purchase->Product();
            seen.push_back((product ? product->Id() : std::string("<none>")) + " " +
                           std::string(Iap::ToString(purchase->State())));
        });
    }
    std::vector<std::string> seen;
    bool onMainThread = true;
    // Declared last and so destroyed first: the handler writes to the members above through
    // `this`, which must not outlive them. For the same reason a Reports must not be copied or
    // moved.
    Velmora::ScopedConnection connection;
};

TEST(IAPController, ABoughtVehicleIsOwnedSelectedAndAdvertsOffThenAcknowledgedOnceItsGrantIsSaved) {
    IapGame game;
    ASSERT_TRUE(game.game.Start());
    game.Frames(10);
    auto& iap = game.Iap();
    ASSERT_NE(iap.inAppService, nullptr);
    EXPECT_EQ(iap.GetProductPrice("vehicle_car4"), std::optional<std::string>("US$4.99"));
    // An id the game does not know gives no value at all, unlike a known product without a price,
    // which gives an empty string.
    EXPECT_EQ(iap.GetProductPrice("unknown"), std::nullopt);
    Reports reports(*iap.inAppService);
    iap.BuyProductId("vehicle_car4");
    game.Frames(10);
    auto& save = game.game.Save();
    EXPECT_TRUE(Owns(save, "car4"));
    EXPECT_EQ(save.currentVehicleId, "car4");
    EXPECT_TRUE(save.noAdsIAPBought);
    EXPECT_EQ(reports.seen, std::vector<std::string>{"vehicle_car4 Succeeded"});
    EXPECT_TRUE(reports.onMainThread);
    const auto entries = game.store->Entries();
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_TRUE(entries[0].acknowledged);
    EXPECT_EQ(game.Calls("acknowledge"), 1U);
    EXPECT_EQ(iap.Ledger(), std::vector<std::string>{IAPController::TokenHash(entries[0].purchaseToken)});
    // With a single grant the stored text is just that one hash, with no separator.
    EXPECT_EQ(game.StoredLedger(), IAPController::TokenHash(entries[0].purchaseToken));
    EXPECT_TRUE(game.game.Stored()->noAdsIAPBought);
    EXPECT_EQ(game.MessageShown(), "");

    // The next start restores it: owned, nothing granted twice, the selection left alone.
    game.game.Save().currentVehicleId = "car1";
    // Saved with "car1" selected, so the check after the restart can tell a restore from a fresh
    // buy, which would select "car4".
    game.game.Controller()->SaveData();
    game.Frames(5);
    game.Restart();
    ASSERT_TRUE(game.game.Start());
    game.Frames(10);
    EXPECT_TRUE(Owns(game.game.Save(), "car4"));
    EXPECT_EQ(game.game.Save().currentVehicleId, "car1");
    EXPECT_EQ(game.Iap().Ledger().size(), 1U);
    EXPECT_EQ(game.Calls("acknowledge"), 1U);
    EXPECT_EQ(game.MessageShown(), ""); // the launch's restore was not asked for
}

TEST(IAPController, EachFailedOutcomeShowsItsMessageAndGrantsNothing) {
    const struct {
        const char* answer;
        const char* message;
    } cases[] = {
        {R"({"outcome": "cancel"})", "googlePlayAlert/itemPurchaseFailed"},
        {R"({"outcome": "networkError"})", "googlePlayAlert/itemPurchaseFailed"},
        {R"({"outcome": "success", "values": {"forged": true}})", "googlePlayAlert/itemPurchaseFailed"},
        {R"({"outcome": "pending", "values": {"then": "failure"}})", "googlePlayAlert/purchasePending"},
    };
    // Each case gets a game and a store of its own, so no ledger entry, message or call count
    // carries over to the next.
    for (const auto& c : cases) {
        // The answer becomes one member of the plug-in's script, for example "purchase":
        // {"outcome": "cancel"}.
        IapGame game(std::string(R"("purchase": )") + c.answer);
        ASSERT_TRUE(game.game.Start());
        game.Frames(10);
        int touches = 0;
        auto enabled = game.game.Controller()->qvSdkWrapper->EnableAllTouches.Add([&touches] { ++touches; });
        game.Iap().BuyProductId("no_ads");
        game.Frames(10);
        EXPECT_EQ(game.MessageShown(), c.message) << c.answer;
        // Exactly one signal for each buy, also for the pending one.
        EXPECT_EQ(touches, 1) << c.answer;
        EXPECT_FALSE(game.game.Save().noAdsIAPBought) << c.answer;
        EXPECT_TRUE(game.Iap().Ledger().empty()) << c.answer;
        EXPECT_EQ(game.Calls("acknowledge"), 0U) << c.answer;
    }
}

TEST(IAPController, APendingPurchaseIsGrantedWhenItSucceeds) {
    IapGame game(R"("purchase": {"outcome": "pending", "values": {"then": "success", "pendingDelay": 1.0}})");
    ASSERT_TRUE(game.game.Start());
    game.Frames(10);
    game.Iap().BuyProductId("no_ads");
    game.Frames(10);
    EXPECT_EQ(game.MessageShown(), "googlePlayAlert/purchasePending");
    EXPECT_FALSE(game.game.Save().noAdsIAPBought);
    // Hidden here so that the empty message at the end proves that the late success raised none of
    // its own.
    game.Message().Hide();
    // Together with the ten frames above this outlasts the scripted pendingDelay of 1.0, while the
    // first ten alone fall inside it.
    game.Frames(70);
    EXPECT_TRUE(game.game.Save().noAdsIAPBought);
    EXPECT_EQ(game.Iap().Ledger().size(), 1U);
    EXPECT_EQ(game.Calls("acknowledge"), 1U);
    EXPECT_EQ(game.MessageShown(), "");
}

TEST(IAPController, DuplicatesAndARestoreAfterTheBuyGrantAndAcknowledgeOnce) {
    IapGame game(
        R"("purchase": {"outcome": "duplicate", "values": {"copies": 3}}, "acknowledge": {"delay": 0.2})");
    ASSERT_TRUE(game.game.Start());
    game.Frames(10);
    game.Iap().BuyProductId("vehicle_car4");
    // Asked for with no frame in between, so the restore runs alongside the three copies of the
    // report and the delayed acknowledgement.
    game.Iap().RestorePurchases();
    game.Frames(40);
    EXPECT_TRUE(Owns(game.game.Save(), "car4"));
    // Owns would also pass with the car listed twice; the count shows that the grant did not
    // append it again.
    EXPECT_EQ(std::count(game.game.Save().unlockedVehicles.begin(), game.game.Save().unlockedVehicles.end(),
                         "car4"),
              1);
    EXPECT_EQ(game.Iap().Ledger().size(), 1U);
    EXPECT_EQ(game.Calls("acknowledge"), 1U);
    EXPECT_EQ(game.MessageShown(), "restore/completed");
    // Two restores asked for: two messages, one each.
    game.Message().Hide();
    int shown = 0;
    for (int i = 0; i < 2; ++i) {
        game.Iap().RestorePurchases();
        game.Frames(5);
        shown += game.MessageShown() == "restore/completed" ? 1 : 0;
        // Without hiding it, the first message would still be showing and be counted for the
        // second restore too.
        game.Message().Hide();
    }
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(game.Calls("acknowledge"), 1U);
}

TEST(IAPController, AnOwnedProductAnsweredAlreadyOwnedIsRestoredAndAProductTheGameDoesNotSellGrantsNothing) {
    IapGame game;
    ASSERT_TRUE(game.game.Start());
    game.Frames(10);
    game.Iap().BuyProductId("no_ads");
    game.Frames(10);
    ASSERT_TRUE(game.game.Save().noAdsIAPBought);
    game.Iap().BuyProductId("no_ads");
    game.Frames(10);
    // The second buy ends as a restore and not as a failure, and the ledger below still holds one
    // entry.
    EXPECT_EQ(game.MessageShown(), "restore/completed");
    EXPECT_EQ(game.Iap().Ledger().size(), 1U);
    game.Message().Hide();
    // "vehicle_car3" is no vehicle sold for money: bought from the store, nothing granted or finalized.
    game.Iap().BuyProductId("vehicle_car3");
    game.Frames(10);
    EXPECT_FALSE(Owns(game.game.Save(), "car3"));
    EXPECT_EQ(game.Iap().Ledger().size(), 1U);
    // The one ledger entry and the one call both belong to "no_ads"; the store did sell
    // "vehicle_car3", but it stays unacknowledged.
    EXPECT_EQ(game.Calls("acknowledge"), 1U);
}

TEST(IAPController, ABuyBeforeTheStoreIsReadyShowsTheFailureAndTriesAgain) {
    // The long delay keeps the store initializing for the whole test, so the buy fails before a
    // purchase call reaches the plug-in.
    IapGame game(R"("initialize": {"delay": 100.0})");
    ASSERT_TRUE(game.game.Start());
    game.Frames(5);
    game.Iap().BuyProductId("no_ads");
    game.Frames(2);
    EXPECT_EQ(game.MessageShown(), "googlePlayAlert/itemPurchaseFailed");
    EXPECT_EQ(game.Calls("purchase"), 0U);
    EXPECT_EQ(game.Iap().GetProductPrice("no_ads"), std::optional<std::string>(""));
}

TEST(IAPController, ReportsAfterDeinitializeChangeNothing) {
    IapGame game(R"("purchase": {"delay": 0.5})");
    ASSERT_TRUE(game.game.Start());
    game.Frames(10);
    game.Iap().BuyProductId("no_ads");
    // Comes between the purchase call and its answer, which the script holds back for 0.5.
    game.Iap().Deinitialize();
    game.Frames(60);
    // The store did complete the purchase, so the empty ledger below comes from the ignored report
    // and not from a failed buy.
    EXPECT_EQ(game.store->Entries().size(), 1U);
    EXPECT_FALSE(game.game.Save().noAdsIAPBought);
    EXPECT_TRUE(game.Iap().Ledger().empty());
    EXPECT_EQ(game.Calls("acknowledge"), 0U);
}

TEST(IAPController, AutomaticFinalizationStillGrantsOnce) {
    IapGame game({}, true);
    ASSERT_TRUE(game.game.Start());
    game.Frames(10);
    game.Iap().BuyProductId("no_ads");
    game.Frames(10);
    EXPECT_TRUE(game.game.Save().noAdsIAPBought);
    EXPECT_EQ(game.Iap().Ledger().size(), 1U);
    // Here the service finalizes the purchase by itself; one call shows that the controller does
    // not add a second.
    EXPECT_EQ(game.Calls("acknowledge"), 1U);
}

} // namespace
} // namespace GameTesting
