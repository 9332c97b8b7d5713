#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Velmora::CrossPromo {

class AdData;

// One file address and the creatives waiting for it. Held and changed under the download
// manager's lock only.
struct AssetRequest {
    std::string remoteUrl;
    std::string localUrl;
    bool isContent = false;
    bool isBeingDownloaded = false;
    std::vector<std::shared_ptr<AdData>> elements;
};

} // namespace Velmora::CrossPromo
