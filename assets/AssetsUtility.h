#pragma once

#include "assets/AssetMetadata.h"
#include "assets/AssetsConfigNode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Velmora::Assets {

// Where things live in the cache, relative to the persistent data folder. Every path made from a
// resource, a variant or a URL is checked to stay below the cache's folders (an argument error
// otherwise), and names made from URLs keep only characters that are safe in a file name.
class AssetsUtility {
public:
    static constexpr std::string_view ResourcesRelativePath = "ResourceBundles";
    static constexpr std::string_view TemporaryFilesRelativePath = "Temp";
    // The longest part of a temporary file name taken from its URL.
    static constexpr std::size_t MaxUrlFileNameLength = 64;

    // The base without trailing "/", one "/", the relative part without leading "/".
    [[nodiscard]] static std::string CombineUri(std::string_view baseUri, std::string_view relativeUri);
    // "ResourceBundles/" and the path without leading separators (the older layout).
    [[nodiscard]] static std::string GetFilePathInCache(std::string_view relativePath);
    // "ResourceBundles/<resource>" or "ResourceBundles/<resource>/<variant>".
    [[nodiscard]] static std::string GetVariantCachePath(const AssetsResource& resource,
                                                         const AssetsResourceVariant& variant);
    // "Temp/<name>_<hash>": the URL's last segment without extension, reduced to [A-Za-z0-9._-],
    // and a stable 64-bit hash of the whole URL.
    [[nodiscard]] static std::string GetTemporaryBasePathForUrl(std::string_view url);
    // The base path plus the extension its side file records, with that metadata; the base path
    // and none when there is no trusted side file (an untrusted one is deleted with its file).
    [[nodiscard]] static std::string GetTemporaryCachePathForUrl(std::string_view url,
                                                                 std::optional<AssetMetadata>& metadata);

    // FNV-1a over the bytes of the text; the same value on every run and machine.
    [[nodiscard]] static std::uint64_t StableHash(std::string_view text);
    // Throws an argument error unless `relativePath` names something strictly below `root`.
    static void EnsureUnder(std::string_view root, std::string_view relativePath);
};

} // namespace Velmora::Assets
