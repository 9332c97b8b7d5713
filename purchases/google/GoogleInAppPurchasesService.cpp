/*
 * Connects the purchase service to the Google Play plug-in through a proxy that the service
 * creates in Initialize and drops in Deinitialize. Requests go down from Finalize to the proxy and
 * on to the Java object. Answers come back as proxy callbacks, and the acknowledgement ones are
 * posted before they touch the service. Each of these paths checks for a missing service or proxy,
 * because either can be gone by the time a call arrives.
 */
#include "purchases/google/GoogleInAppPurchasesService.h"

#include "core/Core.h"
#include "core/config/Config.h"
#include "core/config/ConfigTools.h"
#include "core/diagnostics/Redaction.h"
#include "core/logging/Log.h"
#include "core/utility/ThreadUtility.h"
#include "plugins/support/NativeObject.h"

namespace Velmora::InAppPurchases::Android::GooglePlayStore {

using Configuration::GooglePlayStoreConfigNode;
using Diagnostics::Redaction;

// --- The service ---------------------------------------------------------------------------------

GoogleInAppPurchasesService::~GoogleInAppPurchasesService() {
    // Covers a service destroyed without Deinitialize; after a Deinitialize the pointer is already
    // null and nothing happens here.
    if (googleNativeProxy_)
        googleNativeProxy_->Deinitialize();
}

std::shared_ptr<Android::Configuration::AndroidInAppPurchasesConfigNode>
GoogleInAppPurchasesService::AndroidConfigNode() const {
    // Before the framework's start (tools, tests) the document last loaded stands in.
    const auto config = Core::Config() ? Core::Config() : Config::ConfigTools::LoadConfig();
    // Callers get a node with default settings, not null, both when no document can be loaded and
    // when the document has no node under the key.
    if (!config)
        return std::make_shared<GooglePlayStoreConfigNode>();
    auto node =
        config->GetDeserializedPropertyTree<GooglePlayStoreConfigNode>(GooglePlayStoreConfigNode::ConfigKey);
    return node != nullptr ? node : std::make_shared<GooglePlayStoreConfigNode>();
}

// The lifetime is renewed before the proxy exists, so the new proxy starts within the new
// lifetime. Success is announced last, once the proxy is stored, so that whoever reacts to it can
// already reach the plug-in through NativeProxy.
void GoogleInAppPurchasesService::Initialize() {
    InAppPurchasesServiceCore::Initialize();
    RenewLifetime();
    googleNativeProxy_ = std::make_shared<GoogleInAppPurchasesNativeProxy>(*this);
    googleNativeProxy_->Initialize();
    OnInitializationSucceeded();
}

// The order matters: the coming shutdown is announced while the proxy still works, then the proxy
// is shut down and released, and the base class goes last.
void GoogleInAppPurchasesService::Deinitialize() {
    OnWillDeinitialize();
    if (googleNativeProxy_)
        googleNativeProxy_->Deinitialize();
    googleNativeProxy_.reset();
    // What the plug-in still sends, or the main thread still holds, reaches nothing.
    RenewLifetime();
    InAppPurchasesServiceCore::Deinitialize();
}

// Only starts the finalization. The outcome arrives later through the proxy's callbacks, so
// returning from here doesn't mean that the purchase is finalized. After Deinitialize there is no
// proxy and the request ends silently.
void GoogleInAppPurchasesService::Finalize(const std::shared_ptr<IPurchase>& purchase) {
    if (!PreflightFinalization(purchase))
        return;
    const auto product = purchase->Product();
    if (googleNativeProxy_ == nullptr)
        return;
    // Consuming lets the product be bought again, which a non-consumable or a subscription must
    // not allow; those are acknowledged instead. Both calls take the store's product id, not the
    // application's.
    if (product->Type() == ProductType::Consumable)
        googleNativeProxy_->Consume(product->StoreId(), purchase->Token());
    else
        googleNativeProxy_->Acknowledge(product->StoreId(), purchase->Token());
}

// --- The bridge ----------------------------------------------------------------------------------

GoogleInAppPurchasesNativeProxy::GoogleInAppPurchasesNativeProxy(GoogleInAppPurchasesService& service)
    : AndroidInAppPurchasesNativeProxy(service, JavaServiceClassName, JavaListenerInterfaceName) {}

// Null when the proxy has no service or the service is of another type; the callers below test for
// it.
GoogleInAppPurchasesService* GoogleInAppPurchasesNativeProxy::GoogleService() const {
    return dynamic_cast<GoogleInAppPurchasesService*>(AndroidService());
}

void GoogleInAppPurchasesNativeProxy::Acknowledge(const std::string& productId,
                                                  const std::string& purchaseToken) {
    if (auto* plugin = ServiceJavaObject())
        plugin->acknowledge(productId, purchaseToken);
    else
        Log::WarningFormat("{0}::Acknowledge The store plug-in is not set up; the call is dropped.",
                           ClassName());
}

// The strings are captured by value because the posted task may run after the caller's references
// have ended. The task works on the proxy it is handed, not on a captured `this`.
void GoogleInAppPurchasesNativeProxy::AcknowledgeSucceeded(const std::string& productId,
                                                           const std::string& purchaseToken) {
    Post([productId, purchaseToken](AndroidInAppPurchasesNativeProxy& self) {
        auto& google = static_cast<GoogleInAppPurchasesNativeProxy&>(self);
        if (google.GoogleService() != nullptr)
            google.OnFinalized("OnAcknowledgeSucceeded", productId, purchaseToken);
    });
}

// Takes the same posted route as the success. The plug-in's id is turned into the application's
// product id before the service hears of it, and the service gets only that id; the error text
// goes to the log.
void GoogleInAppPurchasesNativeProxy::AcknowledgeFailed(const std::string& productId,
                                                        const std::string& error) {
    Post([productId, error](AndroidInAppPurchasesNativeProxy& self) {
        auto& google = static_cast<GoogleInAppPurchasesNativeProxy&>(self);
        auto* service = google.GoogleService();
        if (service == nullptr)
            return;
        Log::ErrorFormat("{0}::OnAcknowledgeFailed ProductId: {1} Error: {2}", google.ClassName(), productId,
                         error);
        service->OnPurchaseFinalizationFailed(google.ProductIdOf(productId));
    });
}

void GoogleInAppPurchasesNativeProxy::OnPurchaseUpdated(const NativePlugins::NativeObject& javaPurchase) {
    auto* service = GoogleService();
    if (service == nullptr)
        return;
    // State -1 is the one ResolvePurchaseState maps to Failed. Any other state, such as 1 or 2,
    // takes the common Android path; only a failure becomes a GoogleFailedPurchase, which carries
    // the billing response.
    if (javaPurchase.GetInt("state") != -1) {
        AndroidInAppPurchasesNativeProxy::OnPurchaseUpdated(javaPurchase);
        return;
    }
    const auto failed = service->CreateGoogleFailedPurchase(javaPurchase);
    Log::InfoFormat("{0}::OnPurchaseUpdated State: {1}", ClassName(), ToString(failed->State()));
    const auto product = failed->Product();
    // A store id that matches no known product can leave the failed purchase without a product, so
    // the log falls back to an empty id.
    Log::InfoFormat("ProductId: {0} BillingResponse: {1} DebugMessage: {2}",
                    product != nullptr ? product->Id() : std::string(), failed->BillingResponse(),
                    failed->DebugMessage());
    service->OnPurchaseUpdated(failed);
}

} // namespace Velmora::InAppPurchases::Android::GooglePlayStore
