#pragma once

#include <map>
#include <string>

namespace Velmora::CrossPromo {

// One creative as a waterfall source delivers it. The queues read the content address under
// "video", which every source fills.
struct WaterfallEntry {
    std::string internalId;
    std::string targetPlacement;
    std::string hostAssetUrl;
    std::map<std::string, std::string> contentAssetsUrl;
    std::string impressionUrl;
    std::string clickUrl;
    std::string displayName;
    std::string creationId;
    std::string mediaType;
    std::string appStoreProductPageId;
    std::string alternativeClickUrl;

    bool operator==(const WaterfallEntry&) const = default;
};

} // namespace Velmora::CrossPromo
