/*
 * Turns the purchase service's reports into lasting grants in the save data. Start subscribes to
 * the service and sets it going; from then on each report runs through ProcessPurchase, which
 * sorts out failed, pending and repeated ones, lets Grant change the save data and hands over to
 * Commit. Commit writes the token's hash to the ledger, asks for a save and finalizes the purchase
 * when that save reports success. The ledger guards against a second grant, and `committing_`
 * covers the time while a save is under way. What the player sees goes through Views, so the
 * purchase logic touches no window itself.
 */
#include "game/iap/IAPController.h"

#include "core/Core.h"
#include "core/diagnostics/Redaction.h"
#include "core/facade/IDataService.h"
#include "core/logging/Log.h"
#include "core/text/Format.h"
#include "core/utility/CryptographyUtility.h"
#include "game/GameController.h"
#include "game/iap/IPurchaseViews.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"
#include "game/ui/ChangeCarWindow.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/Modals.h"
#include "game/ui/UIController.h"
#include "game/wrappers/QvSdkWrapper.h"

#include <algorithm>

namespace Game::IAP {

using Velmora::Log;
using Velmora::Diagnostics::Redaction;
namespace Iap = Velmora::InAppPurchases;

namespace {

constexpr const char* GooglePlayAlert = "googlePlayAlert";
constexpr const char* ItemPurchaseFailed = "itemPurchaseFailed";
constexpr const char* PurchasePending = "purchasePending";

const char* Flag(bool value) {
    return value ? "True" : "False";
}

// Cuts the ledger text at each '|' and drops empty pieces, so an empty text gives an empty list.
// For "a|b" the first piece ends at 1 and the next starts at 2; no further '|' is found, so the
// end is the size, 3, and "b" is taken; start becomes 4 and the loop ends.
std::vector<std::string> SplitLedger(const std::string& text) {
    std::vector<std::string> hashes;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = std::min(text.find('|', start), text.size());
        if (end > start)
            hashes.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return hashes;
}

// The game's windows as the purchase controller drives them. A vehicle bought in the open garage
// goes through the garage's own selection (saving the record, closing it, showing the menu).
class GameViews final : public IPurchaseViews {
public:
    // The game is borrowed, not owned, and may be null: the modal calls then do nothing beyond
    // logging.
    explicit GameViews(GameController* game) : game_(game) {}
    void ShowMessage(const std::string& upperKey, const std::string& lowerKey) override {
        Log::InfoFormat("Message: {0} / {1}", upperKey, lowerKey);
        if (auto* ui = Ui(); ui != nullptr && ui->messageModal != nullptr)
            ui->messageModal->Show(upperKey, lowerKey);
    }
    void HideNoAdsModal() override {
        if (auto* ui = Ui(); ui != nullptr && ui->noAdsModal != nullptr && ui->noAdsModal->isVisible)
            ui->noAdsModal->Hide();
    }
    void HideFakeInterstitialModal() override {
        if (auto* ui = Ui();
            ui != nullptr && ui->fakeInterstitialModal != nullptr && ui->fakeInterstitialModal->isVisible)
            ui->fakeInterstitialModal->Hide();
    }
    void SetNoAds() override {
        if (auto* ui = Ui(); ui != nullptr && ui->menuHud != nullptr)
            ui->menuHud->SetNoAds();
    }
    void OnVehicleSelected(const std::string& vehicleId) override {
        if (game_ == nullptr)
            return;
        auto* ui = Ui();
        // Null when there is no interface or the window is of another type; the vehicle is then
        // set on the game directly, just as when the garage is closed.
        auto* garage = ui != nullptr ? dynamic_cast<UI::ChangeCarWindow*>(ui->changeCarWindow) : nullptr;
        if (garage != nullptr && garage->isVisible)
            garage->OnVehicleSelected(vehicleId);
        else
            game_->SetPlayerVehicle(vehicleId);
    }

private:
    // Asked anew on each call, so a `uiController` that is set or replaced after this object was
    // built is picked up.
    [[nodiscard]] UI::UIController* Ui() const { return game_ != nullptr ? game_->uiController : nullptr; }

    GameController* game_;
};

} // namespace

IAPController::IAPController() {
    inAppService = Velmora::Core::GetService<Iap::IInAppPurchasesService>();
}

// A copy is a new controller of the same service; it subscribes when it starts.
IAPController::IAPController(const IAPController& other)
    : Cloneable(other), inAppService(other.inAppService), views_(other.views_) {}

// Defined here and not in the header because `gameViews_` is a unique_ptr to a type the header
// only declares; deleting it needs the full type, which this file includes.
IAPController::~IAPController() = default;

std::string IAPController::TokenHash(std::string_view purchaseToken) {
    return Velmora::CryptographyUtility::SHA256(purchaseToken);
}

// The order matters: the game controller is cached before a report can need it, and all handlers
// are in place before Initialize, so a result raised during that call is not lost.
void IAPController::Start() {
    Log::Info("IAPController Start");
    cachedGameController = gameObject().GetComponent<GameController>();
    Log::InfoFormat("DEBUG Cached game controller is {0}",
                    cachedGameController == nullptr ? "NULL" : "not null");
    if (inAppService == nullptr) {
        Log::Warning("IAPController: there is no purchase service; nothing can be bought.");
        return;
    }
    auto& service = *inAppService;
    serviceConnections_.emplace_back(
        service.InitializationSucceeded().Add([] { Log::Info("DEBUG In App Initialization Succeeded"); }));
    serviceConnections_.emplace_back(
        service.InitializationFailed().Add([] { Log::Info("DEBUG In App Initialization Failed"); }));
    serviceConnections_.emplace_back(service.ProductsInitializationSucceeded().Add(
        [] { Log::Info("DEBUG Products Initialization Succeeded"); }));
    serviceConnections_.emplace_back(service.ProductsInitializationFailed().Add(
        [] { Log::Info("DEBUG Products Initialization Failed"); }));
    serviceConnections_.emplace_back(service.PurchaseUpdated().Add(
        [this](const std::shared_ptr<Iap::IPurchase>& purchase) { ProcessPurchase(purchase); }));
    // Once: each restore asked for gets one message.
    restoreSucceeded_ = service.RestorePurchasesSucceeded().Add([this] { RestoreCallback(true); });
    restoreFailed_ = service.RestorePurchasesFailed().Add([this] { RestoreCallback(false); });
    Initialize();
}

void IAPController::OnDestroy() {
    Deinitialize();
}

// Dropping the connections ends the subscriptions. `committing_` is left as it is: a save already
// under way still runs its callback and may finalize its purchase, as long as this object lives.
void IAPController::Deinitialize() {
    serviceConnections_.clear();
    restoreSucceeded_ = {};
    restoreFailed_ = {};
    restoresAsked_ = 0;
}

IPurchaseViews* IAPController::Views() {
    if (views_ != nullptr)
        return views_;
    // Built on first use and then kept, with the game controller known at that moment. The first
    // call therefore has to come after Start has cached it, or the views would hold a null game
    // from then on.
    if (!gameViews_)
        gameViews_ = std::make_unique<GameViews>(cachedGameController);
    return gameViews_.get();
}

// Can be called repeatedly, because each half is skipped once the service reports it done.
// BuyProductId and GetProductPrice rely on this to try again after an earlier start did not
// finish.
void IAPController::Initialize() {
    Log::Info("DEBUG IAPController Initialize");
    if (inAppService == nullptr)
        return;
    Log::InfoFormat("inAppService.IsInitialized {0}, inAppService.ProductsInitialized {1}",
                    Flag(inAppService->IsInitialized()), Flag(inAppService->ProductsInitialized()));
    if (!inAppService->IsInitialized())
        inAppService->Initialize();
    if (!inAppService->ProductsInitialized())
        inAppService->InitializeProducts();
}

// The purchase needs both the service and its products to be ready. Otherwise the player gets the
// failure message and the start is tried again; the request itself is not queued, so the player
// has to ask once more.
void IAPController::BuyProductId(const std::string& id) {
    const bool ready =
        inAppService != nullptr && inAppService->IsInitialized() && inAppService->ProductsInitialized();
    Log::InfoFormat("DEBUG Buy Product ID, In App Initialized: {0}, Products Initialized: {1}",
                    Flag(inAppService != nullptr && inAppService->IsInitialized()),
                    Flag(inAppService != nullptr && inAppService->ProductsInitialized()));
    if (ready) {
        inAppService->Purchase(id);
        return;
    }
    Views()->ShowMessage(GooglePlayAlert, ItemPurchaseFailed);
    Initialize();
}

void IAPController::RestorePurchases() {
    Log::Info("restore purchases");
    if (inAppService == nullptr)
        return;
    // Counted before the call, so that an answer raised inside it already finds the request and
    // shows its message.
    ++restoresAsked_;
    inAppService->RestorePurchases();
}

// Each answer uses up one request. After two requests the count goes 2, 1, 0 with a message each
// time, and a third answer is silent.
void IAPController::RestoreCallback(bool success) {
    // The launch's own restore was not asked for here and shows nothing.
    if (restoresAsked_ <= 0)
        return;
    --restoresAsked_;
    Log::Info("restore callback");
    Views()->ShowMessage("restore", success ? "completed" : "NoInternetPopupText");
}

std::optional<std::string> IAPController::GetProductPrice(const std::string& id) {
    Log::Info("get product price");
    if (inAppService == nullptr)
        return std::nullopt;
    // The lookup below does not wait for this start, so the price may still be missing now and
    // appear on a later call.
    if (!inAppService->ProductsInitialized())
        Initialize();
    const auto product = inAppService->GetProduct(id);
    if (product == nullptr)
        return std::nullopt;
    return product->Price();
}

void IAPController::OnPurchaseFailed(const std::shared_ptr<Iap::IProduct>&, Iap::PurchaseFailureReason) {
    // The event is raised only when somebody listens to it, and before the message is shown.
    if (cachedGameController != nullptr && cachedGameController->qvSdkWrapper &&
        !cachedGameController->qvSdkWrapper->EnableAllTouches.Empty())
        cachedGameController->qvSdkWrapper->EnableAllTouches.Raise();
    Views()->ShowMessage(GooglePlayAlert, ItemPurchaseFailed);
}

void IAPController::OnPurchasePending() {
    if (cachedGameController != nullptr && cachedGameController->qvSdkWrapper &&
        !cachedGameController->qvSdkWrapper->EnableAllTouches.Empty())
        cachedGameController->qvSdkWrapper->EnableAllTouches.Raise();
    Views()->ShowMessage(GooglePlayAlert, PurchasePending);
}

// A report ends in one of four ways: a message, a restore, a log entry or a grant. The checks
// after the switch apply to succeeded purchases alone.
void IAPController::ProcessPurchase(const std::shared_ptr<Iap::IPurchase>& purchase) {
    Log::Info("DEBUG Process Purchase");
    // Done before the null check, so even an empty report closes the offer.
    Views()->HideNoAdsModal();
    if (purchase == nullptr)
        return;
    switch (purchase->State()) {
    case Iap::PurchaseState::Succeeded:
        break;
    case Iap::PurchaseState::Pending:
        // The store holds the payment back; its later success is granted.
        OnPurchasePending();
        return;
    default:
        if (purchase->State() == Iap::PurchaseState::Failed &&
            purchase->FailureReason() == Iap::PurchaseFailureReason::AlreadyOwned) {
            // The listing of the restore grants what is owned.
            RestorePurchases();
            Log::Info("DEBUG Restore Purchase");
            return;
        }
        OnPurchaseFailed(purchase->Product(), purchase->FailureReason());
        return;
    }
    const auto product = purchase->Product();
    if (product == nullptr) {
        Log::Error("DEBUG Purchase succeeded, product is NULL");
        return;
    }
    const auto token = purchase->Token();
    const auto hash = TokenHash(token);
    // Has to come before the ledger check. Commit puts the hash in the ledger before the save is
    // through, so a repeated report would otherwise pass for a finished grant and be finalized
    // while the save could still fail.
    if (committing_.contains(hash)) {
        Log::InfoFormat("IAPController: the grant of {0} is being saved; the repeated report waits for it.",
                        Redaction::Redact(token));
        return;
    }
    if (IsInLedger(token)) {
        Log::InfoFormat("IAPController: {0} was granted before; nothing more is granted.",
                        Redaction::Redact(token));
        // Covers a grant that was saved but whose finalizing did not happen, for instance because
        // the game was closed in between.
        FinalizeIfNeeded(purchase);
        return;
    }
    // A refused product enters neither the ledger nor FinalizeIfNeeded, so a later report of the
    // same token is tried afresh.
    if (!Grant(product->Id(), purchase->Restored())) {
        Log::WarningFormat("IAPController: nothing in the game is sold as {0}; nothing is granted.",
                           product->Id());
        return;
    }
    Commit(purchase, hash);
}

// The no-ads offer is matched first, as it needs no vehicle list. A vehicle has to pass two tests:
// its `iapKey` equals the product id, and its id is among `iapUnlockableVehicles`. A matching key
// alone grants nothing.
bool IAPController::Grant(const std::string& productId, bool restored) {
    if (productId == NoAdsProductId) {
        BuyNoAds();
        return true;
    }
    auto* game = cachedGameController;
    if (game == nullptr || !game->playerConfig || !game->saveData)
        return false;
    const auto& config = *game->playerConfig;
    const auto vehicle = std::find_if(config.playerVehicles.begin(), config.playerVehicles.end(),
                                      [&](const auto& record) { return record.iapKey == productId; });
    if (vehicle == config.playerVehicles.end() ||
        std::find(config.iapUnlockableVehicles.begin(), config.iapUnlockableVehicles.end(),
                  vehicle->vehicleId) == config.iapUnlockableVehicles.end())
        return false;
    auto& unlocked = game->saveData->unlockedVehicles;
    // A restore may name a vehicle that is already owned; the check keeps it from being listed
    // twice.
    if (std::find(unlocked.begin(), unlocked.end(), vehicle->vehicleId) == unlocked.end())
        unlocked.push_back(vehicle->vehicleId);
    Views()->HideNoAdsModal();
    Views()->HideFakeInterstitialModal();
    SwitchAdvertsOff();
    // A restore (every launch runs one) gives back what is owned; it never changes the selection.
    if (!restored)
        Views()->OnVehicleSelected(vehicle->vehicleId);
    return true;
}

void IAPController::BuyNoAds() {
    Views()->HideNoAdsModal();
    SwitchAdvertsOff();
}

void IAPController::SwitchAdvertsOff() {
    // The flag is set before the menu and the banner are told, so code they run already finds
    // adverts switched off.
    if (cachedGameController != nullptr && cachedGameController->saveData)
        cachedGameController->saveData->noAdsIAPBought = true;
    Views()->SetNoAds();
    if (cachedGameController != nullptr && cachedGameController->qvSdkWrapper)
        cachedGameController->qvSdkWrapper->HandleBanner();
}

void IAPController::Commit(const std::shared_ptr<Iap::IPurchase>& purchase, const std::string& hash) {
    auto hashes = Ledger();
    hashes.push_back(hash);
    // The ledger and `committing_` are both updated before SaveData is called. The save then
    // includes the hash, and a callback that runs at once finds the entry it has to erase.
    WriteLedger(hashes);
    committing_.insert(hash);
    // The save may outlive this controller. The weak pointer expires with `alive_`, and the check
    // comes before any member is touched. The purchase and hash are captured by value, so they
    // remain valid until the callback runs.
    const auto finish = [this, alive = std::weak_ptr<bool>(alive_), purchase, hash](bool saved) {
        if (alive.expired())
            return;
        committing_.erase(hash);
        if (!saved) {
            // Not finalized: the store keeps the purchase, and a later report or restore grants it
            // again once a save goes through.
            auto kept = Ledger();
            // Works on a fresh reading and not on the list from before the save, since other
            // grants may have joined meanwhile. If A fails after B was added, "A|B" becomes "B"
            // and B's entry survives.
            std::erase(kept, hash);
            WriteLedger(kept);
            Log::ErrorFormat(
                "IAPController: the grant of {0} could not be saved; the purchase stays with the store.",
                Redaction::Redact(purchase->Token()));
            return;
        }
        Log::InfoFormat("IAPController: the grant of {0} is saved.", Redaction::Redact(purchase->Token()));
        FinalizeIfNeeded(purchase);
    };
    // Without a game there is nothing to save with, so this takes the failure path and the hash
    // leaves the ledger again.
    if (cachedGameController == nullptr) {
        finish(false);
        return;
    }
    cachedGameController->SaveData(finish);
}

// Does nothing when either the given report or the service's cached one is already finalized, so
// it may be called for every repeated report.
void IAPController::FinalizeIfNeeded(const std::shared_ptr<Iap::IPurchase>& purchase) {
    if (inAppService == nullptr || purchase == nullptr || purchase->Finalized())
        return;
    // The cached report is the one the store layer finalizes.
    const auto cached = inAppService->GetPurchase(purchase->Token());
    if (cached != nullptr && cached->Finalized())
        return;
    inAppService->Finalize(cached != nullptr ? cached : purchase);
}

// Prefers the property in the default cloud container, which starts as an empty text. Without a
// data service or that property it falls back to one held in memory, created once and kept, so
// repeats are still recognised while this controller lives but not after a restart.
std::shared_ptr<Velmora::SmartProperty<std::string>> IAPController::LedgerProperty() const {
    if (auto* data = Velmora::Core::Data())
        if (auto property = data->GetProperty<std::string>(GrantLedgerKey, std::string(),
                                                           data->DefaultCloudContainerKey()))
            return property;
    if (!memoryLedger_)
        memoryLedger_ = std::make_shared<Velmora::SmartProperty<std::string>>(std::string());
    return memoryLedger_;
}

std::vector<std::string> IAPController::Ledger() const {
    return SplitLedger(LedgerProperty()->Value());
}

bool IAPController::IsInLedger(std::string_view purchaseToken) const {
    const auto hashes = Ledger();
    // Compares hashes, as the token itself is not stored.
    return std::find(hashes.begin(), hashes.end(), TokenHash(purchaseToken)) != hashes.end();
}

void IAPController::WriteLedger(const std::vector<std::string>& hashes) {
    std::string text;
    // The separator goes before each hash but the first, giving "a|b" with none at the end, the
    // form SplitLedger reads back. An empty list writes an empty text.
    for (const auto& hash : hashes)
        text += (text.empty() ? "" : "|") + hash;
    LedgerProperty()->Value(text);
}

} // namespace Game::IAP
