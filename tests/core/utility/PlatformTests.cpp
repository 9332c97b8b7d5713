/*
 * Covers the platform number read from a resource file, the folders the application caches, and
 * the choice of a sheet id by its name. The platform is kept once it has been found, so the tests
 * write a file, ask for a reload and then read. The resource folder and the runtime folders are
 * global settings, which tests that replace them put back.
 */
#include "core/utility/Platform.h"

#include "core/engine/Application.h"
#include "core/utility/GoogleSheetsCache.h"
#include "runtime/platform/Folders.h"
#include "runtime/platform/Resources.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Velmora::Platform;

// Points the resources at an empty temporary folder, so a test starts without a platform file
// until it calls Write.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { Runtime::SetCurrentResources(Runtime::Resources(folder.Path())); }
    void TearDown() override {
        // The order matters: the reload must find the shipped resources again, or later tests
        // would go on with a platform from the temporary folder.
        Runtime::SetCurrentResources(Runtime::Resources(ROVANTO_RESOURCES_DIR));
        Platform::ReloadCurrentPlatformFile();
    }
    void Write(const std::string& text) {
        std::filesystem::create_directories(folder / "Core/BuildDefines");
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the next read. A second call replaces the old content.
        std::ofstream(folder / "Core/BuildDefines/platformInfo.txt") << text;
    }
    Testing::TempDir folder;
};

TEST_F(PlatformTest, AMissingFileIsLookedUpAgainOnEveryRead) {
    Platform::ReloadCurrentPlatformFile();
    EXPECT_EQ(Platform::Current(), Platform::MissingPlatformFile);
    EXPECT_EQ(Platform::CurrentPlatformName(), "Unknown");
    // No reload is needed here, because a missing file isn't remembered. Once 3 has been read it
    // is, so the 12 written later stays unseen until the reload.
    Write("3");
    EXPECT_EQ(Platform::Current(), Platform::Android);
    Write("12");
    EXPECT_EQ(Platform::Current(), Platform::Android); // read once found
    Platform::ReloadCurrentPlatformFile();
    EXPECT_EQ(Platform::CurrentPlatformName(), "Nintendo Switch");
}

TEST_F(PlatformTest, TextThatIsNoNumberIsUnknown) {
    Write("linux");
    Platform::ReloadCurrentPlatformFile();
    // A file with unusable text gives Unknown, which is a different value from the one for a
    // missing file.
    EXPECT_EQ(Platform::Current(), Platform::Unknown);
    // Blanks and a line end around the number are accepted.
    Write(" 8\n");
    Platform::ReloadCurrentPlatformFile();
    EXPECT_EQ(Platform::Current(), Platform::WindowsStandalone);
}

TEST(Platform, TheShippedBuildIsLinux) {
    Runtime::SetCurrentResources(Runtime::Resources(ROVANTO_RESOURCES_DIR));
    Platform::ReloadCurrentPlatformFile();
    EXPECT_EQ(Platform::Current(), Platform::Linux);
    EXPECT_EQ(Platform::CurrentPlatformName(), "Linux");
    EXPECT_EQ(Platform::GetPlatformName(5), "WSAPlayer");
    EXPECT_EQ(Platform::GetPlatformName(6), "Unknown");
}

TEST(Application, CachesTheRuntimesFolders) {
    Runtime::Folders folders;
    folders.data = "/d";
    folders.persistent = "/p";
    folders.cache = "/c";
    folders.readOnlyAssets = "/r";
    const auto previous = Runtime::CurrentFolders();
    Runtime::SetCurrentFolders(folders);
    Velmora::Engine::Application::CacheRuntimeValues();
    // Put back before the check, so a failing expectation can't leave the test folders in place.
    // It also shows that the cached paths don't follow a later change.
    Runtime::SetCurrentFolders(previous);
    using Velmora::Engine::Application;
    EXPECT_EQ(Application::DataPath + Application::PersistentDataPath + Application::TemporaryCachePath +
                  Application::ReadOnlyAssetsPath,
              "/d/p/c/r");
}

TEST(GoogleSheetsCache, PreferredSheetGuid) {
    // Names and ids are matched by position: "b" is at index 1, so its id is "2". There are three
    // names but two ids, which leaves "c" without one.
    Velmora::GoogleSheetsCache cache{"u", {"a", "b", "c"}, {"1", "2"}, "b"};
    EXPECT_EQ(cache.PreferredSheetGuid(), "2");
    cache.preferredSheet = "c"; // listed, but without an id
    EXPECT_EQ(cache.PreferredSheetGuid(), "");
    // A name that isn't listed gives an empty id as well, so callers can't tell the two cases
    // apart.
    cache.preferredSheet = "x";
    EXPECT_EQ(cache.PreferredSheetGuid(), "");
}

} // namespace
