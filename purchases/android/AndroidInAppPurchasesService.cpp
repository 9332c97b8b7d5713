/*
 * Finalizes a purchase with no store call: a routine waits one frame, then marks the purchase
 * before reporting it.
 */
#include "purchases/android/AndroidInAppPurchasesService.h"

namespace Velmora::InAppPurchases::Android {

Runtime::Routine Detail::FinalizeLocally(std::weak_ptr<const void> lifetime,
                                         IPlatformInAppPurchasesService& service,
                                         std::shared_ptr<InAppPurchases::Purchase> purchase) {
    co_await Runtime::NextFrame{};
    // `service` is a plain reference, so it is untouched once the lifetime ends.
    if (lifetime.expired())
        co_return;
    purchase->SetFinalized(true);
    service.OnPurchaseFinalizationSucceeded(purchase);
}

} // namespace Velmora::InAppPurchases::Android
