/*
 * Carries calls from the purchase service down to the Java store plug-in and brings the answers
 * back. Outgoing calls go through Plugin, which drops them with a warning unless Initialize has
 * set the plug-in up. Listener calls are wrapped by Post and run on the main thread, where
 * handlers look the service up again, bring the platform's caches up to date and notify it. The
 * purchase cache is keyed by token, and a purchase marked finalized there stays so. After
 * Deinitialize, queued handlers that need the service find none and stop.
 */
#include "purchases/android/AndroidInAppPurchasesNativeProxy.h"

#include "core/diagnostics/Redaction.h"
#include "core/logging/Log.h"
#include "core/text/Format.h"
#include "core/utility/ThreadUtility.h"
#include "plugins/support/PluginBridges.h"
#include "purchases/IInAppPurchasesService.h"
#include "purchases/IPlatformInAppPurchasesService.h"
#include "purchases/android/AndroidProduct.h"
#include "purchases/android/AndroidPurchase.h"

namespace Velmora::InAppPurchases::Android {

using Diagnostics::Redaction;

// Stores the names and the service without touching the plug-in. That has to wait for Initialize,
// because shared_from_this works only once a shared_ptr owns this object.
AndroidInAppPurchasesNativeProxy::AndroidInAppPurchasesNativeProxy(IAndroidInAppPurchasesService& service,
                                                                   std::string serviceJavaClassName,
                                                                   std::string listenerJavaInterfaceName)
    : service_(&service), serviceLifetime_(service.Lifetime()),
      serviceJavaClassName_(std::move(serviceJavaClassName)),
      listenerJavaInterfaceName_(std::move(listenerJavaInterfaceName)) {}

// The raw pointer is handed out only while the service's lifetime token is alive. Handlers call
// this afresh instead of keeping an earlier result, since a callback into the platform may end the
// service.
IAndroidInAppPurchasesService* AndroidInAppPurchasesNativeProxy::AndroidService() const {
    return service_ != nullptr && !serviceLifetime_.expired() ? service_ : nullptr;
}

// The call name is there just for the warning. Callers test the result for null and return without
// reporting a failure to the service.
NativePlugins::IInAppPurchasesPlugin* AndroidInAppPurchasesNativeProxy::Plugin(const char* call) const {
    if (serviceJavaObject_ == nullptr)
        Log::WarningFormat("{0}::{1} The store plug-in {2} is not set up; the call is dropped.", ClassName(),
                           call, serviceJavaClassName_);
    return serviceJavaObject_;
}

void AndroidInAppPurchasesNativeProxy::Initialize() {
    auto plugin = NativePlugins::PluginBridges::Share<NativePlugins::IInAppPurchasesPlugin>();
    // A plug-in of another class counts as missing. Returning here leaves serviceJavaObject_ null,
    // so later calls are dropped by Plugin.
    if (plugin == nullptr || plugin->JavaClassName() != serviceJavaClassName_) {
        Log::ErrorFormat("{0}::Initialize The store plug-in class {1} is not on this device.", ClassName(),
                         serviceJavaClassName_);
        return;
    }
    const auto node = service_ != nullptr ? service_->AndroidConfigNode() : nullptr;
    // A missing configuration node is treated like an empty key. The verifier is created before
    // the listener is registered, so reports that follow find it in place.
    verifier_.emplace(node != nullptr ? node->publicKey : std::string());
    if (!verifier_->HasKey())
        Log::WarningFormat(
            "{0}::Initialize No store public key is configured: purchase reports are taken without "
            "checking their signature.",
            ClassName());
    // The shared pointer keeps the plug-in alive for as long as the raw pointer to its instance is
    // in use.
    plugin_ = plugin;
    serviceJavaObject_ = &plugin->getInstance();
    // The listener has to be set before initialize, or the outcome of that call could have nobody
    // to go to.
    serviceJavaObject_->setEngineProxyListener(shared_from_this());
    serviceJavaObject_->initialize();
}

// The order matters: destroy needs the instance, the raw pointer is cleared before the plug-in
// that owns it is released, and dropping the service turns handlers still queued into no-ops. A
// second call finds nothing left to destroy.
void AndroidInAppPurchasesNativeProxy::Deinitialize() {
    if (serviceJavaObject_ != nullptr)
        serviceJavaObject_->destroy();
    serviceJavaObject_ = nullptr;
    plugin_.reset();
    service_ = nullptr;
}

// Nothing is returned here. The products are read with getInventory once the store reports
// success, in OnQueryInventorySucceeded.
void AndroidInAppPurchasesNativeProxy::QueryInventory(
    const std::vector<std::string>& oneTimeProductIds,
    const std::vector<std::string>& subscriptionProductIds) {
    if (auto* plugin = Plugin("QueryInventory"))
        plugin->queryInventory(oneTimeProductIds, subscriptionProductIds);
}

void AndroidInAppPurchasesNativeProxy::QueryPurchases() {
    if (auto* plugin = Plugin("QueryPurchases"))
        plugin->queryPurchases();
}

void AndroidInAppPurchasesNativeProxy::Purchase(const std::string& productId) {
    if (auto* plugin = Plugin("Purchase"))
        plugin->purchase(productId);
}

// Used to swap one purchase for another: the new id comes first, then the id and token of the
// purchase being replaced. All three are strings, so a wrong order would still compile.
void AndroidInAppPurchasesNativeProxy::Purchase(const std::string& newProductId,
                                                const std::string& replacedProductId,
                                                const std::string& replacedPurchaseToken) {
    if (auto* plugin = Plugin("Purchase"))
        plugin->purchase(newProductId, replacedProductId, replacedPurchaseToken);
}

// On success both values come back and OnFinalized finds the purchase by its token. On failure
// just the product id comes back, so the failure is reported per product.
void AndroidInAppPurchasesNativeProxy::Consume(const std::string& productId,
                                               const std::string& purchaseToken) {
    if (auto* plugin = Plugin("Consume"))
        plugin->consume(productId, purchaseToken);
}

// --- Listener calls: posted to the main thread ---------------------------------------------------

void AndroidInAppPurchasesNativeProxy::Post(std::function<void(AndroidInAppPurchasesNativeProxy&)> handler) {
    // The captured shared pointer keeps this proxy alive until the handler has run. It does not
    // keep the service alive, which is why handlers check for it.
    Utility::ThreadUtility::ExecuteOnMainThread(
        [self = shared_from_this(), handler = std::move(handler)] { handler(*self); });
}

void AndroidInAppPurchasesNativeProxy::InitializeSucceeded() {
    Post([](AndroidInAppPurchasesNativeProxy& self) {
        Log::InfoFormat("{0}::OnInitializeSucceeded", self.ClassName());
    });
}

void AndroidInAppPurchasesNativeProxy::InitializeFailed(const std::string& error) {
    // The text is captured by value, since the caller's string may be gone by the time the handler
    // runs.
    Post([error](AndroidInAppPurchasesNativeProxy& self) {
        Log::ErrorFormat("{0}::OnInitializeFailed Error: {1}", self.ClassName(), error);
    });
}

void AndroidInAppPurchasesNativeProxy::QueryInventorySucceeded() {
    Post([](AndroidInAppPurchasesNativeProxy& self) { self.OnQueryInventorySucceeded(); });
}

void AndroidInAppPurchasesNativeProxy::QueryInventoryFailed(const std::string& error) {
    Post([error](AndroidInAppPurchasesNativeProxy& self) {
        // The service is checked before logging, so a failure that arrives after shutdown leaves
        // no trace in the log.
        auto* service = self.AndroidService();
        if (service == nullptr)
            return;
        Log::ErrorFormat("{0}::OnQueryInventoryFailed Error: {1}", self.ClassName(), error);
        service->Platform().OnQueryInventoryFailed();
    });
}

// What the store calls a purchase query is a restore to the platform: started, succeeded and
// failed map to the matching OnRestorePurchases calls.
void AndroidInAppPurchasesNativeProxy::QueryPurchasesStarted() {
    Post([](AndroidInAppPurchasesNativeProxy& self) {
        auto* service = self.AndroidService();
        if (service == nullptr)
            return;
        Log::InfoFormat("{0}::OnQueryPurchasesStarted", self.ClassName());
        service->Platform().OnRestorePurchasesStarted();
    });
}

void AndroidInAppPurchasesNativeProxy::QueryPurchasesSucceeded() {
    Post([](AndroidInAppPurchasesNativeProxy& self) { self.OnQueryPurchasesSucceeded(); });
}

void AndroidInAppPurchasesNativeProxy::QueryPurchasesFailed(const std::string& error) {
    Post([error](AndroidInAppPurchasesNativeProxy& self) {
        auto* service = self.AndroidService();
        if (service == nullptr)
            return;
        Log::ErrorFormat("{0}::OnQueryPurchasesFailed Error: {1}", self.ClassName(), error);
        service->Platform().OnRestorePurchasesFailed();
    });
}

void AndroidInAppPurchasesNativeProxy::PurchaseUpdated(
    std::shared_ptr<const NativePlugins::NativeObject> purchase) {
    // Capturing the shared pointer keeps the native object alive across the thread change. A null
    // report is dropped.
    Post([purchase](AndroidInAppPurchasesNativeProxy& self) {
        if (purchase != nullptr)
            self.OnPurchaseUpdated(*purchase);
    });
}

void AndroidInAppPurchasesNativeProxy::ConsumeSucceeded(const std::string& productId,
                                                        const std::string& purchaseToken) {
    Post([productId, purchaseToken](AndroidInAppPurchasesNativeProxy& self) {
        self.OnFinalized("OnConsumeSucceeded", productId, purchaseToken);
    });
}

void AndroidInAppPurchasesNativeProxy::ConsumeFailed(const std::string& productId, const std::string& error) {
    Post([productId, error](AndroidInAppPurchasesNativeProxy& self) {
        self.OnConsumeFailed(productId, error);
    });
}

// --- Main-thread handlers ------------------------------------------------------------------------

std::string AndroidInAppPurchasesNativeProxy::ProductIdOf(const std::string& storeProductId) const {
    // Maps the store's product id to the configured one; empty once the service is gone.
    auto* service = AndroidService();
    return service != nullptr ? service->Platform().GetProductId(storeProductId) : std::string();
}

// Matches each inventory entry to a cached product by store id and lets that product take over the
// store's details.
void AndroidInAppPurchasesNativeProxy::OnQueryInventorySucceeded() {
    auto* service = AndroidService();
    if (service == nullptr || serviceJavaObject_ == nullptr)
        return;
    Log::InfoFormat("{0}::OnQueryInventorySucceeded", ClassName());
    const auto inventory = serviceJavaObject_->getInventory();
    Log::InfoFormat("{0}::OnQueryInventorySucceeded received {1} entries", ClassName(), inventory.size());
    auto& platform = service->Platform();
    for (const auto& entry : inventory) {
        if (entry == nullptr)
            continue;
        const auto storeId = entry->GetString("productId");
        for (const auto& [id, product] : platform.ProductCache()) {
            if (product == nullptr || product->StoreId() != storeId)
                continue;
            // A product of another class is left unchanged. The search then ends, so one entry
            // updates at most one product, the first with that store id.
            if (auto* android = dynamic_cast<AndroidProduct*>(product.get()))
                android->Update(*entry);
            break;
        }
    }
    // Sent once after all entries, even when the inventory is empty or nothing matched; products
    // without an entry keep their old details.
    platform.OnQueryInventorySucceeded();
}

bool AndroidInAppPurchasesNativeProxy::Verified(const AndroidPurchase& purchase,
                                                const std::string& storeProductId,
                                                const char* handler) const {
    if (!verifier_)
        return true;
    // The store product id is checked along with the token, so a signed text that belongs to a
    // different purchase gives Mismatch and its own wording in the log below.
    const auto result =
        verifier_->Verify(purchase.OriginalJson(), purchase.Signature(), purchase.Token(), storeProductId);
    if (verifier_->Accepts(result))
        return true;
    Log::ErrorFormat(
        "{0}::{1} The store's signature does not match the purchase: ProductId: {2} PurchaseToken: {3} "
        "({4}); it is not taken.",
        ClassName(), handler, storeProductId, Redaction::Redact(purchase.Token()),
        result == PurchaseSignatureVerifier::Result::Mismatch ? "the signed text names another purchase"
                                                              : "bad signature");
    return false;
}

// Goes through the owned purchases one by one, merging each into the cache and telling the
// platform, then reports the restore as complete.
void AndroidInAppPurchasesNativeProxy::OnQueryPurchasesSucceeded() {
    auto* service = AndroidService();
    if (service == nullptr || serviceJavaObject_ == nullptr)
        return;
    Log::InfoFormat("{0}::OnQueryPurchasesSucceeded", ClassName());
    const auto listed = serviceJavaObject_->getPurchases();
    Log::InfoFormat("{0}::OnQueryPurchasesSucceeded Retrieved {1} purchases", ClassName(), listed.size());
    for (const auto& entry : listed) {
        // A handler below may end the service.
        service = AndroidService();
        if (service == nullptr)
            return;
        if (entry == nullptr)
            continue;
        const auto purchase = service->CreateAndroidPurchase(*entry);
        // Entries that yield no purchase, or whose product is not configured, are passed over
        // without stopping the rest.
        const auto product = purchase != nullptr ? purchase->Product() : nullptr;
        if (product == nullptr)
            continue;
        // A listed purchase that fails the check is just skipped, whereas OnPurchaseUpdated
        // answers such a report with a failed purchase.
        if (const auto* android = dynamic_cast<const AndroidPurchase*>(purchase.get());
            android != nullptr &&
            !Verified(*android, entry->GetString("productId"), "OnQueryPurchasesSucceeded"))
            continue;
        auto& platform = service->Platform();
        auto& cache = platform.PurchaseCache();
        // A purchase already cached is updated in place, so code that holds the cached object sees
        // the new data. Finalized is set on the new report first, because Purchase::Update copies
        // that flag and would otherwise clear it: known true, report false would end as false.
        if (auto* cached = cache.Find(purchase->Token())) {
            auto* known = dynamic_cast<InAppPurchases::Purchase*>(cached->get());
            // What this run finalized stays finalized, whatever the listing's text says.
            if (known != nullptr && known->Finalized())
                purchase->SetFinalized(true);
            if (known != nullptr)
                known->Update(*purchase);
        } else {
            cache.Add(purchase->Token(), purchase);
        }
        Log::InfoFormat("ProductId: {0,-30} PurchaseToken: {1} Restored: {2}", product->Id(),
                        Redaction::Redact(purchase->Token()), purchase->Restored());
        platform.OnPurchaseUpdated(purchase);
        // The platform call before this may have ended the service, and then the platform
        // reference must not be used. Restored subscriptions do not count as started.
        if (product->Type() == ProductType::Subscription && !purchase->Restored() &&
            AndroidService() != nullptr)
            platform.OnSubscriptionStarted(purchase);
    }
    // Skipped entries do not turn the restore into a failure; the success goes out as long as the
    // service still exists.
    if (auto* alive = AndroidService())
        alive->Platform().OnRestorePurchasesSucceeded();
}

// Handles a single report as it arrives. A report that passes the check is either merged silently
// into a finalized purchase, or put in the cache and announced.
void AndroidInAppPurchasesNativeProxy::OnPurchaseUpdated(const NativePlugins::NativeObject& javaPurchase) {
    auto* service = AndroidService();
    if (service == nullptr)
        return;
    auto purchase = service->CreateAndroidPurchase(javaPurchase);
    const auto product = purchase != nullptr ? purchase->Product() : nullptr;
    if (product == nullptr)
        return;
    auto& platform = service->Platform();
    Log::InfoFormat("{0}::OnPurchaseUpdated State: {1}", ClassName(), ToString(purchase->State()));
    if (const auto* android = dynamic_cast<const AndroidPurchase*>(purchase.get());
        android != nullptr && !Verified(*android, javaPurchase.GetString("productId"), "OnPurchaseUpdated")) {
        // The failed purchase carries the configured product id and no specific reason. It is not
        // cached, so an existing entry under that token stays untouched.
        platform.OnPurchaseUpdated(
            service->CreateAndroidFailedPurchase(product->Id(), PurchaseFailureReason::None));
        return;
    }
    auto& cache = platform.PurchaseCache();
    // An entry not yet finalized is replaced by the new object, not merged: a Pending purchase
    // gives way to the Succeeded one that arrives with the same token.
    if (auto* cached = cache.Find(purchase->Token()); cached != nullptr && *cached != nullptr) {
        auto* known = dynamic_cast<InAppPurchases::Purchase*>(cached->get());
        if (known != nullptr && known->Finalized()) {
            // A repeated report of a purchase already finalized: nothing is new.
            known->Update(*purchase);
            // Has to follow the merge, which has just copied the report's own flag. The return
            // below then keeps the platform from handling the same purchase twice.
            known->SetFinalized(true);
            Log::InfoFormat(
                "{0}::OnPurchaseUpdated PurchaseToken: {1} is finalized already; the repeated report is "
                "merged.",
                ClassName(), Redaction::Redact(purchase->Token()));
            return;
        }
        *cached = purchase;
    } else {
        cache.Add(purchase->Token(), purchase);
    }
    Log::InfoFormat("ProductId: {0} PurchaseToken: {1} Restored: {2}", product->Id(),
                    Redaction::Redact(purchase->Token()), purchase->Restored());
    // The cache is filled before this call, so the platform can already find the purchase by its
    // token, and the update is announced before the subscription start.
    platform.OnPurchaseUpdated(purchase);
    // Only a subscription the store took payment for has started.
    if (product->Type() == ProductType::Subscription && purchase->State() == PurchaseState::Succeeded &&
        AndroidService() != nullptr)
        platform.OnSubscriptionStarted(purchase);
}

// The handler name is used for the log alone; the purchase is found by token, not by product id.
void AndroidInAppPurchasesNativeProxy::OnFinalized(const char* handler, const std::string& storeProductId,
                                                   const std::string& purchaseToken) {
    auto* service = AndroidService();
    if (service == nullptr)
        return;
    Log::InfoFormat("{0}::{1}", ClassName(), handler);
    auto& platform = service->Platform();
    const auto* cached = platform.PurchaseCache().Find(purchaseToken);
    // Takes its own shared pointer, so the purchase survives even if the platform removes it from
    // the cache during the callback. An empty entry or one of another class ends up null as well.
    auto purchase =
        cached != nullptr ? std::dynamic_pointer_cast<InAppPurchases::Purchase>(*cached) : nullptr;
    if (purchase == nullptr) {
        // Every finalization this service asks for names a cached purchase; a bare token has
        // nothing to check or grant.
        Log::WarningFormat("{0}::{1} No cached purchase for ProductId: {2} PurchaseToken: {3}; ignored.",
                           ClassName(), handler, storeProductId, Redaction::Redact(purchaseToken));
        return;
    }
    // Marked before the platform is told, so its handlers already see the purchase as finalized
    // and consumed.
    purchase->SetFinalized(true);
    platform.OnPurchaseFinalizationSucceeded(purchase);
}

void AndroidInAppPurchasesNativeProxy::OnConsumeFailed(const std::string& productId,
                                                       const std::string& error) {
    auto* service = AndroidService();
    if (service == nullptr)
        return;
    Log::ErrorFormat("{0}::OnConsumeFailed ProductId: {1} Error: {2}", ClassName(), productId, error);
    // The store's id is translated back to the configured id. The cached purchase is not touched
    // and stays unfinalized.
    service->Platform().OnPurchaseFinalizationFailed(ProductIdOf(productId));
}

} // namespace Velmora::InAppPurchases::Android
