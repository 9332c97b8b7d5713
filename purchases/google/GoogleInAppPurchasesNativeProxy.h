#pragma once

#include "purchases/android/AndroidInAppPurchasesNativeProxy.h"

namespace Velmora::InAppPurchases::Android::GooglePlayStore {

class GoogleInAppPurchasesService;

// The bridge to the Google Play store plug-in: the Android bridge with the acknowledgement, and a
// refused buy reported as a failed purchase with the store's response.
class GoogleInAppPurchasesNativeProxy final : public AndroidInAppPurchasesNativeProxy {
public:
    static constexpr const char* JavaServiceClassName = "com.velmora.inapppurchases.google.InAppPurchases";
    static constexpr const char* JavaListenerInterfaceName =
        "com.velmora.inapppurchases.google.EngineProxyListener";

    explicit GoogleInAppPurchasesNativeProxy(GoogleInAppPurchasesService& service);

    [[nodiscard]] GoogleInAppPurchasesService* GoogleService() const;
    void Acknowledge(const std::string& productId, const std::string& purchaseToken);

    void AcknowledgeSucceeded(const std::string& productId, const std::string& purchaseToken) override;
    void AcknowledgeFailed(const std::string& productId, const std::string& error) override;

protected:
    [[nodiscard]] std::string ClassName() const override { return "GoogleInAppPurchasesNativeProxy"; }
    void OnPurchaseUpdated(const NativePlugins::NativeObject& javaPurchase) override;
};

} // namespace Velmora::InAppPurchases::Android::GooglePlayStore
