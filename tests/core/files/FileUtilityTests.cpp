/*
 * Checks the file helper, which resolves a path against a target directory and then reads, writes,
 * moves or deletes there. The directories come from static Application paths, so the fixture
 * points them into a temporary folder and puts the old values back afterwards. Failed file
 * operations are reported as false or an empty result, while a target that does not exist raises
 * an exception. The path tests touch no files and do without the fixture.
 */
#include "core/files/FileUtility.h"

#include "core/diagnostics/CoreException.h"
#include "core/diagnostics/Exceptions.h"
#include "core/engine/Application.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sys/stat.h>

namespace {

using Velmora::Engine::Application;
using Velmora::Utility::FileUtility;
using Velmora::Utility::TargetDirectory;
namespace fs = std::filesystem;

class FileUtilityTest : public ::testing::Test {
protected:
    FileUtilityTest() {
        Velmora::Exceptions::Initialize(nullptr);
        // The order here must match the indices used in the destructor: data, persistent, cache,
        // assets.
        saved_ = {Application::DataPath, Application::PersistentDataPath, Application::TemporaryCachePath,
                  Application::ReadOnlyAssetsPath};
        Application::DataPath = (dir / "data").string();
        Application::PersistentDataPath = (dir / "persistent").string();
        Application::TemporaryCachePath = (dir / "cache").string();
        Application::ReadOnlyAssetsPath = (dir / "assets").string();
        // Only the asset and data folders are made here. The persistent and cache folders are left
        // out, so the first write into them has to create them.
        fs::create_directories(dir / "assets" / "Core");
        fs::create_directories(dir / "data");
    }
    ~FileUtilityTest() override {
        Application::DataPath = saved_[0];
        Application::PersistentDataPath = saved_[1];
        Application::TemporaryCachePath = saved_[2];
        Application::ReadOnlyAssetsPath = saved_[3];
        Velmora::Exceptions::Deinitialize();
    }
    // Writes straight to disk, since the helper refuses to write assets. A stream creates no
    // folders, so the parent must exist already.
    void Asset(const std::string& relative, const std::string& content) {
        std::ofstream(dir / "assets" / relative, std::ios::binary) << content;
    }

    // Members are destroyed after the destructor body has run, so the static paths no longer point
    // into this folder when it goes.
    Testing::TempDir dir;
    std::array<std::string, 4> saved_;
};

TEST(FileUtilityPathTest, PathJoinsAndProtocols) {
    const auto saved = Application::DataPath;
    // With a package as the data path, an asset is addressed inside it: the jar scheme, the
    // package, then "!/assets/" and the relative path.
    Application::DataPath = "/data/app/x/base.apk";
    EXPECT_EQ(FileUtility::GetGlobalPathToFile("Core/config.json", TargetDirectory::ReadOnlyAssets),
              "jar:file:///data/app/x/base.apk!/assets/Core/config.json");
    Application::DataPath = saved;
    // An absolute path wins over the target directory, and the Global target adds nothing to a
    // relative one.
    EXPECT_EQ(FileUtility::GetGlobalPathToFile("/tmp/a", TargetDirectory::PersistentDataPath), "/tmp/a");
    EXPECT_EQ(FileUtility::GetGlobalPathToFile("a", TargetDirectory::Global), "a");
    // Slashes are never doubled, and an empty part in the middle adds nothing: a, b/ and c give
    // a/b/c. An empty last part still leaves its separator, so {"a", ""} ends as "a/".
    EXPECT_EQ(FileUtility::CombinePath({"a", "", "b/", "c"}), "a/b/c");
    EXPECT_EQ(FileUtility::CombinePath({"a/", "b"}), "a/b");
    EXPECT_EQ(FileUtility::CombinePath({"a", ""}), "a/");
    EXPECT_EQ(FileUtility::FixPathFileProtocol("/sdcard/a.png"), "file:///sdcard/a.png");
    EXPECT_EQ(FileUtility::FixPathFileProtocol("https://x/y"), "https://x/y");
    EXPECT_EQ(FileUtility::FixPathFileProtocol("jar:file:///a!/assets"), "jar:file:///a!/assets");
    // The split package is replaced by base.apk in the same folder, and the path inside it is
    // kept.
    EXPECT_EQ(FileUtility::GetFilePathInBaseApk("jar:file:///d/app/split_config.arm64_v8a.apk!/assets/x"),
              "jar:file:///d/app/base.apk!/assets/x");
    EXPECT_EQ(FileUtility::GetFilePathInBaseApk("/no/package/here"), "/no/package/here");
    // The error code sits in the low 16 bits below 0x8007: 32 is 0x20, which gives 0x80070020. The
    // cast is needed because the result is a signed 32-bit number and this one is negative.
    EXPECT_EQ(FileUtility::GetErrorCodeFromHresult(FileUtility::GetHResultFromErrorCode(112)), 112);
    EXPECT_EQ(FileUtility::GetHResultFromErrorCode(32), static_cast<std::int32_t>(0x80070020u));
}

TEST(FileUtilityPathTest, TargetOutsideTheEnumerationIsAnError) {
    // Without a switch property errors are thrown, which the check below relies on.
    Velmora::Exceptions::Initialize(nullptr);
    EXPECT_THROW((void)FileUtility::GetGlobalPathToFile("a", static_cast<TargetDirectory>(5)),
                 Velmora::ArgumentOutOfRangeException);
    Velmora::Exceptions::Deinitialize();
}

TEST_F(FileUtilityTest, WritesCreateParentsAndReadBack) {
    // C3 A9 is one character in UTF-8 and must come back as the same two bytes.
    ASSERT_TRUE(FileUtility::WriteTextFile("x/y/z.txt", "h\xC3\xA9llo", TargetDirectory::PersistentDataPath));
    EXPECT_TRUE(FileUtility::DirectoryExists("x/y", TargetDirectory::PersistentDataPath));
    EXPECT_EQ(FileUtility::ReadTextFile("x/y/z.txt", TargetDirectory::PersistentDataPath), "h\xC3\xA9llo");
    ASSERT_TRUE(FileUtility::WriteTextFile("x/y/z.txt", "second", TargetDirectory::PersistentDataPath));
    EXPECT_EQ(FileUtility::ReadTextFile("x/y/z.txt", TargetDirectory::PersistentDataPath), "second");
    // Nothing but the file itself is left in the folder (the temporary file was renamed).
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "persistent/x/y"), fs::directory_iterator()), 1);

    // The zero comes first so that any handling as a C string would lose the whole content.
    const FileUtility::Bytes bytes{0, 1, 2, 255};
    ASSERT_TRUE(FileUtility::WriteBinaryFile("b.bin", bytes, TargetDirectory::Cache));
    EXPECT_EQ(FileUtility::ReadBinaryFile("b.bin", TargetDirectory::Cache), bytes);

    // The three bytes of the UTF-8 byte order mark are dropped when reading text, so 7 bytes on
    // disk give the 4 of "text".
    std::ofstream(dir / "data/bom.txt", std::ios::binary) << "\xEF\xBB\xBFtext";
    EXPECT_EQ(FileUtility::ReadTextFile("bom.txt", TargetDirectory::DataPath), "text");
    EXPECT_FALSE(FileUtility::ReadTextFile("missing.txt", TargetDirectory::DataPath));
    EXPECT_FALSE(FileUtility::ReadBinaryFile("missing.bin", TargetDirectory::DataPath));
    EXPECT_FALSE(FileUtility::FileExists("x/y", TargetDirectory::PersistentDataPath)); // a folder, not a file
}

TEST_F(FileUtilityTest, FailedWritesAreReportedNotSwallowed) {
    // A regular file now stands where the next write needs a folder, so creating the parent must
    // fail.
    ASSERT_TRUE(FileUtility::WriteTextFile("blocker", "file", TargetDirectory::PersistentDataPath));
    EXPECT_FALSE(FileUtility::WriteTextFile("blocker/child.txt", "x", TargetDirectory::PersistentDataPath));
    EXPECT_FALSE(FileUtility::WriteTextFile("a.txt", "x", TargetDirectory::ReadOnlyAssets));
    EXPECT_FALSE(FileUtility::WriteTextFile("/", "x", TargetDirectory::Global));
    // Root ignores permission bits and could write into the locked folder, so this check is made
    // only for other users.
    if (::geteuid() != 0) {
        fs::create_directories(dir / "locked");
        // Read and execute still let the owner enter the folder, but no file can be created in it.
        fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(
            FileUtility::WriteTextFile((dir / "locked/a.txt").string(), "x", TargetDirectory::Global));
        fs::permissions(dir / "locked", fs::perms::owner_all);
    }

    // The callback writes to a local promise by reference, so get() must return before the test
    // leaves. As get() blocks this thread, the callback may not depend on this thread doing
    // further work.
    std::promise<bool> failed;
    FileUtility::WriteTextFileAsync("blocker/child.txt", "x", TargetDirectory::PersistentDataPath,
                                    [&](bool success) { failed.set_value(success); });
    EXPECT_FALSE(failed.get_future().get());
    std::promise<bool> written;
    FileUtility::WriteTextFileAsync("async/a.txt", "async", TargetDirectory::PersistentDataPath,
                                    [&](bool success) { written.set_value(success); });
    EXPECT_TRUE(written.get_future().get());
    EXPECT_EQ(FileUtility::ReadTextFile("async/a.txt", TargetDirectory::PersistentDataPath), "async");
}

TEST_F(FileUtilityTest, ReadOnlyAssetsByPackagePath) {
    Asset("Core/config.json", "{\"a\":1}");
    Asset("lines.txt", "a\r\nb");
    Asset("empty.txt", "");
    EXPECT_TRUE(FileUtility::FileExists("Core/config.json", TargetDirectory::ReadOnlyAssets));
    // Asset text is normalised by line: "\r\n" becomes "\n" and the last line gains an end. The
    // binary read returns the 4 stored bytes unchanged.
    EXPECT_EQ(FileUtility::ReadTextFile("lines.txt", TargetDirectory::ReadOnlyAssets), "a\nb\n");
    EXPECT_EQ(FileUtility::ReadBinaryFile("lines.txt", TargetDirectory::ReadOnlyAssets)->size(), 4u);
    EXPECT_FALSE(
        FileUtility::FileExists("empty.txt", TargetDirectory::ReadOnlyAssets)); // empty counts as missing
    EXPECT_FALSE(FileUtility::ReadTextFile("empty.txt", TargetDirectory::ReadOnlyAssets));
    EXPECT_FALSE(FileUtility::ReadTextFile("nope.txt", TargetDirectory::ReadOnlyAssets));
    EXPECT_FALSE(FileUtility::DeleteFile("lines.txt", TargetDirectory::ReadOnlyAssets));
    EXPECT_TRUE(fs::exists(dir / "assets/lines.txt"));
}

TEST_F(FileUtilityTest, MoveDeleteAndDirectories) {
    ASSERT_TRUE(FileUtility::WriteTextFile("a.txt", "A", TargetDirectory::PersistentDataPath));
    ASSERT_TRUE(FileUtility::WriteTextFile("b.txt", "B", TargetDirectory::PersistentDataPath));
    EXPECT_FALSE(FileUtility::MoveFile("a.txt", "b.txt", TargetDirectory::PersistentDataPath)); // occupied
    // A refused move must leave both files as they were, so each content is read again.
    EXPECT_EQ(FileUtility::ReadTextFile("a.txt", TargetDirectory::PersistentDataPath), "A");
    EXPECT_EQ(FileUtility::ReadTextFile("b.txt", TargetDirectory::PersistentDataPath), "B");
    EXPECT_FALSE(FileUtility::MoveFile("missing.txt", "c.txt", TargetDirectory::PersistentDataPath));
    EXPECT_TRUE(FileUtility::MoveFile("a.txt", "sub/c.txt", TargetDirectory::PersistentDataPath));
    EXPECT_EQ(FileUtility::ReadTextFile("sub/c.txt", TargetDirectory::PersistentDataPath), "A");
    EXPECT_FALSE(FileUtility::FileExists("a.txt", TargetDirectory::PersistentDataPath));

    EXPECT_TRUE(FileUtility::DeleteFile("b.txt", TargetDirectory::PersistentDataPath));
    // Deleting a file that is already gone counts as a failure, not as a success.
    EXPECT_FALSE(FileUtility::DeleteFile("b.txt", TargetDirectory::PersistentDataPath));
    EXPECT_TRUE(FileUtility::CreateDirectory("d/e", TargetDirectory::Cache));
    EXPECT_TRUE(FileUtility::DirectoryExists("d/e", TargetDirectory::Cache));
    // The folder still holds "e", so the deletion has to include what is inside.
    EXPECT_TRUE(FileUtility::DeleteDirectory("d", TargetDirectory::Cache));
    EXPECT_FALSE(FileUtility::DirectoryExists("d", TargetDirectory::Cache));
}

} // namespace
