/*
 * Keeps downloaded files on disk in pairs: the file at a base path plus its extension, and a JSON
 * side file at the same base path. The side file records version and extension, so lookups read it
 * first and only then know where the file is; an entry with an unreadable side file counts as
 * absent. Moves and deletions follow the same pairing. ClearCache lists the pairs in both cache
 * folders and removes those the configuration no longer names and temporary ones unused for too
 * long.
 */
#include "assets/Cache.h"

#include "assets/AssetsConfigNode.h"
#include "assets/AssetsContentTypes.h"
#include "assets/AssetsUtility.h"
#include "core/diagnostics/CoreException.h"
#include "core/files/FileUtility.h"
#include "core/json/InvalidJsonFormatException.h"
#include "core/json/Json.h"
#include "core/logging/Log.h"
#include "core/text/Format.h"
#include "runtime/platform/FileTimes.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace Velmora::Assets {
namespace {

namespace fs = std::filesystem;
using Utility::FileUtility;
using Utility::TargetDirectory;

[[nodiscard]] std::string MetaPathOf(std::string_view basePath) {
    return std::string(basePath) + std::string(Cache::MetaExtension);
}

[[nodiscard]] fs::path FullPath(std::string_view relativePath,
                                TargetDirectory target = Cache::CacheTargetDirectory) {
    return fs::path(FileUtility::GetGlobalPathToFile(relativePath, target));
}

// Deletes one file if it is there; an I/O failure is logged and skipped.
void DeleteIfPresent(std::string_view relativePath) {
    std::error_code error;
    const fs::path path = FullPath(relativePath);
    // symlink_status looks at the link itself, and remove deletes the link and not its target. A
    // folder fails both tests and stays, which matters because "ResourceBundles/hero" may be the
    // folder that holds the variants of "hero".
    if (!fs::is_regular_file(fs::symlink_status(path, error)) &&
        !fs::is_symlink(fs::symlink_status(path, error)))
        return;
    if (!fs::remove(path, error) && error)
        Log::WarningFormat("Error while deleting file '{0}', because of I/O Exception.", relativePath);
}

// The side file of a file stored with an extension: "p.png" -> "p.meta".
[[nodiscard]] std::string MetaPathBesideWithoutExtension(std::string_view relativePath) {
    const auto slash = relativePath.rfind('/');
    const auto dot = relativePath.rfind('.');
    // A dot in a folder name is no extension: in "a.b/c" the last dot comes before the last slash,
    // so the result is "a.b/c.meta".
    const bool hasExtension =
        dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    return MetaPathOf(hasExtension ? relativePath.substr(0, dot) : relativePath);
}

} // namespace

bool Cache::CreateFileMeta(std::string_view relativePath, std::uint32_t version, std::string_view mimeType,
                           std::string_view fileExtension) {
    // Refuses to describe a file that is not there, which WriteFileMeta does not check.
    if (!FileUtility::FileExists(relativePath, CacheTargetDirectory))
        throw InvalidOperationException("Meta file cannot be created for non existing file: \"" +
                                        std::string(relativePath) + "\".");
    return WriteFileMeta(relativePath,
                         AssetMetadata{version, std::string(mimeType), std::string(fileExtension)});
}

bool Cache::WriteFileMeta(std::string_view basePath, const AssetMetadata& metadata) {
    return FileUtility::WriteTextFile(
        MetaPathOf(basePath), Serialization::Json::Json::SerializeToString(metadata), CacheTargetDirectory);
}

bool Cache::IsTrustedExtension(std::string_view fileExtension) {
    return AssetsContentTypes::IsKnownExtension(fileExtension);
}

std::optional<AssetMetadata> Cache::ParseFileMeta(std::string_view text) {
    const auto start = text.find_first_not_of(" \t\r\n");
    // Blank text, or text that does not start with an object, is turned away before the parser
    // runs.
    if (start == std::string_view::npos || text[start] != '{')
        return std::nullopt;
    try {
        const auto tree = Serialization::Json::Json::GetPropertyTreeFromJson(text);
        auto metadata = Serialization::Json::Json::DeserializeFromPropertyTree<AssetMetadata>(tree);
        // The extension is joined to the base path to name a file that will be read or deleted, so
        // one that is not known rejects the whole record.
        if (!metadata || !IsTrustedExtension(metadata->fileExtension))
            return std::nullopt;
        return *metadata;
    } catch (const CoreException&) {
        return std::nullopt;
    }
}

std::optional<AssetMetadata> Cache::LoadFileMeta(std::string_view metaPath, TargetDirectory target) {
    const auto text = FileUtility::ReadTextFile(metaPath, target);
    if (!text)
        return std::nullopt;
    return ParseFileMeta(*text);
}

std::optional<Cache::CachedFile> Cache::FindCachedFile(std::string_view basePath) {
    auto metadata = LoadFileMeta(MetaPathOf(basePath));
    if (!metadata)
        return std::nullopt;
    std::string filePath = std::string(basePath) + metadata->fileExtension;
    if (!FileUtility::FileExists(filePath, CacheTargetDirectory))
        return std::nullopt;
    return CachedFile{std::string(basePath), std::move(filePath), std::move(*metadata)};
}

bool Cache::ContainsFile(std::string_view relativePath) {
    return FindCachedFile(relativePath).has_value();
}

bool Cache::IsCachedVersionUpToDate(std::string_view relativePath, std::uint32_t requiredVersion) {
    // Having no side file is the plain "not downloaded" case and stays silent. A side file that is
    // unreadable or has lost its file gets the warning below.
    if (!FileUtility::FileExists(MetaPathOf(relativePath), CacheTargetDirectory))
        return false;
    const auto cached = FindCachedFile(relativePath);
    if (!cached) {
        Log::WarningFormat("Checking version of file {0}, but it does not exist!", relativePath);
        return false;
    }
    if (cached->metadata.fileVersion > requiredVersion)
        Log::WarningFormat(
            "Cached resource '{0}' version is higher than required. It can cause unexpected error in "
            "future updates.",
            relativePath);
    // A newer file passes as well: with version 4 stored and 3 required the result is true, after
    // the warning; with 2 stored it is false.
    return cached->metadata.fileVersion >= requiredVersion;
}

std::optional<std::string> Cache::GetCachedFilePathForUrl(std::string_view url, std::uint32_t version,
                                                          bool& isUpToDate) {
    isUpToDate = false;
    std::optional<AssetMetadata> metadata;
    std::string path = AssetsUtility::GetTemporaryCachePathForUrl(url, metadata);
    if (!metadata || !FileUtility::FileExists(path, CacheTargetDirectory))
        return std::nullopt;
    // An outdated file still has its path returned while isUpToDate stays false, so the caller
    // must look at both results.
    if (metadata->fileVersion < version)
        return path;
    if (metadata->fileVersion != version)
        Log::WarningFormat(
            "Cached resource for URL '{0}' version is higher than required. It can cause unexpected "
            "error in future updates.",
            url);
    // Mounts without access times (noatime) would otherwise age a file in daily use.
    (void)Runtime::SetLastAccessTimeUtc(FullPath(path), Runtime::CurrentClock().UtcNow());
    isUpToDate = true;
    return path;
}

void Cache::MoveFile(std::string_view oldPath, std::string_view newPath, TargetDirectory target) {
    const auto metadata = LoadFileMeta(MetaPathOf(oldPath), target);
    if (!metadata)
        return;
    const std::string oldFile = std::string(oldPath) + metadata->fileExtension;
    if (!FileUtility::FileExists(oldFile, target))
        return;
    // The file goes first and the side file follows only if that worked, so a failed first move
    // does not part the side file from the file it describes. The extension is carried over
    // because the side file still records it.
    if (FileUtility::MoveFile(oldFile, std::string(newPath) + metadata->fileExtension, target))
        (void)FileUtility::MoveFile(MetaPathOf(oldPath), MetaPathOf(newPath), target);
}

void Cache::DeleteFile(std::string_view relativePath, bool deleteEmptyParentDirectories) {
    const std::string metaPath = MetaPathOf(relativePath);
    if (FileUtility::FileExists(metaPath, CacheTargetDirectory)) {
        // One path rule: the file may live at the path plus the extension its side file records.
        if (const auto metadata = LoadFileMeta(metaPath); metadata && !metadata->fileExtension.empty())
            DeleteIfPresent(std::string(relativePath) + metadata->fileExtension);
        // Removed only after its extension has been read; in the other order the name of the
        // stored file would be lost.
        DeleteIfPresent(metaPath);
    } else {
        // Serves callers that pass the full file path, as ClearCache does: for "Temp/p.png" there
        // is no "Temp/p.png.meta", so "Temp/p.meta" is removed here and the file itself by the
        // next call.
        DeleteIfPresent(MetaPathBesideWithoutExtension(relativePath));
    }
    DeleteIfPresent(relativePath);
    if (deleteEmptyParentDirectories) {
        const auto slash = relativePath.rfind('/');
        if (slash != std::string_view::npos)
            RemoveEmptyParentDirectories(relativePath.substr(0, slash));
    }
}

void Cache::RemoveEmptyParentDirectories(std::string_view relativePath, TargetDirectory target) {
    // Walks upwards from "a/b/c" to "a/b" to "a" and stops at the first folder that still holds
    // something or cannot be removed. The target directory above "a" is out of reach, as the loop
    // ends on an empty path.
    std::string_view path = relativePath;
    while (!path.empty()) {
        std::error_code error;
        const fs::path full = FullPath(path, target);
        if (fs::is_directory(full, error)) {
            if (!fs::is_empty(full, error) || error)
                return;
            if (!fs::remove(full, error) || error)
                return;
        } else if (error) {
            return;
        }
        const auto slash = path.rfind('/');
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
    }
}

std::vector<Cache::CachedFile> Cache::GetCachedFilesInDirectory(std::string_view relativeFolder) {
    std::vector<CachedFile> files;
    const fs::path root = FullPath({}, CacheTargetDirectory);
    const fs::path folder = FullPath(relativeFolder);
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return files;
    // Paths are gathered first and handled after the walk, because deleting entries under a
    // running directory iterator leaves it unspecified whether it still reports them.
    std::vector<std::string> metaPaths;
    // Symbolic links are not followed: the cache never makes them, and one could lead outside.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error) && it->path().extension() == MetaExtension)
            metaPaths.push_back(it->path().lexically_relative(root).generic_string());
    }
    if (error)
        Log::WarningFormat("Could not list the assets cache folder '{0}': {1}", relativeFolder,
                           error.message());
    // Directory order is the file system's; the clean-up is logged, so keep it stable.
    std::sort(metaPaths.begin(), metaPaths.end());
    for (const std::string& metaPath : metaPaths) {
        std::error_code sizeError;
        // An empty side file is passed over, neither listed nor removed as unreadable. If the size
        // cannot be read, LoadFileMeta decides.
        if (fs::file_size(FullPath(metaPath), sizeError) == 0 && !sizeError)
            continue;
        const std::string basePath = metaPath.substr(0, metaPath.size() - MetaExtension.size());
        auto metadata = LoadFileMeta(metaPath);
        if (!metadata) {
            Log::WarningFormat("Removed an unreadable assets cache entry: {0}", metaPath);
            DeleteIfPresent(basePath);
            DeleteIfPresent(metaPath);
            continue;
        }
        // Braced initialisers are evaluated from left to right, so the extension is read before
        // the metadata is moved away. The file's existence is not tested, so a side file without
        // its file is listed too and can be cleaned up.
        files.push_back(CachedFile{basePath, basePath + metadata->fileExtension, std::move(*metadata)});
    }
    return files;
}

std::vector<std::string> Cache::GetFilesInDirectory(std::string_view relativeFolder) {
    std::vector<std::string> paths;
    for (auto& file : GetCachedFilesInDirectory(relativeFolder))
        paths.push_back(std::move(file.filePath));
    return paths;
}

std::optional<Runtime::Ticks> Cache::GetLastAccessTimeToFile(std::string_view relativePath,
                                                             TargetDirectory target) {
    return Runtime::LastAccessTimeUtc(FullPath(relativePath, target));
}

void Cache::ClearCache(AssetsConfigNode& configNode, const Runtime::Clock& clock) {
    // Holds the base paths to keep, in the same form as CachedFile::basePath, so that they can be
    // compared as text. With no resources configured the set is empty, and the loop below removes
    // each file listed under ResourceBundles.
    std::set<std::string, std::less<>> configured;
    for (auto& resource : configNode.resources)
        for (const AssetsResourceVariant* variant : resource.GetVariants()) {
            try {
                configured.insert(AssetsUtility::GetVariantCachePath(resource, *variant));
            } catch (const ArgumentException&) {
                // A variant whose path leaves the cache has nothing in it to keep.
            }
        }
    for (const CachedFile& file : GetCachedFilesInDirectory(AssetsUtility::ResourcesRelativePath)) {
        if (configured.count(file.basePath) != 0)
            continue;
        Log::InfoFormat("Removed undefined assets resource from the cache: {0}", file.filePath);
        DeleteFile(file.filePath, true);
    }
    const Runtime::Ticks now = clock.UtcNow();
    const std::int64_t retention = configNode.TemporaryResourcesRetentionTimeSpan().ticks;
    for (const CachedFile& file : GetCachedFilesInDirectory(AssetsUtility::TemporaryFilesRelativePath)) {
        // With a retention of 100 ticks, an age of 100 stays and 101 goes, as does a file whose
        // access time cannot be read. GetCachedFilePathForUrl renews the time when it finds a
        // current file, which keeps files in use from ageing out.
        const auto accessed = GetLastAccessTimeToFile(file.filePath);
        if (accessed && now - *accessed <= retention)
            continue;
        Log::InfoFormat("Removed unused assets temporary file from the cache: {0}", file.filePath);
        // Names made from URLs contain no separator, so temporary files lie directly in their
        // folder and leave no emptied subfolders behind, unlike the variants above.
        DeleteFile(file.filePath, false);
    }
}

} // namespace Velmora::Assets
