/*
 * Checks the lookup of resources by path without extension, the refusal of paths that might leave
 * the root, and the process-wide current resources. The fixture builds a small tree in which each
 * file contains its own relative path, so loaded text tells which file was picked. A decoy file
 * lies just outside the root for the escaping paths to aim at.
 */
#include "runtime/platform/Resources.h"

#include "runtime/base/Log.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Runtime::Resources;

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* file :
             {"Core/config.json", "Core/config.txt", "Core/BuildDefines/platformInfo", "Tuning/levels.txt",
              "Tuning/levels.bytes", "Sounds/shot.ogg", "Mixed/dir.txt", "StreamingAssets/a.bin"}) {
            std::filesystem::create_directories((root / file).parent_path());
            std::ofstream(root / file, std::ios::binary) << file;
        }
        std::filesystem::create_directories(root / "Mixed/dir.json"); // a folder never counts
        std::ofstream(outside / "secret.txt") << "secret";
    }

    // Declared first because the two paths below are initialised from it.
    Testing::TempDir temp;
    std::filesystem::path root = temp / "resources";
    std::filesystem::path outside = temp.Path();
};

TEST_F(ResourcesTest, FindsByPathWithoutExtensionInTheFixedOrder) {
    const Resources resources(root);
    struct Case {
        const char* path;
        const char* found; // nullptr: no such resource
    };
    // Where several files share a stem, .json wins over .txt and .txt over .bytes. "Mixed/dir"
    // gives the .txt because its .json is a folder. A full file name works as well, and the case
    // of letters has to match.
    for (const Case& c : {Case{"Core/config", "Core/config.json"}, Case{"Tuning/levels", "Tuning/levels.txt"},
                          Case{"Core/BuildDefines/platformInfo", "Core/BuildDefines/platformInfo"},
                          Case{"Sounds/shot", "Sounds/shot.ogg"}, Case{"Mixed/dir", "Mixed/dir.txt"},
                          Case{"Core/config.txt", "Core/config.txt"}, Case{"Core/missing", nullptr},
                          Case{"Core", nullptr}, Case{"core/config", nullptr}}) {
        SCOPED_TRACE(c.path);
        const auto found = resources.Find(c.path);
        if (c.found == nullptr) {
            EXPECT_FALSE(found);
        } else {
            ASSERT_TRUE(found);
            EXPECT_EQ(*found, root / c.found);
            EXPECT_EQ(resources.LoadText(c.path), std::string(c.found));
        }
    }
    const auto bytes = resources.LoadBytes("Sounds/shot");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "Sounds/shot.ogg");
    EXPECT_EQ(resources.ReadOnlyAssetsFolder(), root / "StreamingAssets");
}

TEST_F(ResourcesTest, RefusesPathsThatCouldLeaveTheFolder) {
    struct Capture {
        int errors = 0;
    } capture;
    Runtime::SetLogSink(
        [](Runtime::LogLevel level, std::string_view, void* context) {
            // The comparison adds 1 for an error and 0 for any other level.
            static_cast<Capture*>(context)->errors += level == Runtime::LogLevel::Error;
        },
        &capture);
    const Resources resources(root);
    const std::string absolute = (outside / "secret").string();
    // "Core/../config" would stay inside the root but is refused as well, since the rule looks at
    // the path's parts and not at where they lead. The absolute path matters because joining one
    // to a folder with std::filesystem discards the folder. The last entry gives its length of 6,
    // as the text would otherwise end at the NUL.
    const std::string_view refused[] = {"../secret",
                                        absolute,
                                        "Core/../../secret",
                                        "Core/../config",
                                        "./Core/config",
                                        "Core//config",
                                        "",
                                        "Core/config/",
                                        std::string_view("Core\0x", 6)};
    for (const std::string_view path : refused) {
        SCOPED_TRACE(std::string(path));
        EXPECT_FALSE(Resources::IsSafePath(path));
        EXPECT_FALSE(resources.LoadText(path));
    }
    // The sink points at a local variable, so it has to be removed before the test returns.
    Runtime::SetLogSink(nullptr, nullptr);
    EXPECT_EQ(capture.errors, static_cast<int>(std::size(refused)));
    EXPECT_TRUE(Resources::IsSafePath("Core/config"));
    // Two dots inside a longer name are ordinary characters; only a whole part of ".." is refused.
    EXPECT_TRUE(Resources::IsSafePath("a..b/c"));
}

TEST(CurrentResources, DefaultsBesideTheExecutableAndCanBeRepointed) {
    EXPECT_EQ(Runtime::CurrentResources().Root().filename(), "resources");
    Testing::TempDir other;
    Runtime::SetCurrentResources(Resources(other.Path()));
    EXPECT_EQ(Runtime::CurrentResources().Root(), other.Path());
    // Put back before the temporary folder goes away, so that later tests do not look there.
    Runtime::SetCurrentResources(Resources(Resources::BesideExecutable()));
}

} // namespace
