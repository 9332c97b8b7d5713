#pragma once

#include "core/config/ConfigNode.h"
#include "core/config/SelectorAttribute.h"
#include "core/reflection/TypeInfo.h"
#include "core/time/DateTime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::Assets {

class AssetRequest;

// An assets server: the base address that variants' server paths are joined to.
struct AssetsServerConfig {
    std::string url;
};

// One downloadable form of a resource (a quality or platform, or the only one).
struct AssetsResourceVariant {
    std::string identifier;
    // The loaded bundle to reuse when it is already in memory.
    std::string resourceName;
    std::uint32_t requiredVersion = 1;
    std::string serverRelativePath;
    // Used instead of the node's server when its url is not empty.
    AssetsServerConfig customServerConfig;
    // A copy packed with the application, in the read-only assets folder.
    std::string readOnlyAssetsPath;
    std::uint32_t versionInReadOnlyAssets = 1;

    // The request downloading this variant now; not stored.
    std::shared_ptr<AssetRequest> DownloadRequest;
};

class AssetsResource {
public:
    std::string identifier;
    AssetsResourceVariant defaultVariant;
    std::vector<AssetsResourceVariant> variants;

    [[nodiscard]] const std::string& Identifier() const { return identifier; }
    [[nodiscard]] bool HasVariants() const { return !variants.empty(); }
    // The variants, or the default variant alone when there are none.
    [[nodiscard]] std::vector<AssetsResourceVariant*> GetVariants();
    // Without variants the default one; otherwise the first configured variant that is one of
    // `defaultVariants`. An argument error when none is.
    [[nodiscard]] AssetsResourceVariant& GetVariant(const std::vector<std::string>& defaultVariants);
    [[nodiscard]] AssetsResourceVariant& GetVariant(std::string_view variantIdentifier);
};

// The node "CoreAssets": the assets server, the configured resources and the cache's limits.
class AssetsConfigNode : public Config::ConfigNode {
public:
    static constexpr const char* ConfigKey = "CoreAssets";
    static constexpr const char* DefaultNodeFileName = "Assets Config Node";

    std::int32_t timeout = 60000;
    // Days a temporary file may go unused before the start-up removes it.
    std::int32_t temporaryResourcesRetention = 7;
    AssetsServerConfig serverConfig;
    std::vector<AssetsResource> resources;

    [[nodiscard]] std::string Key() const override { return ConfigKey; }
    // The first resource of that exact identifier; an argument error when there is none.
    [[nodiscard]] AssetsResource& FindResource(std::string_view resourceName);
    [[nodiscard]] TimeSpan TemporaryResourcesRetentionTimeSpan();

private:
    std::optional<TimeSpan> temporaryResourcesRetentionTimeSpan_;
};

// Former name.
class AssetsConfig : public AssetsConfigNode {};

// Drop-downs of the authoring tools: resource identifiers under "CoreAssets/resources", and
// variants (no choices at run time).
struct AssetsResourceSelectorAttribute final : ConfigValueSelectorAttribute {
    static constexpr const char* ConfigPath = "CoreAssets/resources";
    static constexpr const char* FieldName = "identifier";
    AssetsResourceSelectorAttribute() : ConfigValueSelectorAttribute(ConfigPath, FieldName) {}
};
struct AssetsResourceVariantSelectorAttribute final : SelectorAttribute {
    [[nodiscard]] std::vector<std::string> Elements() const override { return {}; }
};

} // namespace Velmora::Assets
