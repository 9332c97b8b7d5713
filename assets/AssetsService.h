/*
 * Turns the many public call forms of the assets interface into a few private operations. Forms
 * that name a configured resource go to operations such as Download, TextureLoad and BundleLoad,
 * with an empty Variant when the caller gave none; bundle downloads pass through DownloadResource
 * and so share one route with other resources. Forms that name a URL carry a version where one is
 * needed and have operations of their own. The state is the configuration node, the default
 * variants, the behaviour host and a shut-down flag, held as plain members without a lock, which
 * relies on the main-thread rule.
 */
#pragma once

#include "assets/AssetFileDownloadRequest.h"
#include "assets/AssetsConfigNode.h"
#include "assets/AssetsResourcesLoader.h"
#include "assets/BundleRequest.h"
#include "assets/TextureRequest.h"
#include "core/facade/IAssetsService.h"
#include "core/services/CoreService.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Engine {
// Only a pointer to the host is stored and passed here, so a forward declaration is enough; code
// that calls into the host needs its full header.
class IBehaviourHostService;
}

namespace Velmora::Assets {

// Configured resources (with variants and versions) and temporary resources addressed by URL,
// downloaded into the cache and loaded as textures or bundles. Start-up cleans the cache; shut-down
// cancels running downloads. Main thread only: downloads run on the network thread and report back
// on the main thread. Each pair of forms with and without a variant runs one operation.
class AssetsService final : public CoreService, public IAssetsService {
public:
    using Variant = std::optional<std::string_view>;

    // Appends without looking for duplicates, so adding "hd" twice leaves two entries, and the
    // order of the calls is the order of the list.
    void AddDefaultVariant(std::string variantIdentifier) override {
        defaultVariants_.push_back(std::move(variantIdentifier));
    }
    // Hands out the list itself and not a copy: a caller can reorder or clear it and changes the
    // service's own list. A reference to a single entry may dangle after the next
    // AddDefaultVariant, since push_back can move the strings to new storage.
    [[nodiscard]] std::vector<std::string>& GetDefaultVariants() override { return defaultVariants_; }

    // The {} becomes an empty optional, which is not the same as a variant named "": the form
    // below passes a set optional even for an empty view. The private operations can thus tell "no
    // variant given" from "this variant", and a merge of the two forms must keep that difference.
    [[nodiscard]] bool IsDownloadingResource(std::string_view resourceIdentifier) override {
        return IsDownloading(resourceIdentifier, {});
    }
    [[nodiscard]] bool IsDownloadingResource(std::string_view resourceIdentifier,
                                             std::string_view variantIdentifier) override {
        return IsDownloading(resourceIdentifier, variantIdentifier);
    }
    // The returned shared_ptr shares ownership, so a caller who stores it keeps the request alive
    // for as long as it holds the pointer.
    [[nodiscard]] std::shared_ptr<IAssetRequest>
    GetCurrentDownloadRequest(std::string_view resourceIdentifier) override {
        return CurrentRequest(resourceIdentifier, {});
    }
    [[nodiscard]] std::shared_ptr<IAssetRequest>
    GetCurrentDownloadRequest(std::string_view resourceIdentifier,
                              std::string_view variantIdentifier) override {
        return CurrentRequest(resourceIdentifier, variantIdentifier);
    }
    void CancelDownload(std::string_view resourceIdentifier) override { Cancel(resourceIdentifier, {}); }
    void CancelDownload(std::string_view resourceIdentifier, std::string_view variantIdentifier) override {
        Cancel(resourceIdentifier, variantIdentifier);
    }
    [[nodiscard]] bool IsResourceUpToDate(std::string_view resourceIdentifier) override {
        return UpToDate(resourceIdentifier, {});
    }
    [[nodiscard]] bool IsResourceUpToDate(std::string_view resourceIdentifier,
                                          std::string_view variantIdentifier) override {
        return UpToDate(resourceIdentifier, variantIdentifier);
    }
    void DeleteCachedResource(std::string_view resourceIdentifier) override {
        DeleteCached(resourceIdentifier, {});
    }
    void DeleteCachedResource(std::string_view resourceIdentifier,
                              std::string_view variantIdentifier) override {
        DeleteCached(resourceIdentifier, variantIdentifier);
    }

    // No callbacks are given, so Download receives three default-constructed ones. Code that calls
    // them has to test them first, because calling an empty std::function throws
    // std::bad_function_call.
    void DownloadResource(std::string_view resourceIdentifier) override {
        Download(resourceIdentifier, {}, {}, {}, {});
    }
    void DownloadResource(std::string_view resourceIdentifier, std::string_view variantIdentifier) override {
        Download(resourceIdentifier, variantIdentifier, {}, {}, {});
    }
    // Progress comes first here, then success and failure, whereas the load forms take the end
    // callback before the progress one. Succeeded and failed have the same type, so swapping them
    // compiles without complaint.
    void DownloadResource(std::string_view resourceIdentifier, ProgressCallback progressChangedTo,
                          AssetDownloadCallback succeeded, AssetDownloadCallback failed) override {
        Download(resourceIdentifier, {}, std::move(progressChangedTo), std::move(succeeded),
                 std::move(failed));
    }
    // The callbacks arrive by value and are moved into Download, so what a lambda has captured is
    // not copied again on the way.
    void DownloadResource(std::string_view resourceIdentifier, std::string_view variantIdentifier,
                          ProgressCallback progressChangedTo, AssetDownloadCallback succeeded,
                          AssetDownloadCallback failed) override {
        Download(resourceIdentifier, variantIdentifier, std::move(progressChangedTo), std::move(succeeded),
                 std::move(failed));
    }

    // A URL has no entry in the configuration node to take a required version from, so the caller
    // states it with each call.
    void DownloadTemporaryResource(const std::string& url, std::uint32_t resourceVersion,
                                   ProgressCallback progressChangedTo, AssetDownloadCallback succeeded,
                                   AssetDownloadCallback failed) override;
    [[nodiscard]] bool IsTemporaryResourceUpToDate(std::string_view url,
                                                   std::uint32_t resourceVersion) override;
    void DeleteTemporaryResource(std::string_view url) override;

    // A plain string comes back here, whereas the temporary form returns an optional; only that
    // one has a separate value for "no path", which its caller must test before use.
    [[nodiscard]] std::string GetCachedResourcePath(std::string_view resourceIdentifier) override {
        return CachedPath(resourceIdentifier, {});
    }
    [[nodiscard]] std::string GetCachedResourcePath(std::string_view resourceIdentifier,
                                                    std::string_view variantIdentifier) override {
        return CachedPath(resourceIdentifier, variantIdentifier);
    }
    [[nodiscard]] std::optional<std::string> GetCachedTemporaryResourcePath(std::string_view url) override;

    std::shared_ptr<ITextureRequest> LoadTexture(std::string_view resourceIdentifier) override {
        return TextureLoad(resourceIdentifier, {}, {}, {});
    }
    // The type of the second argument selects the form: ("hero", "hd") reaches the overload with a
    // variant, ("hero", lambda) this one.
    std::shared_ptr<ITextureRequest> LoadTexture(std::string_view resourceIdentifier,
                                                 TextureCallback ended) override {
        return TextureLoad(resourceIdentifier, {}, std::move(ended), {});
    }
    // Both callbacks have the type TextureCallback, end first and progress second, so the compiler
    // will not notice them in the wrong order.
    std::shared_ptr<ITextureRequest> LoadTexture(std::string_view resourceIdentifier, TextureCallback ended,
                                                 TextureCallback progressUpdated) override {
        return TextureLoad(resourceIdentifier, {}, std::move(ended), std::move(progressUpdated));
    }
    std::shared_ptr<ITextureRequest> LoadTexture(std::string_view resourceIdentifier,
                                                 std::string_view variantIdentifier) override {
        return TextureLoad(resourceIdentifier, variantIdentifier, {}, {});
    }
    std::shared_ptr<ITextureRequest> LoadTexture(std::string_view resourceIdentifier,
                                                 std::string_view variantIdentifier,
                                                 TextureCallback ended) override {
        return TextureLoad(resourceIdentifier, variantIdentifier, std::move(ended), {});
    }
    std::shared_ptr<ITextureRequest> LoadTexture(std::string_view resourceIdentifier,
                                                 std::string_view variantIdentifier, TextureCallback ended,
                                                 TextureCallback progressUpdated) override {
        return TextureLoad(resourceIdentifier, variantIdentifier, std::move(ended),
                           std::move(progressUpdated));
    }
    // The argument count picks the four-argument form, which does the work, so a change to loading
    // by URL belongs there and not here.
    std::shared_ptr<ITextureRequest> LoadTemporaryTexture(const std::string& url,
                                                          std::uint32_t resourceVersion) override {
        return LoadTemporaryTexture(url, resourceVersion, {}, {});
    }
    std::shared_ptr<ITextureRequest> LoadTemporaryTexture(const std::string& url,
                                                          std::uint32_t resourceVersion,
                                                          TextureCallback ended,
                                                          TextureCallback progressUpdated) override;

    // This is the same UpToDate call that IsResourceUpToDate makes, so for one identifier and
    // variant both ask the same question and need not be combined.
    [[nodiscard]] bool IsBundleUpToDate(std::string_view resourceIdentifier) override {
        return UpToDate(resourceIdentifier, {});
    }
    [[nodiscard]] bool IsBundleUpToDate(std::string_view resourceIdentifier,
                                        std::string_view variantIdentifier) override {
        return UpToDate(resourceIdentifier, variantIdentifier);
    }
    // Version checks, downloads and deletions are shared with other resources, but loading is not:
    // BundleLoad returns an IBundleRequest, whose events pass the request itself to their
    // handlers.
    std::shared_ptr<IBundleRequest> LoadBundle(std::string_view resourceIdentifier) override {
        return BundleLoad(resourceIdentifier, {}, {}, {});
    }
    std::shared_ptr<IBundleRequest> LoadBundle(std::string_view resourceIdentifier,
                                               BundleCallback ended) override {
        return BundleLoad(resourceIdentifier, {}, std::move(ended), {});
    }
    std::shared_ptr<IBundleRequest> LoadBundle(std::string_view resourceIdentifier, BundleCallback ended,
                                               BundleCallback progressUpdated) override {
        return BundleLoad(resourceIdentifier, {}, std::move(ended), std::move(progressUpdated));
    }
    std::shared_ptr<IBundleRequest> LoadBundle(std::string_view resourceIdentifier,
                                               std::string_view variantIdentifier) override {
        return BundleLoad(resourceIdentifier, variantIdentifier, {}, {});
    }
    std::shared_ptr<IBundleRequest> LoadBundle(std::string_view resourceIdentifier,
                                               std::string_view variantIdentifier,
                                               BundleCallback ended) override {
        return BundleLoad(resourceIdentifier, variantIdentifier, std::move(ended), {});
    }
    std::shared_ptr<IBundleRequest> LoadBundle(std::string_view resourceIdentifier,
                                               std::string_view variantIdentifier, BundleCallback ended,
                                               BundleCallback progressUpdated) override {
        return BundleLoad(resourceIdentifier, variantIdentifier, std::move(ended),
                          std::move(progressUpdated));
    }
    std::shared_ptr<IBundleRequest> LoadTemporaryBundle(const std::string& url,
                                                        std::uint32_t resourceVersion) override {
        return LoadTemporaryBundle(url, resourceVersion, {}, {});
    }
    std::shared_ptr<IBundleRequest> LoadTemporaryBundle(const std::string& url, std::uint32_t resourceVersion,
                                                        BundleCallback ended,
                                                        BundleCallback progressUpdated) override;
    // Runs the same operation as DeleteCachedResource, so one of the two calls is enough for an
    // identifier.
    void DeleteCachedBundle(std::string_view resourceIdentifier) override {
        DeleteCached(resourceIdentifier, {});
    }
    void DeleteCachedBundle(std::string_view resourceIdentifier,
                            std::string_view variantIdentifier) override {
        DeleteCached(resourceIdentifier, variantIdentifier);
    }

    // Goes through the DownloadResource form of the same shape instead of calling Download, so
    // behaviour added to that form reaches bundle downloads too.
    void DownloadBundle(std::string_view resourceIdentifier) override {
        DownloadResource(resourceIdentifier);
    }
    void DownloadBundle(std::string_view resourceIdentifier, std::string_view variantIdentifier) override {
        DownloadResource(resourceIdentifier, variantIdentifier);
    }
    void DownloadBundle(std::string_view resourceIdentifier, ProgressCallback progressChangedTo,
                        AssetDownloadCallback succeeded, AssetDownloadCallback failed) override {
        DownloadResource(resourceIdentifier, std::move(progressChangedTo), std::move(succeeded),
                         std::move(failed));
    }
    void DownloadBundle(std::string_view resourceIdentifier, std::string_view variantIdentifier,
                        ProgressCallback progressChangedTo, AssetDownloadCallback succeeded,
                        AssetDownloadCallback failed) override {
        DownloadResource(resourceIdentifier, variantIdentifier, std::move(progressChangedTo),
                         std::move(succeeded), std::move(failed));
    }

    // Returns a reference to the member, so it shows a later change of node; copy the shared_ptr
    // to keep hold of the present one. The pointer starts out null.
    [[nodiscard]] const std::shared_ptr<AssetsConfigNode>& ConfigNode() const { return configNode_; }
    // The host whose frames step bundle loads; Core's behaviour host unless one is given.
    void SetBehaviourHost(Engine::IBehaviourHostService* host) { host_ = host; }

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    // The optional holds a string_view, which owns no characters. An operation that needs the
    // identifiers after it has returned, for example in a download callback, has to copy them into
    // strings first.
    [[nodiscard]] bool IsDownloading(std::string_view resourceIdentifier, Variant variantIdentifier);
    [[nodiscard]] std::shared_ptr<IAssetRequest> CurrentRequest(std::string_view resourceIdentifier,
                                                                Variant variantIdentifier);
    void Cancel(std::string_view resourceIdentifier, Variant variantIdentifier);
    [[nodiscard]] bool UpToDate(std::string_view resourceIdentifier, Variant variantIdentifier);
    void DeleteCached(std::string_view resourceIdentifier, Variant variantIdentifier);
    void Download(std::string_view resourceIdentifier, Variant variantIdentifier,
                  ProgressCallback progressChangedTo, AssetDownloadCallback succeeded,
                  AssetDownloadCallback failed);
    [[nodiscard]] std::string CachedPath(std::string_view resourceIdentifier, Variant variantIdentifier);
    // The private operations have names of their own, which keeps the braces in the public forms
    // unambiguous: LoadTexture(id, {}, {}) could mean a variant and an end callback or two
    // callbacks, while TextureLoad has a single signature.
    std::shared_ptr<ITextureRequest> TextureLoad(std::string_view resourceIdentifier,
                                                 Variant variantIdentifier, TextureCallback ended,
                                                 TextureCallback progressUpdated);
    std::shared_ptr<IBundleRequest> BundleLoad(std::string_view resourceIdentifier, Variant variantIdentifier,
                                               BundleCallback ended, BundleCallback progressUpdated);

    // Pairs a resource with one of its variants. The resource is a raw pointer that keeps nothing
    // alive, so a Resolved copied into a later callback is usable only while that resource still
    // exists.
    struct Resolved {
        AssetsResource* resource;
        std::shared_ptr<AssetsResourceVariant> variant; // shares the node's lifetime
    };
    [[nodiscard]] Resolved Resolve(std::string_view resourceIdentifier, Variant variantIdentifier);
    // Returns a reference, so the config it refers to must stay in place while the caller uses it;
    // copy the values that are needed for longer.
    [[nodiscard]] const AssetsServerConfig& ServerOf(const AssetsResourceVariant& variant) const;
    // Static, as is OlderLayoutPath: neither has a service instance to work on, so the
    // configuration node and the default variants are out of reach and what they need has to come
    // in with the variant.
    [[nodiscard]] static bool IsReadOnlyAssetsResourceUpToDate(const AssetsResourceVariant& variant);
    [[nodiscard]] static std::optional<std::string> OlderLayoutPath(const AssetsResourceVariant& variant);
    [[nodiscard]] AssetsLoadContext LoadContext() const;
    // Takes the AssetRequest base, so a BundleRequest can be passed as it is. Work that belongs to
    // one kind of request is reached through virtual members such as OnFinished, which
    // BundleRequest overrides.
    void LoadResource(const std::shared_ptr<AssetRequest>& request, const Resolved& resolved);
    void LoadTemporary(const std::shared_ptr<AssetRequest>& request, const std::string& url,
                       std::uint32_t version);

    std::shared_ptr<AssetsConfigNode> configNode_;
    std::vector<std::string> defaultVariants_;
    // Not owned: whoever sets a host must keep it alive, or set another, for as long as the
    // service may use it. Null means that none was given.
    Engine::IBehaviourHostService* host_ = nullptr;
    // A copy of this pointer keeps the flag readable after the service itself is gone, which a
    // reference to a plain bool member would not. Change the value through the pointer; assigning
    // a new pointer would leave earlier copies looking at the old flag.
    std::shared_ptr<bool> shuttingDown_ = std::make_shared<bool>(false);
};

} // namespace Velmora::Assets
