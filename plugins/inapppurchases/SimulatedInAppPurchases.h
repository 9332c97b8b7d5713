#pragma once

#include "plugins/inapppurchases/InAppPurchasesPlugin.h"
#include "runtime/objects/Ref.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime {
class GameObject;
}

namespace NativePlugins {

class PluginCatalogue;
struct PluginAnswer;

// One purchase as the simulated store keeps it.
struct SimulatedStoreEntry {
    std::string purchaseToken;
    std::string productId;
    std::string orderId;
    std::int64_t purchaseTime = 0;
    // "owned", "pending" or "consumed".
    std::string state;
    bool acknowledged = false;
    // A pending purchase's end: "success" or "failure" (at its delay, or at the next connection
    // when it has none).
    std::string then;
    // Bought, but the report never reached the game (it was gone): sent at the next connection.
    bool undelivered = false;
};

// The store side of the simulation, an atomically written file of the data folder:
//   { "purchases": [ { "purchaseToken": "...", "productId": "...", "orderId": "...",
//       "purchaseTime": 0, "state": "owned", "acknowledged": false, "then": "", "undelivered": false } ] }
struct SimulatedStoreFile {
    std::vector<SimulatedStoreEntry> purchases;

    // None, with the reason, for a text that is not such an object; unknown members are ignored.
    [[nodiscard]] static std::optional<SimulatedStoreFile> Parse(std::string_view text,
                                                                 std::string* error = nullptr);
    [[nodiscard]] std::string ToJson() const;
};

// The store plug-in played on this machine, answering as the billing service does. Its catalogue
// is the "products" of the scenario's "queryInventory" answer (productId, type "IAP" or
// "SUBSCRIPTION", title, price, priceAmount, currencyCode). Every listener call comes from the
// plug-in thread.
//
// Scripted methods (unscripted ones answer "success" at once):
//   "initialize": "success" connects; "failure" (values "error") does not. A connection first
//     sends what the last run left: pending purchases that have ended and purchases whose report
//     never came.
//   "queryInventory", "queryPurchases": "success" or "failure" (values "error").
//   "purchase": the sheet opens (product, price, "Buy", "Cancel"); at the answer's delay, or at a
//     click, the outcome: "success", "cancel" (code 1), "pending" (values "then": "success" or
//     "failure", "pendingDelay": seconds, none = at the next connection), "alreadyOwned" (7),
//     "networkError" (values "code", default 2), "duplicate" (the success reported twice),
//     "restart" (bought, the report lost with the run). Values "forged": true sign another text.
//   "consume", "acknowledge": "success" or "failure" (code 6).
// Whatever the script, the store's rules hold: calls before the connection fail (-1), buying a
// product that is owned and not consumed gives 7, an unknown product 4, a second acknowledge 6,
// consuming an unknown or consumed token 8. Answers carry the store's signature under the
// simulation's test key (resources "Plugins/simulated-store-key.pem").
class SimulatedInAppPurchases final : public IInAppPurchasesPlugin {
public:
    static constexpr const char* SheetObjectName = "PurchaseSheet";
    static constexpr int SortingOrder = 30100;
    static constexpr const char* StoreFileName = "simulated-store.json";
    static constexpr const char* SigningKeyPath = "Plugins/simulated-store-key.pem"; // named whole: no resource extension is ".pem"

    // The store file in the current data folder, and the signing key from the resources, unless given.
    SimulatedInAppPurchases();
    SimulatedInAppPurchases(std::filesystem::path storeFile, std::string signingKeyPem);
    ~SimulatedInAppPurchases() override;

    IInAppPurchasesPlugin& getInstance() override;
    void setEngineProxyListener(std::shared_ptr<IInAppPurchasesEngineProxyListener> listener) override;
    void initialize() override;
    void destroy() override;
    void queryInventory(const std::vector<std::string>& oneTimeProductIds,
                        const std::vector<std::string>& subscriptionProductIds) override;
    void queryPurchases() override;
    void purchase(const std::string& productId) override;
    void purchase(const std::string& newProductId, const std::string& replacedProductId,
                  const std::string& replacedPurchaseToken) override;
    void consume(const std::string& productId, const std::string& purchaseToken) override;
    void acknowledge(const std::string& productId, const std::string& purchaseToken) override;
    NativeObjectList getInventory() override;
    NativeObjectList getPurchases() override;

    [[nodiscard]] bool IsSheetOpen() const;
    // The sheet's buttons, as a click on them.
    void Buy();
    void Cancel();
    // The store side as it stands (read from the file when not connected yet).
    [[nodiscard]] std::vector<SimulatedStoreEntry> Entries() const;

    static void Register(PluginCatalogue& catalogue);

private:
    struct CatalogueEntry {
        std::string productId, type, title, price, currencyCode;
        double priceAmount = 0.0;
    };
    struct Sale {
        std::string productId;
        std::string outcome;
        std::shared_ptr<const PluginAnswer> answer;
        std::uint64_t showing = 0;
    };

    [[nodiscard]] std::vector<CatalogueEntry> Catalogue() const;
    [[nodiscard]] const CatalogueEntry* FindProduct(const std::vector<CatalogueEntry>& catalogue,
                                                    std::string_view productId) const;
    [[nodiscard]] SimulatedStoreEntry* FindEntry(std::string_view purchaseToken);
    [[nodiscard]] SimulatedStoreEntry* FindOwned(std::string_view productId);
    void Load();
    void Save();
    [[nodiscard]] std::shared_ptr<const NativeObject>
    PurchaseObject(const SimulatedStoreEntry& entry, int state, bool restored, bool forged) const;
    [[nodiscard]] std::shared_ptr<const NativeObject> FailedObject(const std::string& productId,
                                                                   int code) const;
    void Send(const std::string& listenerMethod, const std::string& outcome,
              std::vector<struct PluginValue> values,
              std::function<void(IInAppPurchasesEngineProxyListener&)> call);
    void SendPurchase(std::shared_ptr<const NativeObject> purchase, const std::string& outcome);
    void StartSale(const std::string& productId);
    void FinishSale(std::string outcome);
    void ResolvePending(const std::string& purchaseToken);
    void DeliverLeftovers();
    void OpenSheet(const CatalogueEntry& product);
    void CloseSheet();
    [[nodiscard]] std::string NewToken(const std::string& productId, std::int64_t time) const;

    [[nodiscard]] const std::filesystem::path& StoreFile() const;
    [[nodiscard]] const std::string& SigningKey() const;

    mutable std::filesystem::path storeFile_;
    mutable std::string signingKeyPem_;
    mutable bool keyRead_ = false;
    std::shared_ptr<IInAppPurchasesEngineProxyListener> listener_;
    bool connected_ = false;
    SimulatedStoreFile store_;
    NativeObjectList inventory_;
    NativeObjectList purchases_;
    std::optional<Sale> sale_;
    std::uint64_t showing_ = 0;
    Runtime::Ref<Runtime::GameObject> sheet_;
};

} // namespace NativePlugins
