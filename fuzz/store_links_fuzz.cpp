// Any bytes as a click address from the cross-promotion server or its redirect: mapped to what
// may be opened or declined, never a crash; what comes out is always a web address.
#include "crosspromo/targets/StoreLinks.h"
#include "runtime/platform/UrlOpener.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Velmora::CrossPromo::StoreLinks links;
    const std::string_view address(reinterpret_cast<const char*>(data), size);
    for (const auto& candidate : {links.AddressToOpen(address), links.StoreAppAddress(address)}) {
        if (!candidate)
            continue;
        const auto opened = links.AddressToOpen(*candidate);
        if (!opened || !Runtime::UrlOpener::Refusal(*opened).empty())
            __builtin_trap();
    }
    return 0;
}
