/*
 * Takes an asset request from its source to its end, either straight from a file or through a
 * download that continues into the same file load. The request's dynamic type picks the way:
 * textures are read and decoded within the call, while bundles are handed to a host routine that
 * advances them frame by frame. Results, errors and status codes are written to the shared request
 * before it is finished, so whoever is told of the end finds them in place. Callbacks check
 * whether the request is already done, since a cancelled one may still receive them.
 */
#include "assets/AssetsResourcesLoader.h"

#include "assets/AssetFileDownloadRequest.h"
#include "assets/AssetsRequestStatusCode.h"
#include "assets/AssetsUtility.h"
#include "assets/Cache.h"
#include "core/diagnostics/Exceptions.h"
#include "core/engine/Application.h"
#include "core/facade/IBehaviourHostService.h"
#include "core/files/FileUtility.h"
#include "core/logging/Log.h"
#include "core/text/Format.h"

#include <typeinfo>

namespace Velmora::Assets {

using Utility::FileUtility;
using Utility::TargetDirectory;

// Accepts only bundle and texture requests. A texture request is finished when this returns,
// whereas a bundle request normally finishes in a later frame.
void AssetsResourcesLoader::LoadResourceFromFile(const std::shared_ptr<AssetRequest>& request,
                                                 const std::string& relativePath,
                                                 TargetDirectory targetDirectory,
                                                 const AssetsLoadContext& context) {
    request->SetState(AssetRequestState::Loading);
    if (auto bundle = std::dynamic_pointer_cast<BundleRequest>(request)) {
        const std::string fullPath =
            targetDirectory == TargetDirectory::ReadOnlyAssets
                ? FileUtility::CombinePath({Engine::Application::ReadOnlyAssetsPath, relativePath})
                : FileUtility::GetGlobalPathToFile(relativePath, targetDirectory);
        // The routine needs a host to step it. With no host, or one that does not take the
        // routine, nothing would ever finish the request, so it is failed here.
        if (!context.host ||
            !context.host->StartRoutine(LoadBundleFromFile(bundle, fullPath, context.isShuttingDown))) {
            bundle->SetError(
                "Requested resource bundle cannot be loaded. There is no behaviour host to load it.");
            bundle->SetStatusCode(AssetsRequestStatusCode::ResourceLoadFailed);
            bundle->Finish(false);
        }
        return;
    }
    if (auto texture = std::dynamic_pointer_cast<TextureRequest>(request)) {
        LoadTexture(*texture, relativePath, targetDirectory);
        return;
    }
    // Any other request type, a plain AssetRequest included, is put back to Idle before the throw
    // so that it is not left marked as Loading.
    request->SetState(AssetRequestState::Idle);
    const AssetRequest& asset = *request;
    Exceptions::Throw(ArgumentException(Format("Unsupported AssetRequest type: {0}.", typeid(asset).name())));
}

// Shared by both public download overloads. The callbacks hold the request by shared pointer, so
// it outlives the caller's own reference, and ended runs once the transfer is over, whether it
// succeeded or failed.
void AssetsResourcesLoader::Download(const std::shared_ptr<AssetRequest>& request,
                                     const std::string& relativeSavePath, const std::string& url,
                                     std::uint32_t version, std::int32_t timeout,
                                     const AssetsLoadContext& context, std::function<void()> ended) {
    request->SetState(AssetRequestState::Downloading);
    auto download = std::make_shared<AssetFileDownloadRequest>(url, relativeSavePath, version, timeout);
    request->FileDownloadRequest = download;
    download->StartDownload(
        [request](float progress) {
            // Progress that arrives after the request has ended is dropped.
            if (!request->IsDone())
                request->SetProgress(progress);
        },
        [request, context, ended](const std::shared_ptr<IAssetFileDownloadRequest>& done) {
            // Runs before the done check so that a cancelled request also releases its variant. It
            // also precedes the load, so a variant no longer counts as downloading while its file
            // is being loaded.
            if (ended)
                ended();
            if (request->IsDone())
                return;
            // The location reported by the download is used rather than relativeSavePath, because
            // the file may have been stored under another name.
            LoadResourceFromFile(request, done->DownloadedFileLocation(), Cache::CacheTargetDirectory,
                                 context);
        },
        [request, ended](const std::shared_ptr<IAssetFileDownloadRequest>& failed) {
            if (ended)
                ended();
            if (request->IsDone())
                return; // cancelled: it has ended already
            request->SetError(failed->Error());
            request->SetStatusCode(failed->StatusCode());
            request->SetState(AssetRequestState::Idle);
            request->Finish(false);
        });
}

void AssetsResourcesLoader::DownloadResourceFromRemoteAndLoad(const std::shared_ptr<AssetRequest>& request,
                                                              const std::string& relativeSavePath,
                                                              const std::string& url, std::uint32_t version,
                                                              std::int32_t timeout,
                                                              const AssetsLoadContext& context) {
    Download(request, relativeSavePath, url, version, timeout, context, {});
}

// Adds variant tracking to the plain download: the request is recorded on the variant before the
// transfer starts, which lets others find it, cancel it or refuse a second download.
void AssetsResourcesLoader::DownloadResourceFromRemoteAndLoad(
    const std::shared_ptr<AssetRequest>& request, const AssetsServerConfig& server,
    const AssetsResource& resource, const std::shared_ptr<AssetsResourceVariant>& variant,
    std::int32_t timeout, const AssetsLoadContext& context) {
    variant->DownloadRequest = request;
    const std::string url = AssetsUtility::CombineUri(server.url, variant->serverRelativePath);
    Download(request, AssetsUtility::GetVariantCachePath(resource, *variant), url, variant->requiredVersion,
             timeout, context, [variant, request] {
                 // Clears the slot only if it still holds this request, so a late callback cannot
                 // remove a newer one.
                 if (variant->DownloadRequest == request)
                     variant->DownloadRequest.reset();
             });
}

void AssetsResourcesLoader::LoadTexture(TextureRequest& request, const std::string& relativePath,
                                        TargetDirectory targetDirectory) {
    std::optional<FileUtility::Bytes> bytes;
    std::string shownPath;
    // After a download the destination path takes precedence and relativePath is ignored. It is
    // read with the Global target, as a path that needs no further base directory.
    if (request.FileDownloadRequest && !request.FileDownloadRequest->DestinationPath().empty()) {
        shownPath = request.FileDownloadRequest->DestinationPath();
        bytes = FileUtility::ReadBinaryFile(shownPath, TargetDirectory::Global);
    } else {
        shownPath = FileUtility::GetGlobalPathToFile(relativePath, targetDirectory);
        bytes = FileUtility::ReadBinaryFile(relativePath, targetDirectory);
    }
    std::shared_ptr<Texture> texture;
    // A missing file and an empty one are handled alike: both skip decoding, leave texture null
    // and end in the failure below.
    if (!bytes || bytes->empty())
        Log::WarningFormat("Resource \"{0}\" is read as null, please check if file exist.", shownPath);
    else if (auto image = Runtime::DecodeImage(*bytes))
        texture = std::make_shared<Texture>(std::move(*image));
    if (!texture) {
        // A picture that does not decode is a failure, not a placeholder.
        request.SetError("Requested texture cannot be loaded. Make sure it is encoded as jpg or png.");
        request.SetStatusCode(AssetsRequestStatusCode::ResourceLoadFailed);
        request.Finish(false);
        return;
    }
    request.SetLoadedTexture(std::move(texture));
    Log::InfoFormat("Loaded Texture from path {0}.", shownPath);
    request.SetStatusCode(AssetsRequestStatusCode::Success);
    request.Finish(true);
}

// The parameters are taken by value because a coroutine keeps its own copies across suspensions,
// while references could dangle once the starting call has returned.
Runtime::Routine AssetsResourcesLoader::LoadBundleFromFile(std::shared_ptr<BundleRequest> request,
                                                           std::string fullPath,
                                                           std::function<bool()> isShuttingDown) {
    Runtime::BundleLoad load(fullPath);
    // The first step is taken before any waiting, so a load that completes at once costs no frame.
    // One that needs three steps reports progress twice and waits two frames.
    load.Advance();
    while (!load.IsDone()) {
        // Checked before each wait. A load that completes in the step just taken leaves the loop
        // first and is delivered normally, even if shut-down has begun.
        if (isShuttingDown && isShuttingDown()) {
            load.Unload();
            request->SetProgress(0.0f);
            request->SetBundle(nullptr);
            // Ended by the shut-down: a request without its bundle has not succeeded.
            request->SetError("Client closed the request.");
            request->SetStatusCode(AssetsRequestStatusCode::ClientClosedRequest);
            request->Finish(false);
            co_return;
        }
        request->SetProgress(load.Progress());
        co_await Runtime::NextFrame{};
        load.Advance();
    }
    // Set on failure too, so the request then holds a null bundle.
    request->SetBundle(load.Result());
    if (!load.Result()) {
        request->SetError(
            "Requested resource bundle cannot be loaded. Make sure it has not been loaded already.");
        request->SetStatusCode(AssetsRequestStatusCode::ResourceLoadFailed);
    } else {
        request->SetStatusCode(AssetsRequestStatusCode::Success);
    }
    request->Finish(request->StatusCode() == AssetsRequestStatusCode::Success);
}

} // namespace Velmora::Assets
