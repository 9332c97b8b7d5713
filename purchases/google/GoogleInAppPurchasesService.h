#pragma once

#include "purchases/android/AndroidInAppPurchasesService.h"
#include "purchases/google/GoogleInAppPurchasesNativeProxy.h"
#include "purchases/google/GooglePlayStoreConfigNode.h"
#include "purchases/google/GooglePurchases.h"

#include <memory>

namespace Velmora::InAppPurchases::Android::GooglePlayStore {

// The purchase service of this build: Google Play billing through the store plug-in. It reads
// the node "iapsAndroidGooglePlayStore" at every use, counts as started as soon as the plug-in is
// set up (later calls report their own failures), consumes consumables and acknowledges every
// other product.
class GoogleInAppPurchasesService final
    : public AndroidInAppPurchasesService<GooglePurchase, GoogleFailedPurchase, GoogleProduct> {
public:
    GoogleInAppPurchasesService() = default;
    ~GoogleInAppPurchasesService() override;

    [[nodiscard]] bool TestMode() const override { return false; }
    [[nodiscard]] std::shared_ptr<Android::Configuration::AndroidInAppPurchasesConfigNode>
    AndroidConfigNode() const override;
    [[nodiscard]] std::string ClassName() const override { return "GoogleInAppPurchasesService"; }

    void Initialize() override;
    void Deinitialize() override;
    void Finalize(const std::shared_ptr<IPurchase>& purchase) override;
    using InAppPurchasesServiceCore::Finalize;

    [[nodiscard]] std::shared_ptr<GoogleFailedPurchase>
    CreateGoogleFailedPurchase(const NativePlugins::NativeObject& javaPurchase) const {
        return std::make_shared<GoogleFailedPurchase>(*this, javaPurchase);
    }

protected:
    [[nodiscard]] AndroidInAppPurchasesNativeProxy* NativeProxy() const override {
        return googleNativeProxy_.get();
    }

private:
    std::shared_ptr<GoogleInAppPurchasesNativeProxy> googleNativeProxy_;
};

} // namespace Velmora::InAppPurchases::Android::GooglePlayStore
