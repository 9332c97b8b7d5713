#pragma once

#include "assets/AssetsConfigNode.h"
#include "assets/BundleRequest.h"
#include "assets/TextureRequest.h"
#include "core/files/TargetDirectory.h"
#include "runtime/routines/Routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Velmora::Engine {
class IBehaviourHostService;
}

namespace Velmora::Assets {

// What a load needs from the running service: the host whose frames step bundle loads, and
// whether the framework is shutting down.
struct AssetsLoadContext {
    Engine::IBehaviourHostService* host = nullptr;
    std::function<bool()> isShuttingDown;
};

// Drives asset requests: downloads into the cache, then loads textures at once and bundles
// across frames. Main thread only.
class AssetsResourcesLoader {
public:
    static void LoadResourceFromFile(const std::shared_ptr<AssetRequest>& request,
                                     const std::string& relativePath,
                                     Utility::TargetDirectory targetDirectory,
                                     const AssetsLoadContext& context);
    // Downloads a URL to a save path, then loads it.
    static void DownloadResourceFromRemoteAndLoad(const std::shared_ptr<AssetRequest>& request,
                                                  const std::string& relativeSavePath, const std::string& url,
                                                  std::uint32_t version, std::int32_t timeout,
                                                  const AssetsLoadContext& context);
    // Downloads a configured variant (the variant's current request while it runs), then loads it.
    static void DownloadResourceFromRemoteAndLoad(const std::shared_ptr<AssetRequest>& request,
                                                  const AssetsServerConfig& server,
                                                  const AssetsResource& resource,
                                                  const std::shared_ptr<AssetsResourceVariant>& variant,
                                                  std::int32_t timeout, const AssetsLoadContext& context);
    static void LoadTexture(TextureRequest& request, const std::string& relativePath,
                            Utility::TargetDirectory targetDirectory);

private:
    static void Download(const std::shared_ptr<AssetRequest>& request, const std::string& relativeSavePath,
                         const std::string& url, std::uint32_t version, std::int32_t timeout,
                         const AssetsLoadContext& context, std::function<void()> ended);
    static Runtime::Routine LoadBundleFromFile(std::shared_ptr<BundleRequest> request, std::string fullPath,
                                               std::function<bool()> isShuttingDown);
};

} // namespace Velmora::Assets
