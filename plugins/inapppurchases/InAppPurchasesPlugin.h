#pragma once

#include "plugins/support/NativeObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace NativePlugins {

// The store plug-in's listener, "com.velmora.inapppurchases.google.EngineProxyListener". The
// plug-in calls it on its own thread; an implementation brings each call to the main thread.
class IInAppPurchasesEngineProxyListener {
public:
    static constexpr const char* InterfaceName = "com.velmora.inapppurchases.google.EngineProxyListener";

    virtual ~IInAppPurchasesEngineProxyListener() = default;
    virtual void InitializeSucceeded() = 0;
    virtual void InitializeFailed(const std::string& error) = 0;
    virtual void QueryInventorySucceeded() = 0;
    virtual void QueryInventoryFailed(const std::string& error) = 0;
    virtual void QueryPurchasesStarted() = 0;
    virtual void QueryPurchasesSucceeded() = 0;
    virtual void QueryPurchasesFailed(const std::string& error) = 0;
    virtual void PurchaseUpdated(std::shared_ptr<const NativeObject> purchase) = 0;
    virtual void ConsumeSucceeded(const std::string& productId, const std::string& purchaseToken) = 0;
    virtual void ConsumeFailed(const std::string& productId, const std::string& error) = 0;
    virtual void AcknowledgeSucceeded(const std::string& productId, const std::string& purchaseToken) = 0;
    virtual void AcknowledgeFailed(const std::string& productId, const std::string& error) = 0;
};

// The store plug-in's service class, "com.velmora.inapppurchases.google.InAppPurchases": a
// singleton from `getInstance()` that talks to the billing service on the device. Product objects
// carry "productId", "price", "priceAmount" (double), "currencyCode", "originalJson" and "type";
// purchase objects "state" (int: -1 failed, 0 unspecified, 1 purchased, 2 pending),
// "purchaseToken", "restored" (boolean), "originalJson", "signature", "orderId", "productId",
// "purchaseTime" (long, ms since 1970) and, when failed, "billingResponseCode" (int),
// "billingResponse" and "debugMessage". Called on the main thread.
class IInAppPurchasesPlugin {
public:
    static constexpr const char* ClassName = "com.velmora.inapppurchases.google.InAppPurchases";

    virtual ~IInAppPurchasesPlugin() = default;
    // The Java class this object stands for.
    [[nodiscard]] virtual std::string_view JavaClassName() const { return ClassName; }
    virtual IInAppPurchasesPlugin& getInstance() = 0;
    virtual void setEngineProxyListener(std::shared_ptr<IInAppPurchasesEngineProxyListener> listener) = 0;
    virtual void initialize() = 0;
    virtual void destroy() = 0;
    virtual void queryInventory(const std::vector<std::string>& oneTimeProductIds,
                                const std::vector<std::string>& subscriptionProductIds) = 0;
    virtual void queryPurchases() = 0;
    virtual void purchase(const std::string& productId) = 0;
    virtual void purchase(const std::string& newProductId, const std::string& replacedProductId,
                          const std::string& replacedPurchaseToken) = 0;
    virtual void consume(const std::string& productId, const std::string& purchaseToken) = 0;
    virtual void acknowledge(const std::string& productId, const std::string& purchaseToken) = 0;
    // What the last successful inventory query and purchase listing found.
    [[nodiscard]] virtual NativeObjectList getInventory() = 0;
    [[nodiscard]] virtual NativeObjectList getPurchases() = 0;
};

} // namespace NativePlugins
