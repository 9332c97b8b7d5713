#pragma once

#include "assets/AssetMetadata.h"
#include "core/files/TargetDirectory.h"
#include "runtime/time/Clock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Assets {

class AssetsConfigNode;

// The cached files and their side files. A file stored at p has its side file at p + ".meta"; a
// download that got an extension from its content type lives at p + extension with the side file
// still at p + ".meta". One rule finds both: the side file at p names the extension. A side file
// is trusted only when it parses and records an extension of the content-type table; anything
// else is stale. Paths are relative to the persistent data folder unless a target is given.
// Main thread only.
class Cache {
public:
    static constexpr std::string_view MetaExtension = ".meta";
    static constexpr Utility::TargetDirectory CacheTargetDirectory =
        Utility::TargetDirectory::PersistentDataPath;

    struct CachedFile {
        std::string basePath; // where the side file is, without ".meta"
        std::string filePath; // basePath + the recorded extension
        AssetMetadata metadata;
    };

    // Writes the side file of an existing file at relativePath; an invalid-operation error when
    // the file is missing. Whether the side file reached the disk.
    static bool CreateFileMeta(std::string_view relativePath, std::uint32_t version,
                               std::string_view mimeType, std::string_view fileExtension);
    // Writes `basePath` + ".meta".
    static bool WriteFileMeta(std::string_view basePath, const AssetMetadata& metadata);
    // Parses a side file (its own path); none when it is missing, unreadable or untrusted.
    [[nodiscard]] static std::optional<AssetMetadata>
    LoadFileMeta(std::string_view metaPath, Utility::TargetDirectory target = CacheTargetDirectory);
    [[nodiscard]] static std::optional<AssetMetadata> ParseFileMeta(std::string_view text);
    [[nodiscard]] static bool IsTrustedExtension(std::string_view fileExtension);

    // The file cached under `basePath` when both it and a trusted side file are there.
    [[nodiscard]] static std::optional<CachedFile> FindCachedFile(std::string_view basePath);
    [[nodiscard]] static bool ContainsFile(std::string_view relativePath);
    [[nodiscard]] static bool IsCachedVersionUpToDate(std::string_view relativePath,
                                                      std::uint32_t requiredVersion);
    // The cached file of a URL: none (and not up to date) without one; the path, up to date only
    // when its version is at least `version`. Serving it counts as an access (for the retention).
    [[nodiscard]] static std::optional<std::string>
    GetCachedFilePathForUrl(std::string_view url, std::uint32_t version, bool& isUpToDate);

    // Moves the file cached under oldPath and its side file to newPath; nothing without both.
    static void MoveFile(std::string_view oldPath, std::string_view newPath,
                         Utility::TargetDirectory target = CacheTargetDirectory);
    // Deletes the side file and the file (also the file with its recorded extension), then, when
    // asked, the folders left empty. Failures are logged and skipped.
    static void DeleteFile(std::string_view relativePath, bool deleteEmptyParentDirectories);
    static void RemoveEmptyParentDirectories(std::string_view relativePath,
                                             Utility::TargetDirectory target = CacheTargetDirectory);

    // The cached files below a folder (each side file's base plus its extension). An unreadable or
    // untrusted side file is logged and deleted with its entry.
    [[nodiscard]] static std::vector<std::string> GetFilesInDirectory(std::string_view relativeFolder);
    [[nodiscard]] static std::vector<CachedFile> GetCachedFilesInDirectory(std::string_view relativeFolder);
    [[nodiscard]] static std::optional<Runtime::Ticks>
    GetLastAccessTimeToFile(std::string_view relativePath,
                            Utility::TargetDirectory target = CacheTargetDirectory);

    // The start-up clean-up: cached resources no configured variant names go, with their empty
    // folders; temporary files unused for longer than the retention go.
    static void ClearCache(AssetsConfigNode& configNode, const Runtime::Clock& clock);
};

} // namespace Velmora::Assets
