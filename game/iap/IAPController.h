#pragma once

#include "core/base/Event.h"
#include "core/values/SmartProperty.h"
#include "purchases/IInAppPurchasesService.h"
#include "purchases/PurchaseTypes.h"
#include "runtime/objects/Component.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Game {
class GameController;
}

namespace Game::IAP {

class IPurchaseViews;

// The game's only door to the purchase service: it starts the service and its products, starts
// buys of the no-ads offer and the premium vehicles, grants what a purchase pays for, restores on
// request and gives the interface the store's prices. "no_ads" switches adverts off for good; a
// vehicle whose `iapKey` is the product id, when it is sold for money, becomes owned (selected
// when it was just bought) and also switches adverts off.
//
// A purchase is granted once per token and before the store is told to finalize it: only a
// succeeded purchase grants; its token's SHA-256 joins the grant ledger, a property of the save
// record's container, and one save of that container commits the grant and the ledger; the
// purchase is finalized only once that save has succeeded. A token already in the ledger (a
// duplicate report, a restore, a restart) grants nothing and is finalized when it is not yet. A
// restored purchase grants ownership only, never a selection. A pending purchase is no failure:
// the later success grants.
class IAPController final : public Runtime::Cloneable<IAPController> {
public:
    static constexpr const char* NoAdsProductId = "no_ads";
    static constexpr const char* GrantLedgerKey = "Game-IapGrantLedger";

    IAPController();
    IAPController(const IAPController& other);
    ~IAPController() override;

    void BuyProductId(const std::string& id);
    void RestorePurchases();
    // The product's price text; none when the product is not cached.
    [[nodiscard]] std::optional<std::string> GetProductPrice(const std::string& id);
    void ProcessPurchase(const std::shared_ptr<Velmora::InAppPurchases::IPurchase>& purchase);
    void Initialize();
    // Lets go of every handler on the service: later reports change nothing.
    void Deinitialize();

    // The interface it drives; the game's windows unless set (tests set their own).
    void SetViews(IPurchaseViews* views) { views_ = views; }
    // A service other than the framework's (tests); set before the component starts.
    void SetService(Velmora::InAppPurchases::IInAppPurchasesService* service) { inAppService = service; }
    [[nodiscard]] bool IsInLedger(std::string_view purchaseToken) const;
    // The tokens' hashes the ledger holds, in the order granted.
    [[nodiscard]] std::vector<std::string> Ledger() const;
    // 64 lower-case hex digits of the token's SHA-256: what the ledger holds.
    [[nodiscard]] static std::string TokenHash(std::string_view purchaseToken);

    Velmora::InAppPurchases::IInAppPurchasesService* inAppService = nullptr;
    GameController* cachedGameController = nullptr;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnPurchaseFailed(const std::shared_ptr<Velmora::InAppPurchases::IProduct>& product,
                          Velmora::InAppPurchases::PurchaseFailureReason reason);
    void OnPurchasePending();
    void BuyNoAds();
    void RestoreCallback(bool success);
    // Grants what the product pays for; false when nothing in the game is sold under it.
    bool Grant(const std::string& productId, bool restored);
    void SwitchAdvertsOff();
    void Commit(const std::shared_ptr<Velmora::InAppPurchases::IPurchase>& purchase, const std::string& hash);
    void FinalizeIfNeeded(const std::shared_ptr<Velmora::InAppPurchases::IPurchase>& purchase);
    [[nodiscard]] IPurchaseViews* Views();
    [[nodiscard]] std::shared_ptr<Velmora::SmartProperty<std::string>> LedgerProperty() const;
    void WriteLedger(const std::vector<std::string>& hashes);

    IPurchaseViews* views_ = nullptr;
    std::unique_ptr<IPurchaseViews> gameViews_;
    std::vector<Velmora::ScopedConnection> serviceConnections_;
    Velmora::ScopedConnection restoreSucceeded_;
    Velmora::ScopedConnection restoreFailed_;
    // Restores asked for and not answered yet: each gets its message.
    int restoresAsked_ = 0;
    // Tokens whose grant is being saved: a report meanwhile waits for that save.
    std::set<std::string, std::less<>> committing_;
    mutable std::shared_ptr<Velmora::SmartProperty<std::string>> memoryLedger_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace Game::IAP
