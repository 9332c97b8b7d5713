/*
 * Wraps the game fixture with a shop: content that sells a car, a config section for the store
 * service, a scripted plug-in simulation and a simulated store on a file in the data folder. The
 * constructor sets these up in that order, and a test starts the game only afterwards. The bridges
 * and the simulation are shared by the whole process and cleared by the destructor, so only one
 * IapGame may live at a time. A restart keeps the script and the store's file but gets a new
 * plug-in object.
 */
#pragma once

#include "core/reflection/TypeRegistry.h"
#include "core/serialization/Base64.h"
#include "game/iap/IAPController.h"
#include "game/ui/Modals.h"
#include "game/ui/UIController.h"
#include "plugins/inapppurchases/SimulatedInAppPurchases.h"
#include "plugins/support/PluginBridges.h"
#include "plugins/support/PluginCatalogue.h"
#include "plugins/support/PluginSimulation.h"
#include "purchases/PurchasesTypes.h"
#include "tests/game/support/GameFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace GameTesting {

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string and no
// error.
inline std::string PurchaseFixtureText(const char* name) {
    std::ifstream file(std::string(ROVANTO_FIXTURES_DIR) + "/purchases/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// The small game with a fourth vehicle "car4" sold for money as "vehicle_car4", "car3" keyed
// "vehicle_car3" but not sold, and "no_ads"; the Google Play store service over the simulated
// store, whose answers `storeMethods` scripts (members of the plug-in class in a scenario), with
// the store's file in the game's data folder and purchases finalized by the game.
class IapGame {
public:
    static Game::GameContent Content() {
        auto content = SmallContent();
        // The edits go to a copy, because the content holds its config through a shared pointer.
        auto player = std::make_shared<Game::PlayerConfig>(*content.playerConfig);
        player->playerVehicles[2].iapKey = "vehicle_car3";
        Game::PlayerVehicleData premium = player->playerVehicles[0];
        premium.vehicleId = "car4";
        premium.vehicleName = "name_car4";
        premium.iapKey = "vehicle_car4";
        player->playerVehicles.push_back(premium);
        // "car3" has a key but is not listed here, which is what lets a test buy a product that
        // the game must not grant.
        player->iapUnlockableVehicles = {"car4"};
        content.playerConfig = player;
        return content;
    }

    explicit IapGame(std::string storeMethods = {}, bool automatic = false,
                     std::optional<std::filesystem::path> dataFolder = std::nullopt)
        : game(Content(), {}, std::move(dataFolder)) {
        // A static initializer runs once per process, however many games the tests create.
        static const bool registered = [] {
            Velmora::InAppPurchases::RegisterPurchasesTypes(Velmora::TypeRegistry::Global());
            return true;
        }();
        (void)registered;
        std::string document = kDocument;
        // Drops the closing brace of the base document so that a member can be added; the two
        // braces at the end close the store section and the document again. The base text must
        // therefore end in its brace, with nothing after it.
        document.pop_back();
        // The service gets this key as base64 of its DER bytes, while the store plug-in reads the
        // PEM file. The two files must belong to the same key pair.
        const auto key = PurchaseFixtureText("store-test-key.pub.der");
        document += R"(, "iapsAndroidGooglePlayStore": {"products": [
            {"productId": "no_ads", "storeProductId": "no_ads", "productType": 2},
            {"productId": "vehicle_car4", "storeProductId": "vehicle_car4", "productType": 2},
            {"productId": "vehicle_car3", "storeProductId": "vehicle_car3", "productType": 2}],
          "enableLocalSubscriptionStorage": false, "enableAutomaticPurchaseRestoration": true,
          "shouldFinalizePurchasesAutomatically": )" +
                    std::string(automatic ? "true" : "false") + R"(, "publicKey": ")" +
                    Velmora::Serialization::Base64::Encode(
                        {reinterpret_cast<const std::uint8_t*>(key.data()), key.size()}) +
                    "\"}}";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything reads it.
        std::ofstream(Runtime::CurrentResources().Root() / "Core" / "config.json", std::ios::binary)
            << document;
        Script(std::move(storeMethods));
        InstallStore();
    }
    ~IapGame() {
        NativePlugins::PluginBridges::Clear();
        NativePlugins::PluginSimulation::Current().Reset();
    }

    // Takes bare members without outer braces, such as "purchase": {"delay": 0.5}, and puts them
    // after the fixed price list.
    void Script(std::string storeMethods) {
        NativePlugins::PluginCatalogue catalogue;
        NativePlugins::SimulatedInAppPurchases::Register(catalogue);
        std::string methods = R"("queryInventory": {"values": {"products": [
            {"productId": "no_ads", "type": "IAP", "title": "No ads", "price": "US$2.99", "priceAmount": 2.99, "currencyCode": "USD"},
            {"productId": "vehicle_car4", "type": "IAP", "title": "Car 4", "price": "US$4.99", "priceAmount": 4.99, "currencyCode": "USD"},
            {"productId": "vehicle_car3", "type": "IAP", "title": "Car 3", "price": "US$1.99", "priceAmount": 1.99, "currencyCode": "USD"}]}})";
        // The comma is added only when something follows, since a trailing one would break the
        // JSON.
        if (!storeMethods.empty())
            methods += ", " + storeMethods;
        auto parsed = NativePlugins::PluginScenario::Parse(
            std::string("{\"") + NativePlugins::IInAppPurchasesPlugin::ClassName + "\": {" + methods + "}}",
            "test", catalogue);
        // ASSERT_TRUE only leaves this function: after a failed parse the constructor still goes
        // on to install the store.
        ASSERT_TRUE(parsed.scenario) << parsed.error;
        NativePlugins::PluginSimulation::Current().SetScenario(std::move(*parsed.scenario));
    }
    // The store plug-in of a new process on the same store file.
    void InstallStore() {
        store = std::make_shared<NativePlugins::SimulatedInAppPurchases>(
            Runtime::CurrentFolders().data / NativePlugins::SimulatedInAppPurchases::StoreFileName,
            PurchaseFixtureText("store-test-key.pem"));
        NativePlugins::PluginBridges::Set<NativePlugins::IInAppPurchasesPlugin>(store);
    }
    // Replaces `store`, so a plug-in pointer copied before the restart refers to the old object.
    void Restart() {
        game.Restart();
        InstallStore();
    }

    [[nodiscard]] Game::IAP::IAPController& Iap() const { return *game.Controller()->iapController; }
    [[nodiscard]] Game::UI::MessageModal& Message() const {
        return *game.Controller()->uiController->messageModal;
    }
    // Gives both keys joined, such as "restore/completed", or an empty string while the modal is
    // hidden.
    [[nodiscard]] std::string MessageShown() const {
        const auto& modal = Message();
        return modal.isVisible ? modal.upperKey() + "/" + modal.lowerKey() : std::string();
    }
    void Frames(int count) { game.host->RunFrames(count); }
    [[nodiscard]] std::size_t Calls(const char* method) const {
        return NativePlugins::PluginSimulation::Current().CallCount(
            NativePlugins::IInAppPurchasesPlugin::ClassName, method);
    }
    // The hashes the stored ledger holds now.
    [[nodiscard]] std::string StoredLedger() const {
        // A missing property reads as an empty string, the same as an empty ledger.
        auto property = Velmora::Core::Data()->GetProperty<std::string>(
            Game::IAP::IAPController::GrantLedgerKey, std::string(), "Cloud");
        return property ? property->Value() : std::string();
    }

    GameFixture game;
    std::shared_ptr<NativePlugins::SimulatedInAppPurchases> store;
};

} // namespace GameTesting
