/*
 * Pins the text rules of `AssetsUtility`: joining URIs, naming cache and temporary paths, and
 * refusing identifiers that would climb out of the cache folder. Each expectation looks at a
 * returned value or at whether a call throws. The tests share no fixture, so none relies on
 * another having run. Some expected strings are storage locations, so a changed rule would look
 * for existing files elsewhere.
 */
#include "assets/AssetsUtility.h"
#include "core/diagnostics/CoreException.h"

#include <gtest/gtest.h>

namespace Velmora::Assets {
namespace {

TEST(AssetsUtilityTest, CombineUriJoinsWithExactlyOneSlash) {
    EXPECT_EQ(AssetsUtility::CombineUri("https://cdn.example/", "/cars/red"), "https://cdn.example/cars/red");
    EXPECT_EQ(AssetsUtility::CombineUri("https://cdn.example//", "cars"), "https://cdn.example/cars");
    // An empty relative part still gets the slash, while an empty base throws.
    EXPECT_EQ(AssetsUtility::CombineUri("https://cdn.example", ""), "https://cdn.example/");
    EXPECT_THROW((void)AssetsUtility::CombineUri("", "cars"), ArgumentException);
}

TEST(AssetsUtilityTest, VariantsAreCachedByResourceAndVariantIdentifier) {
    AssetsResource resource;
    resource.identifier = "cars";
    AssetsResourceVariant plain;
    AssetsResourceVariant hd;
    hd.identifier = "hd";
    // A variant without an identifier adds no segment; "hd" adds one below the resource's own
    // path.
    EXPECT_EQ(AssetsUtility::GetVariantCachePath(resource, plain), "ResourceBundles/cars");
    EXPECT_EQ(AssetsUtility::GetVariantCachePath(resource, hd), "ResourceBundles/cars/hd");
    // Leading separators of either kind are dropped, so the result stays relative to the cache
    // folder.
    EXPECT_EQ(AssetsUtility::GetFilePathInCache("//bundles/cars.zip"), "ResourceBundles/bundles/cars.zip");
    EXPECT_EQ(AssetsUtility::GetFilePathInCache("\\bundles/cars.zip"), "ResourceBundles/bundles/cars.zip");
}

TEST(AssetsUtilityTest, PathsThatLeaveTheCacheAreRefused) {
    // Empty segments are refused as well as dots, and a backslash counts as a separator.
    const char* identifiers[] = {"..", "../../etc", "cars/../../x", "a//b", ".", "", "a\\..\\..\\b"};
    for (const char* identifier : identifiers) {
        SCOPED_TRACE(identifier);
        AssetsResource resource;
        resource.identifier = identifier;
        EXPECT_THROW((void)AssetsUtility::GetVariantCachePath(resource, resource.defaultVariant),
                     ArgumentException);
    }
    // The resource is valid here, so the exception must come from checking the variant's
    // identifier.
    AssetsResource resource;
    resource.identifier = "cars";
    AssetsResourceVariant variant;
    variant.identifier = "../../../outside";
    EXPECT_THROW((void)AssetsUtility::GetVariantCachePath(resource, variant), ArgumentException);
    EXPECT_THROW((void)AssetsUtility::GetFilePathInCache("../x"), ArgumentException);
    EXPECT_THROW((void)AssetsUtility::GetFilePathInCache(""), ArgumentException);
}

TEST(AssetsUtilityTest, TemporaryPathsAreStableDistinctAndSafe) {
    const std::string a = AssetsUtility::GetTemporaryBasePathForUrl("https://a.example/img/banner.png");
    EXPECT_EQ(a, AssetsUtility::GetTemporaryBasePathForUrl("https://a.example/img/banner.png"));
    EXPECT_NE(a, AssetsUtility::GetTemporaryBasePathForUrl("https://b.example/img/banner.png"));
    EXPECT_EQ(a.rfind("Temp/banner_", 0), 0u) << a;
    // The hash is part of the stored layout: 64-bit FNV-1a, pinned to the published test vectors
    // and to one stored name written out in full.
    EXPECT_EQ(AssetsUtility::StableHash(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(AssetsUtility::StableHash("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(AssetsUtility::StableHash("foobar"), 0x85944171f73967e8ull);
    EXPECT_EQ(a, "Temp/banner_2758780447033887929");

    struct Case {
        const char* url;
        const char* namePrefix;
    };
    // Percent signs are dropped, not decoded: "..%2F" becomes "..2F", an ordinary name. The query
    // goes before the last slash is sought, otherwise "?token=a/b" would yield "b". Names with
    // nothing usable left fall back to "file".
    const Case cases[] = {
        {"https://x.example/a/..%2F..%2Fetc%2Fpasswd.png", "Temp/..2F..2Fetc2Fpasswd_"},
        {"https://x.example/..", "Temp/file_"},
        {"https://x.example/", "Temp/file_"},
        {"https://x.example", "Temp/file_"},
        {"https://x.example/v.mp4?token=a/b#frag", "Temp/v_"},
        {"https://x.example/b\xC3\xA4r w.gif", "Temp/brw_"},
        {"https://x.example/...png", "Temp/file_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const std::string path = AssetsUtility::GetTemporaryBasePathForUrl(c.url);
        // `rfind` from position 0 can match only at the start, so the hash after the prefix is
        // left unchecked.
        EXPECT_EQ(path.rfind(c.namePrefix, 0), 0u) << path;
        EXPECT_NO_THROW(AssetsUtility::EnsureUnder(AssetsUtility::TemporaryFilesRelativePath, path));
    }
    const std::string longName(500, 'n');
    const std::string path =
        AssetsUtility::GetTemporaryBasePathForUrl("https://x.example/" + longName + ".png");
    // The underscore directly after the limit proves the 500 characters were cut exactly there.
    EXPECT_EQ(path.rfind("Temp/" + std::string(AssetsUtility::MaxUrlFileNameLength, 'n') + "_", 0), 0u);
}

} // namespace
} // namespace Velmora::Assets
