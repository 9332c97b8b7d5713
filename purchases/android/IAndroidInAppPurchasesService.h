#pragma once

#include "purchases/PurchaseTypes.h"
#include "purchases/android/AndroidInAppPurchasesConfigNode.h"

#include <memory>
#include <string>

namespace NativePlugins {
class NativeObject;
}

namespace Velmora::InAppPurchases {
class IInAppPurchasesService;
class IPlatformInAppPurchasesService;
class Purchase;
} // namespace Velmora::InAppPurchases

namespace Velmora::InAppPurchases::Android {

// The Android purchase service as its store bridge sees it.
class IAndroidInAppPurchasesService {
public:
    virtual ~IAndroidInAppPurchasesService() = default;
    [[nodiscard]] virtual std::shared_ptr<Configuration::AndroidInAppPurchasesConfigNode>
    AndroidConfigNode() const = 0;
    // A purchase of the store's purchase class from a plug-in purchase object.
    [[nodiscard]] virtual std::shared_ptr<InAppPurchases::Purchase>
    CreateAndroidPurchase(const NativePlugins::NativeObject& javaPurchase) = 0;

    // The same service under its other contracts, and a failed purchase of its store's class.
    [[nodiscard]] virtual IPlatformInAppPurchasesService& Platform() = 0;
    [[nodiscard]] virtual IInAppPurchasesService& Service() = 0;
    [[nodiscard]] virtual std::shared_ptr<InAppPurchases::Purchase>
    CreateAndroidFailedPurchase(const std::string& productId, PurchaseFailureReason reason) = 0;
    // Expires when the service goes away, so that the bridge never reaches a dead service.
    [[nodiscard]] virtual std::weak_ptr<const void> Lifetime() const = 0;
};

} // namespace Velmora::InAppPurchases::Android
