/*
 * Runs the asset cache against files in a test world: tests plant resource files and their .meta
 * side files, call the static Cache functions, then check the results, the paths left on disk and
 * the log. A side file is a small JSON record of version, MIME type and extension. It sits at the
 * cache path without the extension, so ResourceBundles/logo/hd.png is described by
 * ResourceBundles/logo/hd.meta. Lookup, deletion and clearing all lean on that pairing, which is
 * why the tests set up both halves.
 */
#include "assets/Cache.h"

#include "assets/AssetsUtility.h"
#include "core/diagnostics/CoreException.h"
#include "runtime/platform/FileTimes.h"
#include "tests/assets/AssetsTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace Velmora::Assets {
namespace {

// The configured cache paths follow from the identifiers, not from the server path:
// ResourceBundles/cars, ResourceBundles/logo/hd and ResourceBundles/logo/sd.
// ClearCacheKeepsWhatIsConfiguredOrRecentlyUsed depends on these names and on the retention of 7.
constexpr std::string_view Document = R"({
    "CoreAssets": {
        "timeout": 5000,
        "temporaryResourcesRetention": 7,
        "serverConfig": {"url": "http://127.0.0.1:1"},
        "resources": [
            {"identifier": "cars", "defaultVariant": {"serverRelativePath": "bundles/cars"}},
            {"identifier": "logo", "variants": [{"identifier": "hd"}, {"identifier": "sd"}]}
        ]
    }
})";

// The field order and the lack of spaces matter, because one test compares this text with what
// CreateFileMeta wrote. Values are pasted in without JSON escaping, so pass no quotes or
// backslashes.
std::string Meta(std::uint32_t version, std::string_view mime, std::string_view extension) {
    return "{\"fileVersion\":" + std::to_string(version) + ",\"mimeType\":\"" + std::string(mime) +
           "\",\"fileExtension\":\"" + std::string(extension) + "\"}";
}

class CacheTest : public ::testing::Test {
protected:
    // Googletest builds a new fixture object for each TEST_F, so no test sees files planted by
    // another.
    Testing::AssetsWorld world{Document};
};

TEST_F(CacheTest, SideFilesAreCompactJsonInFieldOrderAndNeedTheirFile) {
    // The resource must exist before its side file is created; here nothing is at the path yet, so
    // the call throws.
    EXPECT_THROW(Cache::CreateFileMeta("ResourceBundles/cars", 2, "", ""), InvalidOperationException);
    world.Put("ResourceBundles/cars", "zip");
    ASSERT_TRUE(Cache::CreateFileMeta("ResourceBundles/cars", 2, "application/zip", ""));
    EXPECT_EQ(Testing::ReadFile(world / "ResourceBundles/cars.meta"), Meta(2, "application/zip", ""));
    EXPECT_TRUE(Cache::ContainsFile("ResourceBundles/cars"));
}

TEST_F(CacheTest, VersionChecksFollowTheStoredVersion) {
    world.Put("ResourceBundles/cars", "zip");
    struct Case {
        std::uint32_t stored, required;
        bool upToDate;
        bool higherWarning;
    };
    // A newer stored version is still accepted but logs a warning (3 for 2), while an older one is
    // refused without that warning (1 for 2).
    const Case cases[] = {{2, 2, true, false}, {3, 2, true, true}, {1, 2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " for " << c.required);
        world.Put("ResourceBundles/cars.meta", Meta(c.stored, "", ""));
        // A new capture for each case keeps the warning of the 3-for-2 case out of the check for 1
        // for 2.
        Testing::LogCapture log;
        EXPECT_EQ(Cache::IsCachedVersionUpToDate("ResourceBundles/cars", c.required), c.upToDate);
        EXPECT_EQ(log.Contains("version is higher than required"), c.higherWarning);
    }
    // A file stored with its extension is found through its side file (one path rule).
    world.Put("ResourceBundles/logo/hd.png", "png");
    world.Put("ResourceBundles/logo/hd.meta", Meta(1, "image/png", ".png"));
    EXPECT_TRUE(Cache::IsCachedVersionUpToDate("ResourceBundles/logo/hd", 1));
    // Neither sd nor its side file exists: the answer is false, not an exception.
    EXPECT_FALSE(Cache::IsCachedVersionUpToDate("ResourceBundles/logo/sd", 1));
}

TEST_F(CacheTest, UntrustedOrBrokenSideFilesNameNothing) {
    // In order: path parts inside the extension, an .exe extension, an upper-case extension, JSON
    // cut short, an array in place of an object, empty text, and bytes that are not valid UTF-8.
    const std::string sideFiles[] = {
        Meta(1, "image/png", "/../../../victim"),
        Meta(1, "x", ".exe"),
        Meta(1, "", ".PNG"),
        "{\"fileVersion\":",
        "[1,2,3]",
        "",
        "\xff\xfe garbage",
    };
    for (const std::string& text : sideFiles) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Cache::ParseFileMeta(text).has_value());
    }
    // A URL whose side file is untrusted is stale: the entry goes and nothing outside is touched.
    const std::string url = "https://cdn.example/banner.png";
    const std::string base = AssetsUtility::GetTemporaryBasePathForUrl(url);
    world.Put(base, "old");
    // Version 9 is above the required 1, so the version alone would let this entry pass; the
    // extension has to be what makes it stale.
    world.Put(base + ".meta", Meta(9, "image/png", "/../../victim"));
    world.Put("victim", "keep me");
    // Starts as true so that the check below proves the call wrote false.
    bool upToDate = true;
    EXPECT_FALSE(Cache::GetCachedFilePathForUrl(url, 1, upToDate).has_value());
    EXPECT_FALSE(upToDate);
    EXPECT_FALSE(world.Exists(base + ".meta"));
    EXPECT_FALSE(world.Exists(base));
    EXPECT_TRUE(world.Exists("victim"));
}

TEST_F(CacheTest, DeletingAFileWithAnExtensionRemovesItsSideFileAndEmptyFolders) {
    world.Put("ResourceBundles/logo/hd.png", "png");
    world.Put("ResourceBundles/logo/hd.meta", Meta(1, "image/png", ".png"));
    // True also removes the parent folders left empty, here logo and then ResourceBundles itself.
    // Compare the call with false below, after which the empty logo folder stays.
    Cache::DeleteFile("ResourceBundles/logo/hd.png", true);
    EXPECT_FALSE(world.Exists("ResourceBundles/logo/hd.meta"));
    EXPECT_FALSE(world.Exists("ResourceBundles/logo"));
    EXPECT_FALSE(world.Exists("ResourceBundles"));

    // By its cache path, the file with the recorded extension goes too.
    world.Put("ResourceBundles/logo/sd.jpg", "jpg");
    world.Put("ResourceBundles/logo/sd.meta", Meta(1, "image/jpeg", ".jpg"));
    Cache::DeleteFile("ResourceBundles/logo/sd", false);
    EXPECT_FALSE(world.Exists("ResourceBundles/logo/sd.jpg"));
    EXPECT_FALSE(world.Exists("ResourceBundles/logo/sd.meta"));
    EXPECT_TRUE(world.Exists("ResourceBundles/logo"));
}

TEST_F(CacheTest, MoveFileTakesTheSideFileAlong) {
    world.Put("ResourceBundles/bundles/cars", "zip");
    world.Put("ResourceBundles/bundles/cars.meta", Meta(1, "", ""));
    Cache::MoveFile("ResourceBundles/bundles/cars", "ResourceBundles/cars");
    EXPECT_TRUE(Cache::ContainsFile("ResourceBundles/cars"));
    EXPECT_FALSE(world.Exists("ResourceBundles/bundles/cars"));
    // A missing source is no error: nothing is thrown and no target appears.
    Cache::MoveFile("ResourceBundles/none", "ResourceBundles/other");
    EXPECT_FALSE(world.Exists("ResourceBundles/other"));
}

TEST_F(CacheTest, ClearCacheKeepsWhatIsConfiguredOrRecentlyUsed) {
    const Runtime::VirtualClock clock;
    const Runtime::Ticks day = Runtime::kTicksPerDay;
    // Configured: kept, also when stored with an extension.
    world.Put("ResourceBundles/cars", "zip");
    world.Put("ResourceBundles/cars.meta", Meta(1, "", ""));
    world.Put("ResourceBundles/logo/hd.png", "png");
    world.Put("ResourceBundles/logo/hd.meta", Meta(1, "image/png", ".png"));
    // Not configured: removed with the folders it leaves empty.
    world.Put("ResourceBundles/old/deep/x.gif", "gif");
    world.Put("ResourceBundles/old/deep/x.meta", Meta(1, "image/gif", ".gif"));
    // Unreadable side file: logged and removed, start-up goes on.
    world.Put("ResourceBundles/broken", "?");
    world.Put("ResourceBundles/broken.meta", "{not json");
    // Temporary files: used a day ago kept, used eight days ago removed.
    world.Put("Temp/recent_1.png", "png");
    world.Put("Temp/recent_1.meta", Meta(1, "image/png", ".png"));
    world.Put("Temp/stale_2", "bin");
    world.Put("Temp/stale_2.meta", Meta(1, "", ""));
    // Age is judged by the last access of the resource, so the time is set after Put has written
    // the file. Counting back from the clock handed to ClearCache keeps the ages exact: with a
    // retention of 7, one day is inside and eight days are outside.
    ASSERT_TRUE(Runtime::SetLastAccessTimeUtc(world / "Temp/recent_1.png", clock.UtcNow() - day));
    ASSERT_TRUE(Runtime::SetLastAccessTimeUtc(world / "Temp/stale_2", clock.UtcNow() - 8 * day));

    auto node = Config::ConfigTools::LoadConfig()->GetDeserializedPropertyTree<AssetsConfigNode>(
        AssetsConfigNode::ConfigKey);
    ASSERT_TRUE(node);
    // Opened after the setup, so the messages checked below come from ClearCache.
    Testing::LogCapture log;
    Cache::ClearCache(*node, clock);

    EXPECT_TRUE(world.Exists("ResourceBundles/cars"));
    EXPECT_TRUE(world.Exists("ResourceBundles/logo/hd.png"));
    EXPECT_TRUE(world.Exists("ResourceBundles/logo/hd.meta"));
    EXPECT_FALSE(world.Exists("ResourceBundles/old"));
    EXPECT_FALSE(world.Exists("ResourceBundles/broken"));
    EXPECT_FALSE(world.Exists("ResourceBundles/broken.meta"));
    EXPECT_TRUE(world.Exists("Temp/recent_1.png"));
    EXPECT_FALSE(world.Exists("Temp/stale_2"));
    EXPECT_FALSE(world.Exists("Temp/stale_2.meta"));
    EXPECT_TRUE(
        log.Contains("Removed undefined assets resource from the cache: ResourceBundles/old/deep/x.gif"));
    EXPECT_TRUE(log.Contains("Removed unused assets temporary file from the cache: Temp/stale_2"));
    EXPECT_TRUE(log.Contains("ResourceBundles/broken.meta"));
}

} // namespace
} // namespace Velmora::Assets
