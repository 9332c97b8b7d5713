#pragma once

#include <string>

namespace Velmora::CrossPromo {

// The question put to the ad filter. The queues fill `bundleId`, `numericId` (both the promoted
// app's identifier) and `name`.
struct AdFilterArgs {
    std::string bundleId;
    std::string numericId;
    std::string advertisingIdentifier;
    std::string idfv;
    std::string name;

    bool operator==(const AdFilterArgs&) const = default;
};

} // namespace Velmora::CrossPromo
