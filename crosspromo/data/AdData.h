#pragma once

#include "crosspromo/WaterfallEntry.h"

#include <mutex>
#include <string>

namespace Velmora::CrossPromo {

// One creative inside a queue. The remote fields never change after construction; the local
// paths are written by download completions (under the download manager's lock) while lookups
// read them (under a queue's lock), so they carry a lock of their own, taken last of all.
class AdData {
public:
    AdData() = default;
    explicit AdData(const WaterfallEntry& entry);

    std::string internalIdentifier;
    std::string name;
    std::string remoteHostAssetUrl;
    std::string remoteContentAssetUrl;
    std::string impressionUrl;
    std::string clickUrl;
    std::string creationId;
    std::string mediaType;
    std::string appStoreProductPageId;
    std::string alternativeClickUrl;

    [[nodiscard]] std::string LocalContentAssetUrl() const;
    [[nodiscard]] std::string LocalHostAssetUrl() const;
    void SetLocalAssetUrl(bool isContent, const std::string& path);

    [[nodiscard]] bool HostAssetReady() const;
    [[nodiscard]] bool ContentAssetReady() const;

private:
    mutable std::mutex pathLock_;
    std::string localContentAssetUrl_;
    std::string localHostAssetUrl_;
};

} // namespace Velmora::CrossPromo
