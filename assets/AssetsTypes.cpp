/*
 * Tells the type registry the name, bases and fields of the assets types. Each Record call ties a
 * dotted name to a C++ type, and each Field call ties a name to a member pointer, so renaming a
 * member leaves its registered name as it was. Small records come before the ones built from them,
 * ending with the service.
 */
#include "assets/AssetsTypes.h"

#include "assets/AssetMetadata.h"
#include "assets/AssetsConfigNode.h"
#include "assets/AssetsService.h"
#include "core/reflection/TypeRegistry.h"

namespace Velmora::Assets {

void RegisterAssetsTypes(TypeRegistry& types) {
    constexpr const char* Module = "Core";
    types.Record<AssetsServerConfig>("Velmora.Assets.AssetsServerConfig", Module)
        .Field("url", &AssetsServerConfig::url);
    types.Record<AssetsResourceVariant>("Velmora.Assets.AssetsResourceVariant", Module)
        .Field("identifier", &AssetsResourceVariant::identifier)
        .Field("resourceName", &AssetsResourceVariant::resourceName)
        .Field("requiredVersion", &AssetsResourceVariant::requiredVersion)
        .Field("serverRelativePath", &AssetsResourceVariant::serverRelativePath)
        .Field("customServerConfig", &AssetsResourceVariant::customServerConfig)
        .Field("readOnlyAssetsPath", &AssetsResourceVariant::readOnlyAssetsPath)
        .Field("versionInReadOnlyAssets", &AssetsResourceVariant::versionInReadOnlyAssets);
    types.Record<AssetsResource>("Velmora.Assets.AssetsResource", Module)
        .Field("identifier", &AssetsResource::identifier)
        .Field("defaultVariant", &AssetsResource::defaultVariant)
        .Field("variants", &AssetsResource::variants);
    types.Record<AssetsConfigNode>("Velmora.Assets.AssetsConfigNode", Module)
        .Base<Config::ConfigNode>()
        .Field("timeout", &AssetsConfigNode::timeout)
        .Field("temporaryResourcesRetention", &AssetsConfigNode::temporaryResourcesRetention)
        .Field("serverConfig", &AssetsConfigNode::serverConfig)
        .Field("resources", &AssetsConfigNode::resources);
    // Comes after the node it is based on and lists no field of its own, so a field added to
    // AssetsConfigNode is registered once, above.
    types.Record<AssetsConfig>("Velmora.Assets.AssetsConfig", Module).Base<AssetsConfigNode>();
    // Cache writes this record as the JSON side file of a cached file, so entries already on disk
    // depend on its shape.
    types.Record<AssetMetadata>("Velmora.Assets.AssetMetadata", Module)
        .Field("fileVersion", &AssetMetadata::fileVersion)
        .Field("mimeType", &AssetMetadata::mimeType)
        .Field("fileExtension", &AssetMetadata::fileExtension);
    types.Record<AssetsService>("Velmora.Assets.AssetsService", Module)
        .Base<CoreService>()
        .Implements<IAssetsService>();
}

} // namespace Velmora::Assets
