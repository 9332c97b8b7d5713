#pragma once

#include "plugins/inapppurchases/InAppPurchasesPlugin.h"
#include "purchases/android/IAndroidInAppPurchasesService.h"
#include "purchases/android/PurchaseSignatureVerifier.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::InAppPurchases::Android {

class AndroidPurchase;

// The bridge between the Android purchase service and the store plug-in. It calls the plug-in's
// service object (on the main thread) and is the plug-in's listener: each listener call captures
// its arguments and is posted to the main thread, where its handler ("On" and the call's name)
// reads the plug-in's lists and objects and reports to the service. The service is held weakly,
// and let go by `Deinitialize`: a call that arrives after that changes nothing.
//
// Reports are checked against the store's signature when the configuration gives a public key: a
// bought purchase the store did not sign becomes a failed purchase (never finalized, so the store
// refunds it), a listed one is skipped. Tokens reach the logs redacted.
class AndroidInAppPurchasesNativeProxy
    : public NativePlugins::IInAppPurchasesEngineProxyListener,
      public std::enable_shared_from_this<AndroidInAppPurchasesNativeProxy> {
public:
    AndroidInAppPurchasesNativeProxy(IAndroidInAppPurchasesService& service, std::string serviceJavaClassName,
                                     std::string listenerJavaInterfaceName);
    ~AndroidInAppPurchasesNativeProxy() override = default;

    // The service while it lives and the bridge is set up; none otherwise.
    [[nodiscard]] IAndroidInAppPurchasesService* AndroidService() const;
    [[nodiscard]] NativePlugins::IInAppPurchasesPlugin* ServiceJavaObject() const {
        return serviceJavaObject_;
    }
    [[nodiscard]] const std::string& ServiceJavaClassName() const { return serviceJavaClassName_; }
    [[nodiscard]] const std::string& ListenerJavaInterfaceName() const { return listenerJavaInterfaceName_; }

    // getInstance(), setEngineProxyListener(this), initialize().
    virtual void Initialize();
    // destroy(); the plug-in object and the service are let go.
    void Deinitialize();

    void QueryInventory(const std::vector<std::string>& oneTimeProductIds,
                        const std::vector<std::string>& subscriptionProductIds);
    void QueryPurchases();
    void Purchase(const std::string& productId);
    void Purchase(const std::string& newProductId, const std::string& replacedProductId,
                  const std::string& replacedPurchaseToken);
    void Consume(const std::string& productId, const std::string& purchaseToken);

    // Listener calls, from the plug-in's thread.
    void InitializeSucceeded() override;
    void InitializeFailed(const std::string& error) override;
    void QueryInventorySucceeded() override;
    void QueryInventoryFailed(const std::string& error) override;
    void QueryPurchasesStarted() override;
    void QueryPurchasesSucceeded() override;
    void QueryPurchasesFailed(const std::string& error) override;
    void PurchaseUpdated(std::shared_ptr<const NativePlugins::NativeObject> purchase) override;
    void ConsumeSucceeded(const std::string& productId, const std::string& purchaseToken) override;
    void ConsumeFailed(const std::string& productId, const std::string& error) override;

protected:
    // The class name the logs write ("{0}::...").
    [[nodiscard]] virtual std::string ClassName() const = 0;
    // Runs `handler` on the main thread at the next frame (at once on the main thread), with this
    // bridge kept alive until then.
    void Post(std::function<void(AndroidInAppPurchasesNativeProxy&)> handler);
    // Build, check, cache and report one bought purchase (or one the store reports on its own).
    virtual void OnPurchaseUpdated(const NativePlugins::NativeObject& javaPurchase);
    // The service's product id for a store product id; empty when none or when the service is gone.
    [[nodiscard]] std::string ProductIdOf(const std::string& storeProductId) const;
    // The cached purchase under the token, marked finalized and reported to the service; a token
    // not cached has nothing to finalize and is only logged.
    void OnFinalized(const char* handler, const std::string& storeProductId,
                     const std::string& purchaseToken);
    // Whether a report may be taken: signed by the store, when there is a key to check with.
    [[nodiscard]] bool Verified(const AndroidPurchase& purchase, const std::string& storeProductId,
                                const char* handler) const;

private:
    void OnQueryInventorySucceeded();
    void OnQueryPurchasesSucceeded();
    void OnConsumeFailed(const std::string& productId, const std::string& error);
    // Logs a call made before `Initialize` found the plug-in.
    [[nodiscard]] NativePlugins::IInAppPurchasesPlugin* Plugin(const char* call) const;

    IAndroidInAppPurchasesService* service_;
    std::weak_ptr<const void> serviceLifetime_;
    std::string serviceJavaClassName_;
    std::string listenerJavaInterfaceName_;
    // The plug-in's class object, kept while its service object is in use.
    std::shared_ptr<NativePlugins::IInAppPurchasesPlugin> plugin_;
    NativePlugins::IInAppPurchasesPlugin* serviceJavaObject_ = nullptr;
    std::optional<PurchaseSignatureVerifier> verifier_;
};

} // namespace Velmora::InAppPurchases::Android
