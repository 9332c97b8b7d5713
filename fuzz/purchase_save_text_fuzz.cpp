// Any bytes as a stored subscription record, read the way the subscription store reads it: the
// expiry it reads must write a text that reads back to the same expiry. And any bytes as a
// store's price text, whose number part must lie inside it.
#include "purchases/Product.h"
#include "purchases/Purchase.h"
#include "purchases/SubscriptionInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace Iap = Velmora::InAppPurchases;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const auto elements = Iap::SubscriptionInfo::ParseElements(text, '|');
    if (const auto found = elements.find(Iap::Purchase::KeySubscriptionInfo); found != elements.end()) {
        const Iap::SubscriptionInfo info(found->second);
        if (info.ExpiryDate().ticks < 0 || info.ExpiryDate().ticks > Velmora::DateTime::MaxTicks)
            std::abort();
        const Iap::SubscriptionInfo again(info.GetDataString());
        if (again.ExpiryDate().ticks != info.ExpiryDate().ticks)
            std::abort();
    }

    const auto number = Iap::Product::FindPriceNumber(text);
    if (!number.empty() && (number.data() < text.data() || number.data() + number.size() > text.data() + text.size()))
        std::abort();
    return 0;
}
