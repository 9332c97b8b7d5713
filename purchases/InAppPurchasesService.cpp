/*
 * Carries a purchase from configuration to its final report, leaving the store requests to derived
 * classes. InitializeProducts fills the product and subscription caches, loads stored
 * subscriptions against them and then queries the inventory; the answer comes back through
 * OnQueryInventorySucceeded, which sets the products flag and may start a restore. A purchase
 * reported to OnPurchaseUpdated is either passed to listeners or sent to Finalize first, in which
 * case the finalization handlers report it later. PreflightFinalization and those handlers share
 * the set of tokens in flight, so a token added by one must be released by the other. Saving
 * rebuilds the stored index from the purchase cache, so stored records have to be loaded before a
 * save.
 */
#include "purchases/InAppPurchasesService.h"

#include "core/diagnostics/Redaction.h"
#include "core/logging/Log.h"
#include "core/text/Format.h"
#include "core/utility/CryptographyUtility.h"
#include "purchases/Product.h"
#include "purchases/SubscriptionInfo.h"
#include "purchases/configuration/InAppPurchasesConfigNode.h"
#include "runtime/crypto/Sha1.h"
#include "runtime/prefs/PreferencesStore.h"

#include <algorithm>

namespace Velmora::InAppPurchases {

namespace {

// The separator goes between pieces, not after the last: "a" and "b" with "|" give "a|b", one
// piece stands alone, and an empty list gives an empty string.
std::string Join(const std::vector<std::string>& pieces, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            text += separator;
        text += pieces[i];
    }
    return text;
}

// A purchase without a configured product yields an empty id, so callers can log or compare the
// result without a null check.
std::string ProductIdOf(const IPurchase& purchase) {
    const auto product = purchase.Product();
    return product != nullptr ? product->Id() : std::string();
}

// A save text as logs may show it: the token redacted.
std::string RedactedSaveText(const Purchase& purchase) {
    auto text = purchase.GetSaveData();
    const auto token = purchase.Token();
    const auto prefix = std::string(Purchase::KeyPurchaseToken) + ":" + token;
    // The token is replaced where it opens the text, as key, colon, token. What follows the prefix
    // is copied unchanged, so the logged text keeps the rest of the record readable.
    if (text.starts_with(prefix))
        text = std::string(Purchase::KeyPurchaseToken) + ":" + Diagnostics::Redaction::Redact(token) +
               text.substr(prefix.size());
    return text;
}

// Hashes the prefixed id, whereas the index holds the hash of the bare id. For a store id "gold"
// the record key is the hash of "KQSUB_gold" and the index entry the hash of "gold", so a key
// can't be derived from an index entry; the product's store id is needed.
std::string StorageKey(const std::string& storeId) {
    return InAppPurchasesServiceCore::Sha1Sum(Format(InAppPurchasesServiceCore::SubscriptionStorageTemplate, storeId));
}

} // namespace

// The digest is compared as text with index entries saved by earlier runs, so a change of letter
// case or hash would leave those entries unmatched.
std::string InAppPurchasesServiceCore::Sha1Sum(std::string_view text) {
    return CryptographyUtility::ToHex(Runtime::Sha1({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}),
                                      true);
}

void InAppPurchasesServiceCore::LogOperation(std::string_view operation) const {
    Log::InfoFormat("{0}::{1}", ClassName(), operation);
}

// Reads the configuration at the time of the call; a missing node counts as off.
bool InAppPurchasesServiceCore::FinalizesAutomatically() const {
    const auto node = ConfigNode();
    return node != nullptr && node->shouldFinalizePurchasesAutomatically;
}

// Announces the start and leaves isInitialized_ alone; the flag changes when the outcome reaches
// OnInitializationSucceeded or OnInitializationFailed.
void InAppPurchasesServiceCore::Initialize() {
    LogOperation("Initialize");
    willInitialize_.Raise();
}

void InAppPurchasesServiceCore::Deinitialize() {
    LogOperation("Deinitialize");
    // Caches, in-flight tokens and the products flag are reset before OnDeinitialized raises its
    // event, so a handler sees the emptied service and a later InitializeProducts builds
    // everything again.
    productCache_.Clear();
    purchaseCache_.Clear();
    subscriptionCache_.Clear();
    finalizing_.clear();
    productsInitialized_ = false;
    OnDeinitialized();
}

void InAppPurchasesServiceCore::InitializeProducts() {
    LogOperation("InitializeProducts");
    willInitializeProducts_.Raise();
    // Both conditions matter: a filled cache whose inventory query has not succeeded must go on to
    // rebuild and query again. When both hold, the success event is repeated so that a late caller
    // still gets its answer.
    if (!productCache_.Empty() && productsInitialized_) {
        productsInitializationSucceeded_.Raise();
        return;
    }
    const auto node = ConfigNode();
    if (node != nullptr) {
        for (const auto& definition : node->products) {
            if (definition.productType == ProductType::None)
                Log::InfoFormat("{0}::InitializeProducts Product with ProductId: {1} was configured without its type "
                                "(ProductType = None). Check your config if it was not intended.",
                                ClassName(), definition.productId);
            auto product = CreateProduct(definition.productId, definition.storeProductId, definition.productType);
            // An id already cached, from an earlier attempt or a repeated definition, gets the new
            // product, so the last definition wins. Code still holding the old shared pointer
            // keeps the old object.
            if (auto* cached = productCache_.Find(definition.productId))
                *cached = std::move(product);
            else
                productCache_.Add(definition.productId, std::move(product));
        }
        for (const auto& group : node->subscriptionGroups) {
            // The group's members share one immutable list instead of a copy apiece. An id listed
            // in two groups ends up with the later group's list.
            const auto ids = std::make_shared<const std::vector<std::string>>(group.productIds);
            for (const auto& id : group.productIds) {
                // An id that is not a configured product gets no entry of its own, though it stays
                // in the list its group mates share.
                if (!productCache_.Contains(id))
                    continue;
                if (auto* cached = subscriptionCache_.Find(id))
                    *cached = ids;
                else
                    subscriptionCache_.Add(id, ids);
            }
            Log::Info(Join(group.productIds, ", "));
        }
    }
    // Has to follow the product loop, because stored records are found through the store ids of
    // cached products.
    LoadSubscriptions();
    if (!productsInitialized_)
        QueryInventory();
}

void InAppPurchasesServiceCore::QueryInventory() { LogOperation("QueryInventory"); }

// The flag is unused at this level; an overriding store layer receives it, and the overload
// without arguments passes true.
void InAppPurchasesServiceCore::RestorePurchases(bool) {
    LogOperation("RestorePurchases");
    willRestorePurchases_.Raise();
}

void InAppPurchasesServiceCore::Purchase(const std::string& productId) {
    LogOperation("Purchase");
    willPurchase_.Raise(productId);
}

// Resolves the token and hands the purchase to the overload that derived classes implement. Only
// the failing path raises the events here; announcing before the branch would announce twice when
// that overload runs PreflightFinalization.
void InAppPurchasesServiceCore::Finalize(const std::string& purchaseToken) {
    if (const auto purchase = GetPurchase(purchaseToken);
        purchase != nullptr && purchase->Product() != nullptr && !purchase->Finalized()) {
        Finalize(purchase);
        return;
    }
    LogOperation("Finalize");
    willFinalizePurchase_.Raise(purchaseToken);
    Log::ErrorFormat("{0}::Finalize No finalizable purchases found with token: {1}", ClassName(),
                     Diagnostics::Redaction::Redact(purchaseToken));
    purchaseFinalizationFailed_.Raise(purchaseToken);
}

bool InAppPurchasesServiceCore::PreflightFinalization(const std::shared_ptr<IPurchase>& purchase) {
    LogOperation("Finalize");
    const auto token = purchase != nullptr ? purchase->Token() : std::string();
    // Raised before the checks, so listeners also hear of requests that are then turned down. A
    // null purchase is announced with an empty token.
    willFinalizePurchase_.Raise(token);
    if (purchase != nullptr && finalizing_.contains(token)) {
        // The store has it already and answers once; a second request would be refused.
        Log::InfoFormat("{0}::Finalize Already finalizing. Purchase.Token: {1}", ClassName(),
                        Diagnostics::Redaction::Redact(token));
        return false;
    }
    if (purchase != nullptr && purchase->Product() != nullptr && !purchase->Finalized()) {
        // Recorded before the caller contacts the store, so a repeated report arriving meanwhile
        // is recognised. The token leaves the set in the finalization handlers or on Deinitialize.
        finalizing_.insert(token);
        return true;
    }
    Log::ErrorFormat("{0}::Finalize Provided purchase couldn't be finalized. Purchase.Token: {1}", ClassName(),
                     Diagnostics::Redaction::Redact(token));
    purchaseFinalizationFailed_.Raise(token);
    return false;
}

void InAppPurchasesServiceCore::ConsumeAll() { LogOperation("ConsumeAll"); }

// Gives null for an unknown id; InitializeProducts must have run for configured products to be
// found.
std::shared_ptr<IProduct> InAppPurchasesServiceCore::GetProduct(const std::string& productId) const {
    const auto* found = productCache_.Find(productId);
    return found != nullptr ? *found : nullptr;
}

std::shared_ptr<IPurchase> InAppPurchasesServiceCore::GetPurchase(const std::string& purchaseToken) const {
    const auto* found = purchaseCache_.Find(purchaseToken);
    return found != nullptr ? *found : nullptr;
}

std::string InAppPurchasesServiceCore::GetProductId(const std::string& storeProductId) const {
    // Store ids are unique by configuration; should two products share one, the first wins.
    for (const auto& [id, product] : productCache_)
        if (product != nullptr && product->StoreId() == storeProductId)
            return product->Id();
    return {};
}

// Raises the event directly, without the automatic finalization that OnPurchaseUpdated applies
// first.
void InAppPurchasesServiceCore::InvokePurchaseUpdated(const std::shared_ptr<IPurchase>& purchase) {
    purchaseUpdated_.Raise(purchase);
}

void InAppPurchasesServiceCore::InvokePurchaseFinalizationSucceeded(const std::shared_ptr<IPurchase>& purchase) {
    purchaseFinalizationSucceeded_.Raise(purchase);
}

void InAppPurchasesServiceCore::InvokePurchaseFinalizationFailed(const std::string& purchaseToken) {
    purchaseFinalizationFailed_.Raise(purchaseToken);
}

void InAppPurchasesServiceCore::OnWillInitialize() {
    LogOperation("OnWillInitialize");
    willInitialize_.Raise();
}

void InAppPurchasesServiceCore::OnInitializationSucceeded() {
    LogOperation("OnInitializationSucceeded");
    // Set before the event, so a handler that asks IsInitialized already gets the new answer.
    isInitialized_ = true;
    initializationSucceeded_.Raise();
}

void InAppPurchasesServiceCore::OnInitializationFailed() {
    LogOperation("OnInitializationFailed");
    isInitialized_ = false;
    initializationFailed_.Raise();
}

void InAppPurchasesServiceCore::OnWillDeinitialize() {
    LogOperation("OnWillDeinitialize");
    willDeinitialize_.Raise();
}

void InAppPurchasesServiceCore::OnDeinitialized() {
    LogOperation("OnDeinitialized");
    isInitialized_ = false;
    deinitialized_.Raise();
}

void InAppPurchasesServiceCore::OnProductsInitializationSucceeded() {
    LogOperation("OnProductsInitializationSucceeded");
    productsInitializationSucceeded_.Raise();
}

void InAppPurchasesServiceCore::OnProductsInitializationFailed() {
    LogOperation("OnProductsInitializationFailed");
    productsInitializationFailed_.Raise();
}

void InAppPurchasesServiceCore::OnQueryInventorySucceeded() {
    LogOperation("OnQueryInventorySucceeded");
    // One described product is enough: with three configured and one initialized the query counts
    // as a success, with none it counts as a failure even though the store answered.
    const bool described = std::any_of(productCache_.begin(), productCache_.end(),
                                       [](const auto& entry) { return entry.second != nullptr && entry.second->Initialized(); });
    if (described) {
        // A later successful query is silent, so listeners are not told twice and the automatic
        // restore is not started again.
        if (productsInitialized_)
            return;
        // Set before the event, so a handler that calls InitializeProducts takes its early return
        // instead of starting another query.
        productsInitialized_ = true;
        productsInitializationSucceeded_.Raise();
        if (ShouldAutomaticallyRestorePurchases())
            RestorePurchases();
        return;
    }
    Log::InfoFormat("{0}::OnQueryInventorySucceeded Successfully returned 0 details.", ClassName());
    // Clearing the flag lets the next InitializeProducts query again.
    productsInitialized_ = false;
    productsInitializationFailed_.Raise();
}

void InAppPurchasesServiceCore::OnQueryInventoryFailed() {
    LogOperation("OnQueryInventoryFailed");
    productsInitialized_ = false;
}

void InAppPurchasesServiceCore::OnRestorePurchasesStarted() {
    LogOperation("OnRestorePurchasesStarted");
    willRestorePurchases_.Raise();
}

void InAppPurchasesServiceCore::OnRestorePurchasesSucceeded() {
    LogOperation("OnRestorePurchasesSucceeded");
    restorePurchasesSucceeded_.Raise();
}

void InAppPurchasesServiceCore::OnRestorePurchasesFailed() {
    LogOperation("OnRestorePurchasesFailed");
    restorePurchasesFailed_.Raise();
}

void InAppPurchasesServiceCore::OnPurchaseUpdated(const std::shared_ptr<IPurchase>& purchase) {
    if (purchase == nullptr)
        return;
    Log::InfoFormat("{0}::OnPurchaseUpdated State: {1} ProductId: {2}", ClassName(), ToString(purchase->State()),
                    ProductIdOf(*purchase));
    // Finalized purchases and states other than Succeeded skip this branch and go straight to
    // listeners. For the rest, PurchaseUpdated is held back until the store has answered the
    // finalization.
    if (FinalizesAutomatically() && purchase->State() == PurchaseState::Succeeded && !purchase->Finalized()) {
        // A repeated report while the store finalizes it was merged into the cached purchase; the
        // store's answer reports it once.
        if (finalizing_.contains(purchase->Token()))
            return;
        Finalize(purchase);
        return;
    }
    purchaseUpdated_.Raise(purchase);
}

void InAppPurchasesServiceCore::OnPurchaseFinalizationSucceeded(const std::shared_ptr<IPurchase>& purchase) {
    LogOperation("OnPurchaseFinalizationSucceeded");
    // Released before the events, so a handler already finds the token out of flight. A null
    // purchase releases nothing, yet the events are still raised with it.
    if (purchase != nullptr)
        finalizing_.erase(purchase->Token());
    purchaseFinalizationSucceeded_.Raise(purchase);
    // This is the report OnPurchaseUpdated held back; it follows the finalization event.
    if (FinalizesAutomatically())
        purchaseUpdated_.Raise(purchase);
}

void InAppPurchasesServiceCore::OnPurchaseFinalizationFailed(const std::string& productId) {
    LogOperation("OnPurchaseFinalizationFailed");
    // The refusal names only the product: every request for it is answered.
    std::erase_if(finalizing_, [&](const std::string& token) {
        const auto purchase = GetPurchase(token);
        // Tokens whose purchase is no longer cached are dropped too, since they can't be matched
        // to a product. With t1 and t2 in flight for "gems" and t3 for "gold", a refusal of "gems"
        // leaves t3.
        return purchase == nullptr || ProductIdOf(*purchase) == productId;
    });
    purchaseFinalizationFailed_.Raise(productId);
    // With no purchase in the answer, a failed one is built from the product id, so
    // PurchaseUpdated listeners still get an object with a reason.
    if (FinalizesAutomatically())
        purchaseUpdated_.Raise(CreateFailedPurchase(productId, PurchaseFailureReason::ConsumeFailed));
}

void InAppPurchasesServiceCore::OnSubscriptionStarted(const std::shared_ptr<IPurchase>& purchase) {
    LogOperation("OnSubscriptionStarted");
    subscriptionStarted_.Raise(purchase);
}

void InAppPurchasesServiceCore::OnSubscriptionEnded(const std::string& productId) {
    LogOperation("OnSubscriptionEnded");
    subscriptionEnded_.Raise(productId);
}

void InAppPurchasesServiceCore::OnSubscriptionRenewed(const std::shared_ptr<IPurchase>& purchase) {
    LogOperation("OnSubscriptionRenewed");
    subscriptionRenewed_.Raise(purchase);
}

void InAppPurchasesServiceCore::SaveSubscriptions() {
    const auto node = ConfigNode();
    if (node == nullptr || !node->enableLocalSubscriptionStorage)
        return;
    auto& store = Runtime::PreferencesStore::Instance();
    // Read before the index is overwritten below; the cleanup needs the old entries to tell which
    // records have dropped out.
    const auto previous = SplitAll(store.GetString(SubscriptionStorageKey), '|');
    std::vector<std::string> index;
    for (const auto& [token, entry] : purchaseCache_) {
        // GetSaveData is called on the concrete class, so entries of another type are skipped. The
        // namespace is spelled out because Purchase alone names the member function here.
        const auto* purchase = dynamic_cast<const InAppPurchases::Purchase*>(entry.get());
        const auto product = entry != nullptr ? entry->Product() : nullptr;
        const auto info = entry != nullptr ? entry->SubscriptionInfo() : nullptr;
        if (purchase == nullptr || product == nullptr || product->Type() != ProductType::Subscription || info == nullptr ||
            info->State() == SubscriptionState::Inactive)
            continue;
        const auto key = StorageKey(product->StoreId());
        store.SetString(key, purchase->GetSaveData());
        index.push_back(Sha1Sum(product->StoreId()));
        Log::InfoFormat("{0}::SaveSubscriptions key: {1}\nvalue: {2}", ClassName(), key, RedactedSaveText(*purchase));
    }
    // The records of subscriptions that left the index hold tokens nothing reads any more.
    for (const auto& [id, product] : productCache_) {
        if (product == nullptr || product->Type() != ProductType::Subscription)
            continue;
        const auto hash = Sha1Sum(product->StoreId());
        // Entries are hashes, so the record key is rebuilt from the product. If the old index held
        // the hashes of A and B and the new one holds A's, B's record is deleted.
        if (std::ranges::find(previous, hash) != previous.end() && std::ranges::find(index, hash) == index.end())
            store.DeleteKey(StorageKey(product->StoreId()));
    }
    const auto joined = Join(index, "|");
    store.SetString(SubscriptionStorageKey, joined);
    if (const auto saved = store.Save(); !saved)
        Log::ErrorFormat("{0}::SaveSubscriptions {1}", ClassName(), saved.message);
    Log::InfoFormat("{0}::SaveSubscriptions subsString: {1}", ClassName(), joined);
}

// Needs the product cache filled. Walks the configured subscriptions, not the index, because an
// index hash can't be turned back into a store id.
void InAppPurchasesServiceCore::LoadSubscriptions() {
    const auto node = ConfigNode();
    auto& store = Runtime::PreferencesStore::Instance();
    if (node == nullptr || !node->enableLocalSubscriptionStorage || !store.HasKey(SubscriptionStorageKey))
        return;
    const auto text = store.GetString(SubscriptionStorageKey);
    Log::InfoFormat("{0}::LoadSubscriptions subsString: {1}", ClassName(), text);
    const auto index = SplitAll(text, '|');
    // Copied: a SubscriptionEnded handler may touch the caches.
    std::vector<std::shared_ptr<IProduct>> products;
    for (const auto& [id, product] : productCache_)
        if (product != nullptr && product->Type() == ProductType::Subscription)
            products.push_back(product);
    for (const auto& product : products) {
        if (std::ranges::find(index, Sha1Sum(product->StoreId())) == index.end())
            continue;
        const auto key = StorageKey(product->StoreId());
        if (!store.HasKey(key))
            continue;
        const auto record = store.GetString(key);
        auto purchase = CreateStoredPurchase(product->Id(), record);
        Log::InfoFormat("{0}::LoadSubscriptions key: {1}\nvalue: {2}", ClassName(), key, RedactedSaveText(*purchase));
        // The purchase cache is keyed by token, so a record that yields none can't be entered.
        if (purchase->Token().empty())
            continue;
        // A purchase already cached takes precedence: the stored copy is discarded and the known
        // one is marked as cached.
        if (auto* cached = purchaseCache_.Find(purchase->Token())) {
            if (auto* known = dynamic_cast<InAppPurchases::Purchase*>(cached->get()))
                known->SetCached(true);
            continue;
        }
        const auto info = purchase->SubscriptionInfo();
        // Added before the event, so a SubscriptionEnded handler can already find the purchase in
        // the cache. One without subscription info is reported as ended as well.
        purchaseCache_.Add(purchase->Token(), purchase);
        if (info == nullptr || !info->Active())
            subscriptionEnded_.Raise(product->Id());
    }
    // Runs after the loop because saving rebuilds the index from the purchase cache; saving
    // earlier would delete the records not yet loaded. Subscriptions that have become inactive
    // since the last run drop out here.
    SaveSubscriptions();
}

} // namespace Velmora::InAppPurchases
