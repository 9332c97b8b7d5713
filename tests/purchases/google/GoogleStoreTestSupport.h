/*
 * Sets up a Google store service on top of a simulated plug-in and records its events as short
 * strings that tests can compare. Open builds the chain in order: scenario, plug-in, bridge,
 * configuration and finally the service, which NewService creates and subscribes to. The plug-in
 * and its stored purchases outlive a single service, so a test can replace the service and meet
 * the same store again. Answers pass through the main-thread queue, so nothing asynchronous shows
 * up in the events until Pump runs. The simulation and the bridges are global, so two of these
 * stores must not be alive at once.
 */
#pragma once

#include "core/base/Event.h"
#include "core/reflection/TypeRegistry.h"
#include "core/serialization/Base64.h"
#include "core/utility/ThreadUtility.h"
#include "plugins/inapppurchases/SimulatedInAppPurchases.h"
#include "plugins/support/PluginBridges.h"
#include "plugins/support/PluginCatalogue.h"
#include "plugins/support/PluginSimulation.h"
#include "purchases/PurchasesTypes.h"
#include "purchases/google/GoogleInAppPurchasesService.h"
#include "runtime/testing/TestHost.h"
#include "tests/support/ConfigDocument.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Testing {

namespace Iap = Velmora::InAppPurchases;
using Iap::Android::GooglePlayStore::GoogleInAppPurchasesService;

// Reads the whole file as raw bytes. Binary mode matters for the DER key, which newline
// translation could alter. A file that cannot be opened gives an empty string, not an error.
inline std::string PurchaseFixture(const char* name) {
    std::ifstream file(std::string(ROVANTO_FIXTURES_DIR) + "/purchases/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// The Google Play store service over the simulated store plug-in, with a catalogue of a
// non-consumable "no_ads", a consumable "coins", subscriptions "vip" and "vip_plus" and "ghost", which is
// configured but not in the store. The store's answers are scripted by `storeMethods` (members of
// the plug-in class in a scenario). Every event of the service is written to `events`.
struct GoogleStore {
    struct Options {
        // Bare JSON members without outer braces or a leading comma, such as "purchase":
        // {"outcome": "cancel"}, because Open appends them to the members it writes itself.
        std::string storeMethods = {};
        bool automatic = true;
        bool restoreAutomatically = false;
        bool publicKey = true;
        // Text of a JSON array, inserted unquoted into the configuration.
        std::string groups = "[]";
    };

    // Declared first and so destroyed last, after the plug-in whose store file lies in it.
    TempDir dir;
    Runtime::TestHost host;
    // Shared with the plug-in bridge and kept when NewService replaces the service. Tests also
    // call it directly to act as the store.
    std::shared_ptr<NativePlugins::SimulatedInAppPurchases> plugin;
    std::unique_ptr<ConfigDocument> config;
    std::unique_ptr<GoogleInAppPurchasesService> service;
    std::vector<std::string> events;
    std::vector<Velmora::ScopedConnection> connections;

    explicit GoogleStore(const Options& options) { Open(options); }
    GoogleStore() : GoogleStore(Options{}) {}
    // Connections go before the service whose events they are attached to. The bridge and the
    // simulation are global, so they are cleared for the next test.
    ~GoogleStore() {
        connections.clear();
        service.reset();
        NativePlugins::PluginBridges::Clear();
        NativePlugins::PluginSimulation::Current().Reset();
    }

    // Kept apart from the constructor because ASSERT_TRUE returns from the function on failure,
    // which GoogleTest allows only in functions returning void. If the scenario does not parse,
    // Open stops there with plugin, config and service still null.
    void Open(const Options& options) {
        Velmora::Utility::ThreadUtility::SetMainThreadId();
        // The type registry is global, so registration runs once per process however many stores
        // are built.
        static const bool registered = [] {
            Velmora::InAppPurchases::RegisterPurchasesTypes(Velmora::TypeRegistry::Global());
            return true;
        }();
        (void)registered;
        auto& simulation = NativePlugins::PluginSimulation::Current();
        // Clears the recorded calls of an earlier store, so that Calls counts for this one only.
        simulation.Reset();
        NativePlugins::PluginCatalogue catalogue;
        NativePlugins::SimulatedInAppPurchases::Register(catalogue);
        // The products differ in currency, sign position and number format to exercise price
        // trimming. store.ghost is left out on purpose, so it stays configured but undescribed.
        std::string methods = R"("queryInventory": {"values": {"products": [
            {"productId": "store.no_ads", "type": "IAP", "title": "No ads", "price": "US$2.99", "priceAmount": 2.99, "currencyCode": "USD"},
            {"productId": "store.coins", "type": "IAP", "title": "Coins", "price": "1 234,99 zł", "priceAmount": 1234.99, "currencyCode": "PLN"},
            {"productId": "store.vip", "type": "SUBSCRIPTION", "title": "VIP", "price": "€5", "priceAmount": 5, "currencyCode": "EUR"},
            {"productId": "store.vip_plus", "type": "SUBSCRIPTION", "title": "VIP+", "price": "€9", "priceAmount": 9, "currencyCode": "EUR"}]}})";
        if (!options.storeMethods.empty())
            methods += ", " + options.storeMethods;
        // With a purchase script the text becomes {"<class>": {"queryInventory": {...},
        // "purchase": {...}}}. The catalogue must already hold the plug-in's registration, as it
        // is passed to the parser.
        auto parsed = NativePlugins::PluginScenario::Parse(
            std::string("{\"") + NativePlugins::IInAppPurchasesPlugin::ClassName + "\": {" + methods + "}}",
            "test", catalogue);
        ASSERT_TRUE(parsed.scenario) << parsed.error;
        simulation.SetScenario(std::move(*parsed.scenario));
        // The plug-in receives the test key, and the configuration below its public half as
        // Base64, so that the service can check the reports of this store.
        plugin = std::make_shared<NativePlugins::SimulatedInAppPurchases>(
            dir / "store.json", PurchaseFixture("store-test-key.pem"));
        NativePlugins::PluginBridges::Set<NativePlugins::IInAppPurchasesPlugin>(plugin);
        const auto key = PurchaseFixture("store-test-key.pub.der");
        const auto encoded = Velmora::Serialization::Base64::Encode(
            {reinterpret_cast<const std::uint8_t*>(key.data()), key.size()});
        config = std::make_unique<ConfigDocument>(
            std::string(R"({"iapsAndroidGooglePlayStore": {"products": [
                {"productId": "no_ads", "storeProductId": "store.no_ads", "productType": 2},
                {"productId": "coins", "storeProductId": "store.coins", "productType": 1},
                {"productId": "vip", "storeProductId": "store.vip", "productType": 3},
                {"productId": "vip_plus", "storeProductId": "store.vip_plus", "productType": 3},
                {"productId": "ghost", "storeProductId": "store.ghost", "productType": 2}],
              "subscriptionGroups": )") +
            options.groups +
            R"(, "enableLocalSubscriptionStorage": false, "shouldFinalizePurchasesAutomatically": )" +
            (options.automatic ? "true" : "false") + R"(, "enableAutomaticPurchaseRestoration": )" +
            (options.restoreAutomatically ? "true" : "false") + R"(, "publicKey": ")" +
            (options.publicKey ? encoded : std::string()) + R"("}})");
        // Comes last, so that the bridge and the configuration are in place before a service
        // exists.
        NewService();
    }

    // A fresh service over the same store, as after a restart.
    void NewService() {
        // The old connections belong to the old service's events and must go before the next
        // assignment destroys that service. The recorded events are kept, so a test that wants a
        // clean list calls Take.
        connections.clear();
        service = std::make_unique<GoogleInAppPurchasesService>();
        auto& s = *service;
        const auto product = [](const std::shared_ptr<Iap::IPurchase>& p) {
            return p != nullptr && p->Product() != nullptr ? p->Product()->Id() : std::string("<none>");
        };
        connections.emplace_back(
            s.ProductsInitializationSucceeded().Add([this] { events.push_back("ProductsReady"); }));
        connections.emplace_back(
            s.ProductsInitializationFailed().Add([this] { events.push_back("ProductsFailed"); }));
        connections.emplace_back(
            s.WillPurchase().Add([this](const std::string& id) { events.push_back("WillPurchase " + id); }));
        connections.emplace_back(s.WillRestorePurchases().Add([this] { events.push_back("WillRestore"); }));
        connections.emplace_back(s.RestorePurchasesSucceeded().Add([this] { events.push_back("Restored"); }));
        connections.emplace_back(
            s.RestorePurchasesFailed().Add([this] { events.push_back("RestoreFailed"); }));
        connections.emplace_back(
            s.WillFinalizePurchase().Add([this](const std::string&) { events.push_back("WillFinalize"); }));
        connections.emplace_back(
            s.PurchaseFinalizationSucceeded().Add([this, product](const std::shared_ptr<Iap::IPurchase>& p) {
                events.push_back("Finalized " + product(p));
            }));
        connections.emplace_back(s.PurchaseFinalizationFailed().Add(
            [this](const std::string& text) { events.push_back("FinalizeFailed " + text); }));
        connections.emplace_back(
            s.SubscriptionStarted().Add([this, product](const std::shared_ptr<Iap::IPurchase>& p) {
                events.push_back("SubscriptionStarted " + product(p));
            }));
        connections.emplace_back(
            s.PurchaseUpdated().Add([this, product](const std::shared_ptr<Iap::IPurchase>& p) {
                // The parts have a fixed order: product, state, the reason for a failure only,
                // then the flags. A refused second buy reads "Updated no_ads Failed AlreadyOwned
                // restored".
                std::string text = "Updated " + product(p) + " " + std::string(Iap::ToString(p->State()));
                if (p->State() == Iap::PurchaseState::Failed)
                    text += " " + std::string(Iap::ToString(p->FailureReason()));
                if (p->Restored())
                    text += " restored";
                if (p->Finalized())
                    text += " finalized";
                events.push_back(text);
            }));
    }

    // Frames, each followed by the main-thread pump the behaviour host runs.
    void Pump(int frames = 3) {
        // The frame runs before the queue is emptied, so a callback queued during a frame is
        // delivered in the same round.
        for (int i = 0; i < frames; ++i) {
            host.RunFrames(1);
            Velmora::Utility::ThreadUtility::InvokeAwaitingCallbacks();
        }
    }
    void Start() {
        // The connection is answered asynchronously, so the pump in between is needed before
        // products are requested.
        service->Initialize();
        Pump();
        service->InitializeProducts();
        Pump();
    }
    // The events since the last call.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
    [[nodiscard]] std::size_t Calls(const char* method) const {
        // Counts continue across NewService, because only Open and the destructor reset the
        // simulation.
        return NativePlugins::PluginSimulation::Current().CallCount(
            NativePlugins::IInAppPurchasesPlugin::ClassName, method);
    }
};

} // namespace Testing
