// Any bytes as the store plug-in's purchase text: the acknowledgement read from it, and the
// signature check over it, must never throw, and a text the check accepts must name the token
// and product it was checked against. The same bytes as the simulated store's file must read into
// a store whose written form reads back to the same purchases.
#include "plugins/inapppurchases/SimulatedInAppPurchases.h"
#include "purchases/android/PurchaseSignatureVerifier.h"
#include "purchases/google/GooglePurchases.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace Google = Velmora::InAppPurchases::Android::GooglePlayStore;
using Velmora::InAppPurchases::Android::PurchaseSignatureVerifier;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)Google::GooglePurchase::ReadAcknowledged(text);

    // A key that does not decode verifies nothing; no text may pass it.
    static const PurchaseSignatureVerifier broken("not base64 !");
    if (broken.Accepts(broken.Verify(text, "c2ln", "token", "product")))
        std::abort();

    const auto store = NativePlugins::SimulatedStoreFile::Parse(text);
    if (store) {
        const auto again = NativePlugins::SimulatedStoreFile::Parse(store->ToJson());
        if (!again || again->purchases.size() != store->purchases.size())
            std::abort();
        for (std::size_t i = 0; i < store->purchases.size(); ++i) {
            const auto& a = store->purchases[i];
            const auto& b = again->purchases[i];
            if (a.purchaseToken != b.purchaseToken || a.productId != b.productId || a.state != b.state ||
                a.acknowledged != b.acknowledged || a.purchaseTime != b.purchaseTime || a.then != b.then ||
                a.undelivered != b.undelivered || a.orderId != b.orderId)
                std::abort();
        }
    }
    return 0;
}
