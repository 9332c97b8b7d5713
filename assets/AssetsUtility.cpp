/*
 * Builds the paths under which cached files are stored and refuses resource paths that would lead
 * out of their folder. Those are joined first and then checked by EnsureUnder, whereas names taken
 * from URLs are filtered character by character. The hash of a URL is the same on every run, so
 * the temporary lookup needs no index: it rebuilds the base path and reads the side file through
 * Cache to learn the extension.
 */
#include "assets/AssetsUtility.h"

#include "assets/Cache.h"
#include "core/diagnostics/CoreException.h"
#include "core/files/FileUtility.h"
#include "core/text/Format.h"

#include <charconv>

namespace Velmora::Assets {
namespace {

// Both kinds count on every platform, so "a\..\b" is split into parts and refused just like
// "a/../b".
[[nodiscard]] bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

[[nodiscard]] std::string_view TrimLeadingSeparators(std::string_view path) {
    while (!path.empty() && IsSeparator(path.front()))
        path.remove_prefix(1);
    return path;
}

[[nodiscard]] bool IsSafeFileNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

// The last path segment of a URL without query or fragment, and without its extension.
[[nodiscard]] std::string_view UrlFileNameWithoutExtension(std::string_view url) {
    // Query and fragment go first, because they may themselves hold "/", "." or "://". From
    // "a/b/hero.v2.png?x=1" the name is "hero.v2.png" and the result "hero.v2": only the last
    // extension is cut.
    url = url.substr(0, url.find_first_of("?#"));
    const auto scheme = url.find("://");
    if (scheme != std::string_view::npos) {
        url.remove_prefix(scheme + 3);
        const auto pathStart = url.find('/');
        url = pathStart == std::string_view::npos ? std::string_view{} : url.substr(pathStart);
    }
    // Without a "/" rfind gives npos, and npos + 1 wraps to 0, so the whole text is the name.
    std::string_view name = url.substr(url.rfind('/') + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos)
        name = name.substr(0, dot);
    return name;
}

} // namespace

std::string AssetsUtility::CombineUri(std::string_view baseUri, std::string_view relativeUri) {
    if (baseUri.empty())
        throw ArgumentException("Server url cannot be empty.");
    while (!baseUri.empty() && baseUri.back() == '/')
        baseUri.remove_suffix(1);
    while (!relativeUri.empty() && relativeUri.front() == '/')
        relativeUri.remove_prefix(1);
    return std::string(baseUri) + "/" + std::string(relativeUri);
}

void AssetsUtility::EnsureUnder(std::string_view root, std::string_view relativePath) {
    // The length test comes first so that the index root.size() is in range. It also demands a
    // character after the separator: for the root "Temp", both "Temp" and "Temp/" fail.
    bool below = relativePath.size() > root.size() + 1 && relativePath.substr(0, root.size()) == root &&
                 IsSeparator(relativePath[root.size()]);
    // Every part must be a plain name: no "..", no ".", no empty part (which "//" would make).
    for (std::size_t start = root.size() + 1; below && start <= relativePath.size();) {
        // The loop's <= gives a trailing separator one more round: in "Temp/a/", 7 characters
        // long, the second round starts at 7, finds an empty part and rejects the path.
        std::size_t end = start;
        while (end < relativePath.size() && !IsSeparator(relativePath[end]))
            ++end;
        const std::string_view part = relativePath.substr(start, end - start);
        below = !part.empty() && part != "." && part != ".." && part.find('\0') == std::string_view::npos;
        start = end + 1;
    }
    if (!below)
        throw ArgumentException(
            Format("The path \"{0}\" leaves the assets cache folder \"{1}\".", relativePath, root));
}

std::string AssetsUtility::GetFilePathInCache(std::string_view relativePath) {
    std::string path =
        Utility::FileUtility::CombinePath({ResourcesRelativePath, TrimLeadingSeparators(relativePath)});
    EnsureUnder(ResourcesRelativePath, path);
    return path;
}

std::string AssetsUtility::GetVariantCachePath(const AssetsResource& resource,
                                               const AssetsResourceVariant& variant) {
    std::string path = std::string(ResourcesRelativePath) + "/" + resource.identifier;
    if (!variant.identifier.empty())
        path += "/" + variant.identifier;
    EnsureUnder(ResourcesRelativePath, path);
    return path;
}

std::uint64_t AssetsUtility::StableHash(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    // The cast keeps bytes above 127 from being sign-extended where char is signed, which would
    // change the value between platforms. The product wraps modulo 2^64. File names on disk
    // contain this value, so another formula would no longer find them.
    for (const char c : text) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string AssetsUtility::GetTemporaryBasePathForUrl(std::string_view url) {
    std::string name;
    for (const char c : UrlFileNameWithoutExtension(url))
        if (IsSafeFileNameCharacter(c) && name.size() < MaxUrlFileNameLength)
            name.push_back(c);
    // True for an empty name as well as for dots alone, so "", "." and ".." all become "file".
    if (name.find_first_not_of('.') == std::string::npos)
        name = "file";
    // The largest 64-bit value, 18446744073709551615, has exactly 20 digits and fits. to_chars
    // writes no terminator, hence the view measured from its end pointer.
    char hash[20];
    const auto end = std::to_chars(hash, hash + sizeof hash, StableHash(url)).ptr;
    return Format("{0}{1}{2}_{3}", TemporaryFilesRelativePath, "/", name, std::string_view(hash, end - hash));
}

std::string AssetsUtility::GetTemporaryCachePathForUrl(std::string_view url,
                                                       std::optional<AssetMetadata>& metadata) {
    const std::string base = GetTemporaryBasePathForUrl(url);
    const std::string metaPath = base + std::string(Cache::MetaExtension);
    metadata.reset();
    if (!Utility::FileUtility::FileExists(metaPath, Cache::CacheTargetDirectory))
        return base;
    metadata = Cache::LoadFileMeta(metaPath);
    if (!metadata) {
        // A side file that cannot be trusted names nothing; the entry is stale.
        Cache::DeleteFile(base, false);
        return base;
    }
    return base + metadata->fileExtension;
}

} // namespace Velmora::Assets
