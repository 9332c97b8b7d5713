/*
 * Declares the contract for caching, downloading and loading assets, split into configured
 * resources, temporary resources and bundles. A caller can ask whether the cached copy is current,
 * fetch it with a download call that reports through callbacks, or load it and follow the returned
 * request. Many operations come in several overloads that differ only in the variant and the
 * callbacks, so argument types and order decide which one runs.
 */
#pragma once

#include "core/facade/IAssetFileDownloadRequest.h"
#include "core/facade/IAssetRequest.h"
#include "core/facade/IBundleRequest.h"
#include "core/facade/ITextureRequest.h"
#include "core/services/ICoreServiceBase.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Assets {

// Resources and downloads, published as Core::Assets. Configured resources are named by their
// identifier and, optionally, one of their variants (else the first configured default variant);
// identifiers that are not configured are argument errors. Temporary resources are addressed by
// URL and version. Texture and bundle loads return their request at once, with `ended` and
// `progressUpdated` attached; download callbacks get the file download request. Main thread only.
class IAssetsService : public virtual ICoreService {
public:
    using TextureCallback = std::function<void(ITextureRequest&)>;
    using BundleCallback = std::function<void(IBundleRequest&)>;

    // Order matters: the first default that a resource is configured with is the one used when a
    // caller names no variant.
    virtual void AddDefaultVariant(std::string variantIdentifier) = 0;
    // The reference is mutable, so a caller can edit the list in place. Iterators into it may
    // become invalid when the vector grows.
    [[nodiscard]] virtual std::vector<std::string>& GetDefaultVariants() = 0;

    // Leaves the choice of variant to the defaults, so changing that list can change which
    // download is asked about.
    [[nodiscard]] virtual bool IsDownloadingResource(std::string_view resourceIdentifier) = 0;
    // Both arguments have the same type, so swapping identifier and variant still compiles. The
    // resource comes first throughout this interface.
    [[nodiscard]] virtual bool IsDownloadingResource(std::string_view resourceIdentifier,
                                                     std::string_view variantIdentifier) = 0;
    // The shared pointer keeps the request alive for a caller that holds on to it. Test it before
    // use, since a shared pointer can be empty.
    [[nodiscard]] virtual std::shared_ptr<IAssetRequest>
    GetCurrentDownloadRequest(std::string_view resourceIdentifier) = 0;
    [[nodiscard]] virtual std::shared_ptr<IAssetRequest>
    GetCurrentDownloadRequest(std::string_view resourceIdentifier, std::string_view variantIdentifier) = 0;
    // Returns nothing, so a caller that needs to know whether a download was running has to ask
    // IsDownloadingResource first.
    virtual void CancelDownload(std::string_view resourceIdentifier) = 0;
    virtual void CancelDownload(std::string_view resourceIdentifier, std::string_view variantIdentifier) = 0;
    // Takes no version, unlike the temporary form, so the version to compare with has to come from
    // the service's side.
    [[nodiscard]] virtual bool IsResourceUpToDate(std::string_view resourceIdentifier) = 0;
    [[nodiscard]] virtual bool IsResourceUpToDate(std::string_view resourceIdentifier,
                                                  std::string_view variantIdentifier) = 0;
    // Reports no outcome. A path from GetCachedResourcePath does not show whether the file is gone
    // either, as it is returned in both cases.
    virtual void DeleteCachedResource(std::string_view resourceIdentifier) = 0;
    virtual void DeleteCachedResource(std::string_view resourceIdentifier,
                                      std::string_view variantIdentifier) = 0;

    // Without callbacks the caller has to poll, for example with IsDownloadingResource and then
    // IsResourceUpToDate.
    virtual void DownloadResource(std::string_view resourceIdentifier) = 0;
    virtual void DownloadResource(std::string_view resourceIdentifier,
                                  std::string_view variantIdentifier) = 0;
    // `succeeded` and `failed` share one type, so swapping them compiles and reports every result
    // the wrong way round. Calling an empty std::function throws, so an implementation has to test
    // each callback before it calls it.
    virtual void DownloadResource(std::string_view resourceIdentifier, ProgressCallback progressChangedTo,
                                  AssetDownloadCallback succeeded, AssetDownloadCallback failed) = 0;
    virtual void DownloadResource(std::string_view resourceIdentifier, std::string_view variantIdentifier,
                                  ProgressCallback progressChangedTo, AssetDownloadCallback succeeded,
                                  AssetDownloadCallback failed) = 0;

    // A cached copy of at least `resourceVersion` is served inside the call, otherwise the URL is
    // downloaded. `failed` gets no request for an empty URL.
    virtual void DownloadTemporaryResource(const std::string& url, std::uint32_t resourceVersion,
                                           ProgressCallback progressChangedTo,
                                           AssetDownloadCallback succeeded, AssetDownloadCallback failed) = 0;
    // The version is unsigned: a -1 passed by mistake turns into 4294967295, which is higher than
    // any other version a cached copy could have.
    [[nodiscard]] virtual bool IsTemporaryResourceUpToDate(std::string_view url,
                                                           std::uint32_t resourceVersion) = 0;
    // Goes by URL alone; there is no way to name a single version of it.
    virtual void DeleteTemporaryResource(std::string_view url) = 0;

    // Full paths in the persistent data folder, whether or not the file is there.
    [[nodiscard]] virtual std::string GetCachedResourcePath(std::string_view resourceIdentifier) = 0;
    [[nodiscard]] virtual std::string GetCachedResourcePath(std::string_view resourceIdentifier,
                                                            std::string_view variantIdentifier) = 0;
    // None while the URL has no side file in the cache.
    [[nodiscard]] virtual std::optional<std::string> GetCachedTemporaryResourcePath(std::string_view url) = 0;

    // Unlike the queries, the loads are not marked nodiscard, so a caller that relies on callbacks
    // may ignore the returned request.
    virtual std::shared_ptr<ITextureRequest> LoadTexture(std::string_view resourceIdentifier) = 0;
    // The type of the second argument picks the overload: a lambda is taken as `ended`, a string
    // as the variant. A bare {} fits both and does not compile.
    virtual std::shared_ptr<ITextureRequest> LoadTexture(std::string_view resourceIdentifier,
                                                         TextureCallback ended) = 0;
    // `ended` comes before `progressUpdated` here, while the download calls take progress first.
    // Both have the same type, so the compiler does not catch a swap.
    virtual std::shared_ptr<ITextureRequest> LoadTexture(std::string_view resourceIdentifier,
                                                         TextureCallback ended,
                                                         TextureCallback progressUpdated) = 0;
    virtual std::shared_ptr<ITextureRequest> LoadTexture(std::string_view resourceIdentifier,
                                                         std::string_view variantIdentifier) = 0;
    virtual std::shared_ptr<ITextureRequest> LoadTexture(std::string_view resourceIdentifier,
                                                         std::string_view variantIdentifier,
                                                         TextureCallback ended) = 0;
    // The callbacks receive a plain reference, so keeping the request past the callback takes the
    // returned shared pointer. Capturing that pointer in the request's own callback makes a cycle
    // that lasts as long as the callback is attached.
    virtual std::shared_ptr<ITextureRequest> LoadTexture(std::string_view resourceIdentifier,
                                                         std::string_view variantIdentifier,
                                                         TextureCallback ended,
                                                         TextureCallback progressUpdated) = 0;
    virtual std::shared_ptr<ITextureRequest> LoadTemporaryTexture(const std::string& url,
                                                                  std::uint32_t resourceVersion) = 0;
    // There is no form with `ended` alone as there is for configured textures; both callbacks have
    // to be given.
    virtual std::shared_ptr<ITextureRequest> LoadTemporaryTexture(const std::string& url,
                                                                  std::uint32_t resourceVersion,
                                                                  TextureCallback ended,
                                                                  TextureCallback progressUpdated) = 0;

    // Bundles have their own check, load, delete and download calls beside the general resource
    // ones. Temporary bundles only have load calls; their check and deletion exist just in the
    // temporary resource form.
    [[nodiscard]] virtual bool IsBundleUpToDate(std::string_view resourceIdentifier) = 0;
    [[nodiscard]] virtual bool IsBundleUpToDate(std::string_view resourceIdentifier,
                                                std::string_view variantIdentifier) = 0;
    virtual std::shared_ptr<IBundleRequest> LoadBundle(std::string_view resourceIdentifier) = 0;
    // The same overload rule as for textures applies: a callable selects `ended`, a string selects
    // the variant.
    virtual std::shared_ptr<IBundleRequest> LoadBundle(std::string_view resourceIdentifier,
                                                       BundleCallback ended) = 0;
    virtual std::shared_ptr<IBundleRequest>
    LoadBundle(std::string_view resourceIdentifier, BundleCallback ended, BundleCallback progressUpdated) = 0;
    virtual std::shared_ptr<IBundleRequest> LoadBundle(std::string_view resourceIdentifier,
                                                       std::string_view variantIdentifier) = 0;
    virtual std::shared_ptr<IBundleRequest> LoadBundle(std::string_view resourceIdentifier,
                                                       std::string_view variantIdentifier,
                                                       BundleCallback ended) = 0;
    virtual std::shared_ptr<IBundleRequest> LoadBundle(std::string_view resourceIdentifier,
                                                       std::string_view variantIdentifier,
                                                       BundleCallback ended,
                                                       BundleCallback progressUpdated) = 0;
    virtual std::shared_ptr<IBundleRequest> LoadTemporaryBundle(const std::string& url,
                                                                std::uint32_t resourceVersion) = 0;
    virtual std::shared_ptr<IBundleRequest> LoadTemporaryBundle(const std::string& url,
                                                                std::uint32_t resourceVersion,
                                                                BundleCallback ended,
                                                                BundleCallback progressUpdated) = 0;
    virtual void DeleteCachedBundle(std::string_view resourceIdentifier) = 0;
    virtual void DeleteCachedBundle(std::string_view resourceIdentifier,
                                    std::string_view variantIdentifier) = 0;

    // Returns no request, unlike LoadBundle. The callback forms below report an
    // IAssetFileDownloadRequest, which describes the file and not a bundle in memory.
    virtual void DownloadBundle(std::string_view resourceIdentifier) = 0;
    virtual void DownloadBundle(std::string_view resourceIdentifier, std::string_view variantIdentifier) = 0;
    virtual void DownloadBundle(std::string_view resourceIdentifier, ProgressCallback progressChangedTo,
                                AssetDownloadCallback succeeded, AssetDownloadCallback failed) = 0;
    // A method added to this interface as pure virtual has to be implemented by every concrete
    // service, including those that derive through IAssetsModule.
    virtual void DownloadBundle(std::string_view resourceIdentifier, std::string_view variantIdentifier,
                                ProgressCallback progressChangedTo, AssetDownloadCallback succeeded,
                                AssetDownloadCallback failed) = 0;
};

// Former name.
class IAssetsModule : public IAssetsService {};

} // namespace Velmora::Assets
