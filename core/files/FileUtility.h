#pragma once

#include "core/files/TargetDirectory.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Utility {

// The one place where the framework touches files. Every path is relative to a target directory
// and resolved first, so callers never build platform paths themselves.
//
// Writes are atomic: the data goes to a temporary file beside the target, is flushed to disk and
// renamed over the target, so a crash leaves the old file or the new one, never a torn one. A
// failed write is logged and reported (false, or the callback's flag). A missing file is no
// error: a read gives none. The read-only assets are addressed as "jar:file://<data>!/assets/…"
// and read from the runtime's read-only assets folder; an empty asset counts as missing.
//
// No state and no lock: any thread may call; two writers of one file are not kept apart.
class FileUtility {
public:
    static constexpr std::string_view FileProtocol = "file://";
    static constexpr std::string_view DirectorySeparatorString = "/";

    using Bytes = std::vector<std::uint8_t>;
    // Called once, on the writing thread, with whether the data reached the disk.
    using WriteCallback = std::function<void(bool success)>;

    // The full path; a target outside the enumeration is an argument-out-of-range error.
    [[nodiscard]] static std::string GetGlobalPathToFile(std::string_view relativeFilePath,
                                                         TargetDirectory targetDirectory);

    [[nodiscard]] static bool FileExists(std::string_view relativePath, TargetDirectory targetDirectory);
    [[nodiscard]] static bool DirectoryExists(std::string_view relativeDirectory,
                                              TargetDirectory targetDirectory);

    [[nodiscard]] static std::optional<Bytes> ReadBinaryFile(std::string_view relativePath,
                                                             TargetDirectory targetDirectory);
    // UTF-8; a leading byte-order mark is skipped. Read-only text assets come back line by line,
    // each line ended by "\n".
    [[nodiscard]] static std::optional<std::string> ReadTextFile(std::string_view relativePath,
                                                                 TargetDirectory targetDirectory);

    // Creates missing parent folders and replaces the file.
    [[nodiscard]] static bool WriteBinaryFile(std::string_view relativePath,
                                              std::span<const std::uint8_t> data,
                                              TargetDirectory targetDirectory);
    [[nodiscard]] static bool WriteTextFile(std::string_view relativePath, std::string_view data,
                                            TargetDirectory targetDirectory);
    // Returns at once; the write runs on a thread of its own, which then calls `callback`.
    static void WriteBinaryFileAsync(std::string_view relativePath, Bytes data,
                                     TargetDirectory targetDirectory, WriteCallback callback = {});
    static void WriteTextFileAsync(std::string_view relativePath, std::string data,
                                   TargetDirectory targetDirectory, WriteCallback callback = {});

    static bool CreateDirectory(std::string_view relativePath, TargetDirectory targetDirectory);
    static bool DeleteFile(std::string_view relativePath, TargetDirectory targetDirectory);
    static bool DeleteDirectory(std::string_view relativePath, TargetDirectory targetDirectory);
    // Nothing happens when the source is missing or the target exists (logged).
    static bool MoveFile(std::string_view oldRelativePath, std::string_view newRelativePath,
                         TargetDirectory targetDirectory);

    // Parts joined with "/" after every part but the last, unless it ends with one; empty parts
    // are skipped.
    [[nodiscard]] static std::string CombinePath(std::initializer_list<std::string_view> paths);
    // "file://" in front of a path without "://".
    [[nodiscard]] static std::string FixPathFileProtocol(std::string_view filePath);
    // The same asset inside the base package: "…/split_config.x.apk!/…" -> "…/base.apk!/…".
    [[nodiscard]] static std::string GetFilePathInBaseApk(std::string_view readOnlyAssetsFilePath);

    [[nodiscard]] static constexpr std::int32_t GetHResultFromErrorCode(std::int32_t code) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(code) | 0x80070000u);
    }
    [[nodiscard]] static constexpr std::int32_t GetErrorCodeFromHresult(std::int32_t hResult) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(hResult) ^ 0x80070000u);
    }
};

} // namespace Velmora::Utility
