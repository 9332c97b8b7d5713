#pragma once

#include <map>
#include <memory>
#include <string>

namespace NativePlugins {

// The attribution SDK's callbacks, on the main thread (engine messages to the receiver object).
class IAppsFlyerListener {
public:
    virtual ~IAppsFlyerListener() = default;
    // The install's conversion data as JSON text.
    virtual void onConversionDataSuccess(const std::string& conversionData) = 0;
    virtual void onConversionDataFail(const std::string& error) = 0;
    // The purchase connector's validation results (JSON text, or the error).
    virtual void didReceivePurchaseRevenueValidationInfo(const std::string& validationInfo) = 0;
    virtual void didReceivePurchaseRevenueError(const std::string& error) = 0;
};

// The install-attribution SDK's Android plug-in, with its ad-revenue module.
class IAppsFlyer {
public:
    static constexpr const char* ClassName = "com.appsflyer.unity.AppsFlyerAndroidWrapper";

    virtual ~IAppsFlyer() = default;
    virtual void initSDK(const std::string& devKey, const std::string& appId,
                         std::shared_ptr<IAppsFlyerListener> listener) = 0;
    virtual void setCustomerUserId(const std::string& userId) = 0;
    virtual void startSDK() = 0;
    virtual void setAdditionalData(const std::map<std::string, std::string>& data) = 0;
    virtual void updateServerUninstallToken(const std::string& token) = 0;
    virtual void startAdRevenue() = 0;
    virtual void logAdRevenue(const std::string& monetizationNetwork, const std::string& mediationNetwork,
                              double revenue, const std::string& currency,
                              const std::map<std::string, std::string>& parameters) = 0;
    // An in-app event without values.
    virtual void sendEvent(const std::string& name) = 0;
    // The SDK's own id of this install; "" before the SDK started.
    [[nodiscard]] virtual std::string getAppsFlyerId() = 0;

    // The purchase connector: it validates and logs the store's purchases by itself; its
    // validation results come back to the listener.
    virtual void initPurchaseConnector(const std::string& store, std::shared_ptr<IAppsFlyerListener> listener) = 0;
    virtual void setIsSandbox(bool sandbox) = 0;
    virtual void setAutoLogPurchaseRevenue(bool autoRenewableSubscriptions, bool inAppPurchases) = 0;
    virtual void setPurchaseRevenueValidationListeners(bool enabled) = 0;
    virtual void build() = 0;
    virtual void startObservingTransactions() = 0;
};

class PluginCatalogue;
void RegisterAppsFlyerPlugin(PluginCatalogue& catalogue);

// The attribution SDK played from the scenario. Scripted methods:
//   "startSDK": "success" brings "onConversionDataSuccess" after its delay with the values'
//     "conversionData" object as JSON text; "failure" brings "onConversionDataFail" (values
//     "error"); unscripted: no conversion data ever comes.
//   "getAppsFlyerId": values "id", once the SDK started.
//   "startObservingTransactions": "success" brings "didReceivePurchaseRevenueValidationInfo" (values
//     "info", text) after its delay, "failure" "didReceivePurchaseRevenueError" (values "error").
// Keys, ids and tokens are recorded as secrets.
class SimulatedAppsFlyer final : public IAppsFlyer {
public:
    void initSDK(const std::string& devKey, const std::string& appId,
                 std::shared_ptr<IAppsFlyerListener> listener) override;
    void setCustomerUserId(const std::string& userId) override;
    void startSDK() override;
    void setAdditionalData(const std::map<std::string, std::string>& data) override;
    void updateServerUninstallToken(const std::string& token) override;
    void startAdRevenue() override;
    void logAdRevenue(const std::string& monetizationNetwork, const std::string& mediationNetwork, double revenue,
                      const std::string& currency, const std::map<std::string, std::string>& parameters) override;
    void sendEvent(const std::string& name) override;
    std::string getAppsFlyerId() override;
    void initPurchaseConnector(const std::string& store, std::shared_ptr<IAppsFlyerListener> listener) override;
    void setIsSandbox(bool sandbox) override;
    void setAutoLogPurchaseRevenue(bool autoRenewableSubscriptions, bool inAppPurchases) override;
    void setPurchaseRevenueValidationListeners(bool enabled) override;
    void build() override;
    void startObservingTransactions() override;

private:
    std::shared_ptr<IAppsFlyerListener> listener_;
    std::shared_ptr<IAppsFlyerListener> connectorListener_;
    bool started_ = false;
};

} // namespace NativePlugins
