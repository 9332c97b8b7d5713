/*
 * Checks where the writable folders land: directly under a given data directory, or else in a
 * "rovanto" folder below each XDG base directory, while the streaming assets stay under the
 * resources root in the first case.
 */
#include "runtime/platform/Folders.h"

#include <gtest/gtest.h>

namespace {

TEST(Folders, DataDirHoldsEveryWritableFolder) {
    const auto folders = Runtime::Folders::Resolve(std::filesystem::path("/tmp/d"), "/opt/r");
    EXPECT_EQ(folders.data, "/tmp/d");
    EXPECT_EQ(folders.persistent, "/tmp/d");
    EXPECT_EQ(folders.cache, "/tmp/d/cache");
    EXPECT_EQ(folders.readOnlyAssets, "/opt/r/StreamingAssets");
}

TEST(Folders, XdgDirectoriesAreUsedWithoutDataDir) {
    setenv("XDG_DATA_HOME", "/x/data", 1);
    setenv("XDG_CACHE_HOME", "/x/cache", 1);
    const auto folders = Runtime::Folders::Resolve(std::nullopt, "/opt/r");
    EXPECT_EQ(folders.data, "/x/data/rovanto");
    EXPECT_EQ(folders.cache, "/x/cache/rovanto");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CACHE_HOME");
}

} // namespace
