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
class IBehaviourHostService;
}

namespace Velmora::Assets {

// Configured resources (with variants and versions) and temporary resources addressed by URL,
// downloaded into the cache and loaded as textures or bundles. Start-up cleans the cache; shut-down
// cancels running downloads. Identifiers that are not configured are argument errors. Main thread
// only: downloads run on the network thread and report back on the main thread.
//
// The operations live here rather than on IAssetsService: the facade sits in core, below the
// request and texture types, so callers reach them through Core::GetService<AssetsService>().
class AssetsService final : public CoreService, public IAssetsService {
public:
    using TextureCallback = std::function<void(ITextureRequest&)>;
    using BundleCallback = std::function<void(IBundleRequest&)>;

    void AddDefaultVariant(std::string variantIdentifier) {
        defaultVariants_.push_back(std::move(variantIdentifier));
    }
    [[nodiscard]] std::vector<std::string>& GetDefaultVariants() { return defaultVariants_; }

    [[nodiscard]] bool IsDownloadingResource(std::string_view resourceIdentifier,
                                             std::optional<std::string_view> variantIdentifier = {});
    [[nodiscard]] std::shared_ptr<AssetRequest>
    GetCurrentDownloadRequest(std::string_view resourceIdentifier,
                              std::optional<std::string_view> variantIdentifier = {});
    void CancelDownload(std::string_view resourceIdentifier,
                        std::optional<std::string_view> variantIdentifier = {});
    [[nodiscard]] bool IsResourceUpToDate(std::string_view resourceIdentifier,
                                          std::optional<std::string_view> variantIdentifier = {});
    void DeleteCachedResource(std::string_view resourceIdentifier,
                              std::optional<std::string_view> variantIdentifier = {});
    void DownloadResource(std::string_view resourceIdentifier,
                          std::optional<std::string_view> variantIdentifier = {},
                          ProgressCallback progressChangedTo = {}, AssetDownloadCallback succeeded = {},
                          AssetDownloadCallback failed = {});

    // The cross-promotion screens' operation: a cached copy of at least `resourceVersion` is
    // served inside the call, otherwise the URL is downloaded. `failed` gets no request for an
    // empty URL.
    void DownloadTemporaryResource(const std::string& url, std::uint32_t resourceVersion,
                                   ProgressCallback progressChangedTo, AssetDownloadCallback succeeded,
                                   AssetDownloadCallback failed);
    [[nodiscard]] bool IsTemporaryResourceUpToDate(std::string_view url, std::uint32_t resourceVersion);
    void DeleteTemporaryResource(std::string_view url);

    [[nodiscard]] std::string GetCachedResourcePath(std::string_view resourceIdentifier,
                                                    std::optional<std::string_view> variantIdentifier = {});
    [[nodiscard]] std::optional<std::string> GetCachedTemporaryResourcePath(std::string_view url);

    std::shared_ptr<ITextureRequest> LoadTexture(std::string_view resourceIdentifier,
                                                 std::optional<std::string_view> variantIdentifier = {},
                                                 TextureCallback ended = {},
                                                 TextureCallback progressUpdated = {});
    std::shared_ptr<ITextureRequest> LoadTemporaryTexture(const std::string& url,
                                                          std::uint32_t resourceVersion,
                                                          TextureCallback ended = {},
                                                          TextureCallback progressUpdated = {});
    [[nodiscard]] bool IsBundleUpToDate(std::string_view resourceIdentifier,
                                        std::optional<std::string_view> variantIdentifier = {}) {
        return IsResourceUpToDate(resourceIdentifier, variantIdentifier);
    }
    std::shared_ptr<IBundleRequest> LoadBundle(std::string_view resourceIdentifier,
                                               std::optional<std::string_view> variantIdentifier = {},
                                               BundleCallback ended = {},
                                               BundleCallback progressUpdated = {});
    std::shared_ptr<IBundleRequest> LoadTemporaryBundle(const std::string& url, std::uint32_t resourceVersion,
                                                        BundleCallback ended = {},
                                                        BundleCallback progressUpdated = {});
    void DeleteCachedBundle(std::string_view resourceIdentifier,
                            std::optional<std::string_view> variantIdentifier = {}) {
        DeleteCachedResource(resourceIdentifier, variantIdentifier);
    }
    void DownloadBundle(std::string_view resourceIdentifier,
                        std::optional<std::string_view> variantIdentifier = {},
                        ProgressCallback progressChangedTo = {}, AssetDownloadCallback succeeded = {},
                        AssetDownloadCallback failed = {}) {
        DownloadResource(resourceIdentifier, variantIdentifier, std::move(progressChangedTo),
                         std::move(succeeded), std::move(failed));
    }

    [[nodiscard]] const std::shared_ptr<AssetsConfigNode>& ConfigNode() const { return configNode_; }
    // The host whose frames step bundle loads; Core's behaviour host unless one is given.
    void SetBehaviourHost(Engine::IBehaviourHostService* host) { host_ = host; }

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    struct Resolved {
        AssetsResource* resource;
        std::shared_ptr<AssetsResourceVariant> variant; // shares the node's lifetime
    };
    [[nodiscard]] Resolved Resolve(std::string_view resourceIdentifier,
                                   std::optional<std::string_view> variantIdentifier);
    [[nodiscard]] const AssetsServerConfig& ServerOf(const AssetsResourceVariant& variant) const;
    [[nodiscard]] static bool IsReadOnlyAssetsResourceUpToDate(const AssetsResourceVariant& variant);
    [[nodiscard]] static std::optional<std::string> OlderLayoutPath(const AssetsResourceVariant& variant);
    [[nodiscard]] AssetsLoadContext LoadContext() const;
    void LoadResource(const std::shared_ptr<AssetRequest>& request, const Resolved& resolved);
    void LoadTemporary(const std::shared_ptr<AssetRequest>& request, const std::string& url,
                       std::uint32_t version);

    std::shared_ptr<AssetsConfigNode> configNode_;
    std::vector<std::string> defaultVariants_;
    Engine::IBehaviourHostService* host_ = nullptr;
    std::shared_ptr<bool> shuttingDown_ = std::make_shared<bool>(false);
};

} // namespace Velmora::Assets
