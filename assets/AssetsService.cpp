/*
 * Serves configured resources and temporary URL resources, choosing for each call between a
 * read-only copy, a cached copy and a download. Configured calls first resolve an identifier to a
 * variant, whose DownloadRequest slot marks the running download and is what status queries,
 * cancellation and refusal of duplicates look at. Temporary resources are keyed by URL and use no
 * such slot. Loading is passed on to AssetsResourcesLoader, together with a context that tells it
 * about shut-down. OnInitialize must run first, because it supplies the configuration the other
 * calls read.
 */
#include "assets/AssetsService.h"

#include "assets/AssetsRequestStatusCode.h"
#include "assets/AssetsUtility.h"
#include "assets/Cache.h"
#include "core/Core.h"
#include "core/config/Config.h"
#include "core/config/ConfigTools.h"
#include "core/diagnostics/CoreException.h"
#include "core/files/FileUtility.h"
#include "core/logging/Log.h"
#include "core/text/Format.h"

namespace Velmora::Assets {

using Utility::FileUtility;
using Utility::TargetDirectory;

namespace {

// Starts with a space so it can follow a quoted resource name directly: resource "logo" with
// variant "hd" is logged as "logo" variant "hd", and an empty identifier adds nothing.
[[nodiscard]] std::string Label(const AssetsResourceVariant& variant) {
    return variant.identifier.empty() ? std::string() : Format(" variant \"{0}\"", variant.identifier);
}

// A file download that is never started, ended at once with `success`.
[[nodiscard]] std::shared_ptr<AssetFileDownloadRequest> EndedDownload(const std::string& url,
                                                                      std::string path, std::uint32_t version,
                                                                      std::int32_t timeout, bool success) {
    // Gives callers the same kind of object a real download would, so their callbacks need no
    // special case when the transfer is skipped or refused.
    auto request = std::make_shared<AssetFileDownloadRequest>(url, std::move(path), version, timeout);
    request->Finalize(success);
    return request;
}

// A texture or bundle request with the caller's end and progress handlers attached.
template <typename Request, typename Callback>
[[nodiscard]] std::shared_ptr<Request> MakeRequest(Callback ended, Callback progressUpdated) {
    // Handlers are attached before the request is handed to any loading code, since a load can
    // finish inside the very call that starts it and they would otherwise miss the end.
    auto request = std::make_shared<Request>();
    if (ended)
        request->Finished().Add(std::move(ended));
    if (progressUpdated)
        request->ProgressUpdated().Add(std::move(progressUpdated));
    return request;
}

} // namespace

// The shut-down flag is lowered first, so a service that is initialized again after OnDeinitialize
// does not have its new loads ended at once.
void AssetsService::OnInitialize() {
    *shuttingDown_ = false;
    configNode_ = Config::ConfigTools::LoadConfig()->GetDeserializedPropertyTree<AssetsConfigNode>(
        AssetsConfigNode::ConfigKey);
    // Without an assets section a default node is used, so the rest of the service can rely on a
    // non-null configuration.
    if (!configNode_)
        configNode_ = std::make_shared<AssetsConfigNode>();
    defaultVariants_.clear();
    // Comes after the configuration is settled, because the clean-up takes its settings from it.
    Cache::ClearCache(*configNode_, Runtime::CurrentClock());
}

// Raises the flag before anything else, so bundle loads still being stepped see it at their next
// check and end themselves. Downloads are cancelled here instead, and the configuration is
// released last because the loop walks its variants.
void AssetsService::OnDeinitialize() {
    *shuttingDown_ = true;
    defaultVariants_.clear();
    for (auto& resource : configNode_->resources)
        for (AssetsResourceVariant* variant : resource.GetVariants())
            if (auto request = variant->DownloadRequest;
                request && request->State() == AssetRequestState::Downloading)
                request->CancelDownload();
    configNode_.reset();
}

// The common entry for calls that name a configured resource. Without a variant identifier, the
// resource makes the choice from defaultVariants_.
AssetsService::Resolved AssetsService::Resolve(std::string_view resourceIdentifier,
                                               Variant variantIdentifier) {
    if (!configNode_)
        throw InvalidOperationException("The assets service is not initialized.");
    AssetsResource& resource = configNode_->FindResource(resourceIdentifier);
    AssetsResourceVariant& variant =
        variantIdentifier ? resource.GetVariant(*variantIdentifier) : resource.GetVariant(defaultVariants_);
    // This pointer points at the variant but shares ownership of the whole configuration node. A
    // download callback holding it can therefore still clear the variant's slot after
    // OnDeinitialize has dropped configNode_. The plain resource pointer is valid as long as that
    // node is kept alive.
    return {&resource, std::shared_ptr<AssetsResourceVariant>(configNode_, &variant)};
}

// The choice is all or nothing: a custom server with a URL replaces the shared configuration
// entirely, and one without a URL is ignored whatever else it holds.
const AssetsServerConfig& AssetsService::ServerOf(const AssetsResourceVariant& variant) const {
    return variant.customServerConfig.url.empty() ? configNode_->serverConfig : variant.customServerConfig;
}

// The lambda captures the shared flag rather than this, so a routine that outlives the service can
// still ask. An explicitly set host wins over the one from Core.
AssetsLoadContext AssetsService::LoadContext() const {
    return {host_ ? host_ : Core::BehaviourHost(), [flag = shuttingDown_] {
                return *flag || Core::IsDeinitializing();
            }};
}

// A version at or above the required one is enough. With 3 required, a shipped 3 or 4 qualifies
// and a shipped 2 does not. The file check comes last, so the disk is touched only when path and
// version already fit.
bool AssetsService::IsReadOnlyAssetsResourceUpToDate(const AssetsResourceVariant& variant) {
    return !variant.readOnlyAssetsPath.empty() &&
           variant.versionInReadOnlyAssets >= variant.requiredVersion &&
           FileUtility::FileExists(variant.readOnlyAssetsPath, TargetDirectory::ReadOnlyAssets);
}

// Gives the cache path derived from the server path alone, where an earlier copy may lie. Download
// and LoadResource move such a copy instead of fetching it again.
std::optional<std::string> AssetsService::OlderLayoutPath(const AssetsResourceVariant& variant) {
    try {
        return AssetsUtility::GetFilePathInCache(variant.serverRelativePath);
    } catch (const ArgumentException&) {
        return std::nullopt; // a server path that would leave the cache has no copy in it
    }
}

// True only during the transfer: the slot is cleared before a downloaded file is loaded, so a
// request in its loading phase is not reported.
bool AssetsService::IsDownloading(std::string_view resourceIdentifier, Variant variantIdentifier) {
    return Resolve(resourceIdentifier, variantIdentifier).variant->DownloadRequest != nullptr;
}

std::shared_ptr<IAssetRequest> AssetsService::CurrentRequest(std::string_view resourceIdentifier,
                                                             Variant variantIdentifier) {
    return Resolve(resourceIdentifier, variantIdentifier).variant->DownloadRequest;
}

// Having nothing to cancel is logged as a warning, not treated as an error. An unknown identifier
// is still handled by Resolve before this point.
void AssetsService::Cancel(std::string_view resourceIdentifier, Variant variantIdentifier) {
    // Held by value so that the request survives its own cancellation, during which the variant's
    // slot may be cleared.
    const auto request = Resolve(resourceIdentifier, variantIdentifier).variant->DownloadRequest;
    if (!request) {
        if (variantIdentifier)
            Log::WarningFormat(
                "There is no asset download request being active for the resource: {0} with variant {1}.",
                resourceIdentifier, *variantIdentifier);
        else
            Log::WarningFormat("There is no asset download request being active for the resource: {0}.",
                               resourceIdentifier);
        return;
    }
    if (request->State() == AssetRequestState::Downloading)
        request->CancelDownload();
}

// Either source is enough, so this can stay true after DeleteCached when the read-only assets hold
// a recent enough copy.
bool AssetsService::UpToDate(std::string_view resourceIdentifier, Variant variantIdentifier) {
    const Resolved resolved = Resolve(resourceIdentifier, variantIdentifier);
    return IsReadOnlyAssetsResourceUpToDate(*resolved.variant) ||
           Cache::IsCachedVersionUpToDate(
               AssetsUtility::GetVariantCachePath(*resolved.resource, *resolved.variant),
               resolved.variant->requiredVersion);
}

void AssetsService::DeleteCached(std::string_view resourceIdentifier, Variant variantIdentifier) {
    const Resolved resolved = Resolve(resourceIdentifier, variantIdentifier);
    Cache::DeleteFile(AssetsUtility::GetVariantCachePath(*resolved.resource, *resolved.variant), true);
}

// Returns a path in every case. If no cached file is found, it is the computed one, so a result
// does not prove that the file exists.
std::string AssetsService::CachedPath(std::string_view resourceIdentifier, Variant variantIdentifier) {
    const Resolved resolved = Resolve(resourceIdentifier, variantIdentifier);
    const std::string path = AssetsUtility::GetVariantCachePath(*resolved.resource, *resolved.variant);
    const auto cached = Cache::FindCachedFile(path);
    return FileUtility::GetGlobalPathToFile(cached ? cached->filePath : path, Cache::CacheTargetDirectory);
}

// Fetches a variant into the cache without loading it. The checks go from cheapest to dearest: a
// current copy, then a copy at the older path, then a running download, and only then a new
// transfer. Since a current copy is looked for first, the call can succeed even while another
// request occupies the slot.
void AssetsService::Download(std::string_view resourceIdentifier, Variant variantIdentifier,
                             ProgressCallback progressChangedTo, AssetDownloadCallback succeeded,
                             AssetDownloadCallback failed) {
    const Resolved resolved = Resolve(resourceIdentifier, variantIdentifier);
    AssetsResource& resource = *resolved.resource;
    const auto& variant = resolved.variant;
    const std::string url = AssetsUtility::CombineUri(ServerOf(*variant).url, variant->serverRelativePath);
    const std::string cachePath = AssetsUtility::GetVariantCachePath(resource, *variant);
    const std::string label = Label(*variant);
    // Captures by reference, which is sound because it is used only inside this call and before
    // the callbacks are moved away at the end.
    const auto succeed = [&] {
        auto request = EndedDownload(url, cachePath, variant->requiredVersion, configNode_->timeout, true);
        if (progressChangedTo)
            progressChangedTo(1.0f);
        if (succeeded)
            succeeded(request);
    };
    if (UpToDate(resourceIdentifier, variantIdentifier))
        return succeed();
    // The paths must differ, or the file would be moved onto itself. An outdated older copy is not
    // worth moving and is left where it is.
    if (const auto older = OlderLayoutPath(*variant);
        older && *older != cachePath && Cache::IsCachedVersionUpToDate(*older, variant->requiredVersion)) {
        Log::InfoFormat("Moving resource \"{0}\"{1} to the new path...", resource.identifier, label);
        Cache::MoveFile(*older, cachePath);
        return succeed();
    }
    // One download per variant. The second caller gets a refused request of its own through
    // failed, and the running download is not disturbed.
    if (variant->DownloadRequest) {
        auto request = EndedDownload(url, cachePath, variant->requiredVersion, configNode_->timeout, false);
        // Refused, not run: its status must not read as the success of a download.
        request->SetStatusCode(AssetsRequestStatusCode::AlreadyDownloading);
        if (progressChangedTo)
            progressChangedTo(1.0f);
        if (failed)
            failed(request);
        return;
    }
    // A plain AssetRequest is enough here because nothing is loaded afterwards. It represents the
    // transfer in the variant's slot, while the callers' callbacks receive the file download
    // itself.
    auto assetRequest = std::make_shared<AssetRequest>();
    assetRequest->SetState(AssetRequestState::Downloading);
    variant->DownloadRequest = assetRequest;
    auto download = std::make_shared<AssetFileDownloadRequest>(url, cachePath, variant->requiredVersion,
                                                               configNode_->timeout);
    assetRequest->FileDownloadRequest = download;
    // The internal handlers are set before StartDownload, so they are in place however early the
    // download reports. They mirror its outcome onto assetRequest, separately from the callbacks
    // passed by the caller.
    download->internalProgress = [assetRequest](float value) {
        assetRequest->SetProgress(value);
    };
    download->internalSucceeded = [assetRequest, variant](AssetFileDownloadRequest&) {
        if (variant->DownloadRequest == assetRequest)
            variant->DownloadRequest.reset();
        assetRequest->SetStatusCode(AssetsRequestStatusCode::Success);
        assetRequest->Finish(true);
    };
    download->internalFailed = [assetRequest, variant](AssetFileDownloadRequest& done) {
        // The slot is released before the done check. A cancelled request is already done and
        // returns early below, and the variant would otherwise stay blocked for later downloads.
        if (variant->DownloadRequest == assetRequest)
            variant->DownloadRequest.reset();
        if (assetRequest->IsDone())
            return;
        assetRequest->SetError(done.Error());
        assetRequest->SetStatusCode(done.StatusCode());
        assetRequest->Finish(false);
    };
    Log::InfoFormat("Downloading resource \"{0}\"{1} from remote server...", resource.identifier, label);
    download->StartDownload(std::move(progressChangedTo), std::move(succeeded), std::move(failed));
}

// Works like Download but for a bare URL and version. No variant records the transfer, so Cancel
// and CurrentRequest do not cover it.
void AssetsService::DownloadTemporaryResource(const std::string& url, std::uint32_t resourceVersion,
                                              ProgressCallback progressChangedTo,
                                              AssetDownloadCallback succeeded, AssetDownloadCallback failed) {
    if (url.empty()) {
        Log::ErrorFormat("Invalid url `{0}`.", url);
        if (progressChangedTo)
            progressChangedTo(1.0f);
        // There is no request to describe an empty URL, so the failed callback must accept a null
        // pointer.
        if (failed)
            failed(nullptr);
        return;
    }
    bool upToDate = false;
    const auto cached = Cache::GetCachedFilePathForUrl(url, resourceVersion, upToDate);
    if (upToDate && cached) {
        if (progressChangedTo)
            progressChangedTo(1.0f);
        auto request = EndedDownload(url, *cached, resourceVersion, configNode_->timeout, true);
        if (succeeded)
            succeeded(request);
        return;
    }
    Log::InfoFormat("Downloading resource \"{0}\" from remote server...", url);
    // Always the base path: the success handling replaces an older copy, whatever its extension.
    auto request = std::make_shared<AssetFileDownloadRequest>(
        url, AssetsUtility::GetTemporaryBasePathForUrl(url), resourceVersion, configNode_->timeout);
    request->StartDownload(std::move(progressChangedTo), std::move(succeeded), std::move(failed));
}

bool AssetsService::IsTemporaryResourceUpToDate(std::string_view url, std::uint32_t resourceVersion) {
    bool upToDate = false;
    (void)Cache::GetCachedFilePathForUrl(url, resourceVersion, upToDate);
    return upToDate;
}

void AssetsService::DeleteTemporaryResource(std::string_view url) {
    Cache::DeleteFile(AssetsUtility::GetTemporaryBasePathForUrl(url), true);
}

// Only the presence of metadata counts, not its version. An outdated copy still yields a path,
// which is why IsTemporaryResourceUpToDate is a separate question.
std::optional<std::string> AssetsService::GetCachedTemporaryResourcePath(std::string_view url) {
    std::optional<AssetMetadata> metadata;
    const std::string path = AssetsUtility::GetTemporaryCachePathForUrl(url, metadata);
    if (!metadata)
        return std::nullopt;
    return FileUtility::GetGlobalPathToFile(path, Cache::CacheTargetDirectory);
}

// Picks the source for a texture or bundle request: read-only assets first, then the cache, and a
// download when neither is recent enough. Each branch that returns early has either handed the
// request on or finished it.
void AssetsService::LoadResource(const std::shared_ptr<AssetRequest>& request, const Resolved& resolved) {
    const AssetsResource& resource = *resolved.resource;
    const auto& variant = resolved.variant;
    const std::string label = Label(*variant);
    const std::string cachePath = AssetsUtility::GetVariantCachePath(resource, *variant);
    if (IsReadOnlyAssetsResourceUpToDate(*variant)) {
        // Equal versions pass silently. With 3 required and 5 shipped, the shipped file is used
        // but logged, because raising the requirement to 4 or 5 would still select it over a
        // download.
        if (variant->requiredVersion < variant->versionInReadOnlyAssets)
            Log::WarningFormat(
                "Resource \"{0}\"{1} version in read-only assets is higher than required. It can cause "
                "unexpected error in future updates.",
                resource.identifier, label);
        Log::InfoFormat("Loading resource \"{0}\"{1} from read-only assets...", resource.identifier, label);
        AssetsResourcesLoader::LoadResourceFromFile(request, variant->readOnlyAssetsPath,
                                                    TargetDirectory::ReadOnlyAssets, LoadContext());
        return;
    }
    // After a move, control falls through to the cache load at the end, just as it does when the
    // copy was already in its place.
    if (const auto older = OlderLayoutPath(*variant);
        older && *older != cachePath && Cache::IsCachedVersionUpToDate(*older, variant->requiredVersion)) {
        Log::InfoFormat("Moving resource \"{0}\"{1} to the new path...", resource.identifier, label);
        Cache::MoveFile(*older, cachePath);
    } else if (!Cache::IsCachedVersionUpToDate(cachePath, variant->requiredVersion)) {
        // The new request does not join the running download. It fails at once, with its status,
        // state and error set before Finish so that its end handlers can read them.
        if (variant->DownloadRequest) {
            request->SetStatusCode(AssetsRequestStatusCode::AlreadyDownloading);
            request->SetState(AssetRequestState::Idle);
            request->SetError(
                "Another request is already downloading the resource variant. Check if any request is "
                "downloading the variant before starting the download. ");
            request->Finish(false);
            return;
        }
        Log::InfoFormat("Downloading resource \"{0}\"{1} from remote server...", resource.identifier, label);
        AssetsResourcesLoader::DownloadResourceFromRemoteAndLoad(
            request, ServerOf(*variant), resource, variant, configNode_->timeout, LoadContext());
        return;
    }
    Log::InfoFormat("Loading resource \"{0}\"{1} from local cache...", resource.identifier, label);
    // The path stored for the found file is preferred, and the computed path is the fallback.
    const auto cached = Cache::FindCachedFile(cachePath);
    AssetsResourcesLoader::LoadResourceFromFile(request, cached ? cached->filePath : cachePath,
                                                Cache::CacheTargetDirectory, LoadContext());
}

// The URL counterpart of LoadResource, with just two sources. A cached copy of an insufficient
// version is not loaded but fetched again.
void AssetsService::LoadTemporary(const std::shared_ptr<AssetRequest>& request, const std::string& url,
                                  std::uint32_t version) {
    bool upToDate = false;
    const auto cached = Cache::GetCachedFilePathForUrl(url, version, upToDate);
    if (upToDate && cached) {
        Log::InfoFormat("Will load resource '{0}' from local cache under path '{1}'.", url, *cached);
        AssetsResourcesLoader::LoadResourceFromFile(request, *cached, Cache::CacheTargetDirectory,
                                                    LoadContext());
        return;
    }
    Log::InfoFormat("Will download resource '{0}' from remote server.", url);
    AssetsResourcesLoader::DownloadResourceFromRemoteAndLoad(
        request, AssetsUtility::GetTemporaryBasePathForUrl(url), url, version, configNode_->timeout,
        LoadContext());
}

// The identifier is resolved before the request is made, so a failed lookup throws without calling
// any handler. The returned request may already be finished, because textures from a local file
// are decoded within this call.
std::shared_ptr<ITextureRequest> AssetsService::TextureLoad(std::string_view resourceIdentifier,
                                                            Variant variantIdentifier, TextureCallback ended,
                                                            TextureCallback progressUpdated) {
    const Resolved resolved = Resolve(resourceIdentifier, variantIdentifier);
    auto request = MakeRequest<TextureRequest>(std::move(ended), std::move(progressUpdated));
    LoadResource(request, resolved);
    return request;
}

std::shared_ptr<ITextureRequest> AssetsService::LoadTemporaryTexture(const std::string& url,
                                                                     std::uint32_t resourceVersion,
                                                                     TextureCallback ended,
                                                                     TextureCallback progressUpdated) {
    auto request = MakeRequest<TextureRequest>(std::move(ended), std::move(progressUpdated));
    LoadTemporary(request, url, resourceVersion);
    return request;
}

// Follows TextureLoad, but looks for the bundle in memory first. Loading a bundle that is already
// loaded can fail, so the loaded one is shared instead.
std::shared_ptr<IBundleRequest> AssetsService::BundleLoad(std::string_view resourceIdentifier,
                                                          Variant variantIdentifier, BundleCallback ended,
                                                          BundleCallback progressUpdated) {
    const Resolved resolved = Resolve(resourceIdentifier, variantIdentifier);
    auto request = MakeRequest<BundleRequest>(std::move(ended), std::move(progressUpdated));
    // Without a resource name there is nothing to search for, and the bundle goes through the
    // normal load.
    if (!resolved.variant->resourceName.empty()) {
        if (auto loaded = Runtime::ResourceBundle::FindLoaded(resolved.variant->resourceName)) {
            Log::InfoFormat("Loading resource bundle \"{0}\" from memory...", resolved.variant->resourceName);
            request->SetBundle(std::move(loaded));
            // The end handlers were attached in MakeRequest, so they can run here, before the
            // caller has received the returned request.
            request->Finish(true);
            return request;
        }
    }
    LoadResource(request, resolved);
    return request;
}

// Does not search the loaded bundles, since a URL carries no resource name to look up.
std::shared_ptr<IBundleRequest> AssetsService::LoadTemporaryBundle(const std::string& url,
                                                                   std::uint32_t resourceVersion,
                                                                   BundleCallback ended,
                                                                   BundleCallback progressUpdated) {
    auto request = MakeRequest<BundleRequest>(std::move(ended), std::move(progressUpdated));
    LoadTemporary(request, url, resourceVersion);
    return request;
}

} // namespace Velmora::Assets
