/*
 * Copies one waterfall entry into a creative and tracks which of its files are on disk. A file
 * counts as ready when there is no remote address for it or when its local path has been set.
 */
#include "crosspromo/data/AdData.h"

namespace Velmora::CrossPromo {

AdData::AdData(const WaterfallEntry& entry)
    : internalIdentifier(entry.internalId), name(entry.displayName), remoteHostAssetUrl(entry.hostAssetUrl),
      impressionUrl(entry.impressionUrl), clickUrl(entry.clickUrl), creationId(entry.creationId),
      mediaType(entry.mediaType), appStoreProductPageId(entry.appStoreProductPageId),
      alternativeClickUrl(entry.alternativeClickUrl) {
    // Without a "video" entry the content address stays empty, and ContentAssetReady is true from
    // the start.
    if (const auto video = entry.contentAssetsUrl.find("video"); video != entry.contentAssetsUrl.end())
        remoteContentAssetUrl = video->second;
}

// Returns a copy made under the lock, since a reference could be read while a download writes the
// path.
std::string AdData::LocalContentAssetUrl() const {
    const std::lock_guard lock(pathLock_);
    return localContentAssetUrl_;
}

std::string AdData::LocalHostAssetUrl() const {
    const std::lock_guard lock(pathLock_);
    return localHostAssetUrl_;
}

void AdData::SetLocalAssetUrl(bool isContent, const std::string& path) {
    const std::lock_guard lock(pathLock_);
    (isContent ? localContentAssetUrl_ : localHostAssetUrl_) = path;
}

bool AdData::HostAssetReady() const {
    const std::lock_guard lock(pathLock_);
    return remoteHostAssetUrl.empty() || !localHostAssetUrl_.empty();
}

bool AdData::ContentAssetReady() const {
    const std::lock_guard lock(pathLock_);
    return remoteContentAssetUrl.empty() || !localContentAssetUrl_.empty();
}

} // namespace Velmora::CrossPromo
