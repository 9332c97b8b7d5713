/*
 * Resolves a relative path against a target directory, then works on the resulting full path with
 * POSIX calls and std::filesystem. Reads split in two: ordinary files are opened directly, while
 * read-only assets get a "jar:" path that is mapped back to a real folder. Synchronous and
 * asynchronous writes share one route, PrepareWrite for the checks and the parent folder, then
 * WriteAtomically for the data. Calls that change anything refuse the read-only target before
 * touching the disk. An empty full path counts as no target, so every operation on it ends in none
 * or false.
 */
#include "core/files/FileUtility.h"

#include "core/diagnostics/Exceptions.h"
#include "core/engine/Application.h"
#include "core/logging/Log.h"
#include "core/text/Format.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace Velmora::Utility {
namespace {

namespace fs = std::filesystem;

// The prefix and the marker must match the pattern that GetGlobalPathToFile builds for
// ReadOnlyAssets; if only one side changes, no asset is found any more.
constexpr std::string_view JarPrefix = "jar:file://";
constexpr std::string_view AssetsMarker = "!/assets";
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// The platform's join: "/" between the parts unless the first ends with one; an empty first part
// or a rooted second part gives the second unchanged.
std::string Join(std::string_view first, std::string_view second) {
    // The second part also wins when it is rooted, so a caller passing "/x/a.txt" leaves the
    // target directory's folder out of the result.
    if (first.empty() || (!second.empty() && second.front() == '/'))
        return std::string(second);
    std::string joined(first);
    // An empty second part still gets the separator: "/data" and "" give "/data/", which
    // PrepareWrite later refuses because it has no file name.
    if (joined.back() != '/')
        joined.push_back('/');
    joined.append(second);
    return joined;
}

// "jar:file://<package>!/assets/<rel>" -> the runtime's read-only assets folder / <rel>.
std::optional<fs::path> ReadOnlyAssetFile(std::string_view path) {
    if (path.substr(0, JarPrefix.size()) != JarPrefix)
        return std::nullopt;
    const auto marker = path.find(AssetsMarker);
    if (marker == std::string_view::npos)
        return std::nullopt;
    std::string_view relative = path.substr(marker + AssetsMarker.size());
    while (!relative.empty() && relative.front() == '/')
        relative.remove_prefix(1);
    return fs::path(Engine::Application::ReadOnlyAssetsPath) / fs::path(relative);
}

// Fills `data` with the whole file and returns false on failure. After an error in the middle,
// `data` holds the part read so far, so callers must use it only when the result is true.
bool ReadWholeFile(const fs::path& path, std::string& data) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file, or a path that runs through something that is no folder, is an ordinary
        // outcome and stays out of the log; other reasons are logged.
        if (errno != ENOENT && errno != ENOTDIR)
            Log::ErrorFormat("Can't read file {0}: {1}", path.string(), std::strerror(errno));
        return false;
    }
    data.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            data.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            // Only a read of zero bytes means the end of the file; a short read just leads to
            // another round.
            break;
        } else if (errno != EINTR) {
            // An interrupted read matches no branch and is repeated by the loop. The message is
            // built before close, which may change errno.
            Log::ErrorFormat("Can't read file {0}: {1}", path.string(), std::strerror(errno));
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

// The error-code overload keeps a failed lookup from throwing: a path that cannot be examined is
// simply not a regular file. Folders are ruled out here too, since open would accept them for
// reading.
bool IsRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The asset at a read-only path, also under the base package's name; none when missing or empty.
std::optional<std::string> ReadReadOnlyAsset(std::string_view path) {
    for (const std::string& candidate : {std::string(path), FileUtility::GetFilePathInBaseApk(path)}) {
        const auto file = ReadOnlyAssetFile(candidate);
        std::string data;
        if (file && IsRegularFile(*file) && ReadWholeFile(*file, data) && !data.empty())
            return data;
    }
    return std::nullopt;
}

// Repeats until every byte is accepted, because write may take fewer than asked. With 10 bytes and
// a first result of 4, the next round starts at byte 4 with 6 left. On false, errno still holds
// the reason for the caller to log.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Temporary file beside the target, flushed, renamed over it; the folder entry is flushed too.
bool WriteAtomically(const fs::path& path, std::span<const std::uint8_t> data) {
    static std::atomic<unsigned> counter{0};
    // The process id separates processes and the counter separates threads and successive writes,
    // so no two writers share a temporary file. It must stay in the target's folder because rename
    // cannot cross file systems.
    const fs::path temporary =
        path.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::ErrorFormat("Can't write file {0}: {1}", path.string(), std::strerror(errno));
        return false;
    }
    // The data is flushed before the rename; otherwise the new name could reach the disk ahead of
    // the contents, and a crash would leave an incomplete file under the target's name.
    const bool written = WriteAll(fd, data.data(), data.size()) && ::fsync(fd) == 0;
    // Saved at once, because the close below may overwrite errno.
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    // The order of the tests matters: the rename is tried only after writing, flushing and closing
    // have all succeeded, so the old file stays in place on any earlier failure.
    if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = !written ? writeError : errno;
        ::unlink(temporary.c_str());
        Log::ErrorFormat("Can't write file {0}: {1}", path.string(), std::strerror(error));
        return false;
    }
    // A bare file name such as "a.txt" has no parent path, so the current folder is the one to
    // flush. The outcome of this flush does not change the result, as the new file is already in
    // place.
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// The full path of a write target with its parent folder made; none (logged) when it cannot be.
std::optional<fs::path> PrepareWrite(std::string_view relativePath, TargetDirectory targetDirectory) {
    // Checked before the path is resolved, because a "jar:" path would otherwise be taken for an
    // ordinary relative path and folders would be made for it.
    if (targetDirectory == TargetDirectory::ReadOnlyAssets) {
        Log::Error("You can't write to read-only assets in runtime!");
        return std::nullopt;
    }
    const std::string full = FileUtility::GetGlobalPathToFile(relativePath, targetDirectory);
    const fs::path path(full);
    // The target must name a file. "/data/" has no file name and is refused here, rather than
    // failing later at the rename.
    if (full.empty() || !path.has_filename() || path == path.root_path()) {
        Log::Error("Can't get parent directory of target path " + full);
        return std::nullopt;
    }
    // The path is already full, so the parent is passed as Global; resolving it against the target
    // directory again could prefix the folder twice. A bare file name has no parent and needs no
    // folder.
    if (path.has_parent_path() &&
        !FileUtility::CreateDirectory(path.parent_path().string(), TargetDirectory::Global))
        return std::nullopt;
    return path;
}

// Returns true when the call must stop, so callers return false on it.
bool RefuseReadOnly(TargetDirectory targetDirectory) {
    if (targetDirectory != TargetDirectory::ReadOnlyAssets)
        return false;
    Log::Error("You can't modify read-only assets in runtime!");
    return true;
}

// A view without a copy: the text must outlive the span.
std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

std::string FileUtility::GetGlobalPathToFile(std::string_view relativeFilePath,
                                             TargetDirectory targetDirectory) {
    using Engine::Application;
    switch (targetDirectory) {
    case TargetDirectory::Global:
        return std::string(relativeFilePath);
    case TargetDirectory::DataPath:
        return Join(Application::DataPath, relativeFilePath);
    case TargetDirectory::PersistentDataPath:
        return Join(Application::PersistentDataPath, relativeFilePath);
    case TargetDirectory::Cache:
        return Join(Application::TemporaryCachePath, relativeFilePath);
    // The relative path must not start with "/": Join would then return it alone, without the
    // "jar:" prefix, and the asset lookup would give none.
    case TargetDirectory::ReadOnlyAssets:
        return Join(Format("jar:file://{0}!/assets", Application::DataPath), relativeFilePath);
    }
    // Reached only with a number cast to the enumeration that matches none of its members.
    Exceptions::Throw(ArgumentOutOfRangeException(
        "targetDirectory",
        Format("Specified argument was out of the range of valid values. Actual value was {0}.",
               static_cast<std::int32_t>(targetDirectory))));
    return {};
}

// For a read-only asset the contents are really loaded, so the answer agrees with the read
// methods, for which an empty asset is missing. An ordinary empty file does exist.
bool FileUtility::FileExists(std::string_view relativePath, TargetDirectory targetDirectory) {
    const std::string path = GetGlobalPathToFile(relativePath, targetDirectory);
    if (targetDirectory == TargetDirectory::ReadOnlyAssets)
        return ReadReadOnlyAsset(path).has_value();
    return !path.empty() && IsRegularFile(path);
}

bool FileUtility::DirectoryExists(std::string_view relativeDirectory, TargetDirectory targetDirectory) {
    const std::string path = GetGlobalPathToFile(relativeDirectory, targetDirectory);
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

std::optional<FileUtility::Bytes> FileUtility::ReadBinaryFile(std::string_view relativePath,
                                                              TargetDirectory targetDirectory) {
    const std::string path = GetGlobalPathToFile(relativePath, targetDirectory);
    std::string data;
    if (targetDirectory == TargetDirectory::ReadOnlyAssets) {
        auto asset = ReadReadOnlyAsset(path);
        if (!asset)
            return std::nullopt;
        data = std::move(*asset);
    } else if (path.empty() || !IsRegularFile(path) || !ReadWholeFile(path, data)) {
        return std::nullopt;
    }
    // An empty ordinary file gives an engaged, empty result, which callers must tell apart from
    // none.
    return Bytes(data.begin(), data.end());
}

std::optional<std::string> FileUtility::ReadTextFile(std::string_view relativePath,
                                                     TargetDirectory targetDirectory) {
    const std::string path = GetGlobalPathToFile(relativePath, targetDirectory);
    std::string data;
    if (targetDirectory == TargetDirectory::ReadOnlyAssets) {
        auto asset = ReadReadOnlyAsset(path);
        if (!asset)
            return std::nullopt;
        // Line by line, as the package's reader gives it: "\r\n", "\r" and "\n" end a line, and
        // every line ends with "\n".
        std::string_view text = *asset;
        if (text.substr(0, ByteOrderMark.size()) == ByteOrderMark)
            text.remove_prefix(ByteOrderMark.size());
        // "a\r\nb" becomes "a\nb\n": the first line ends at index 1, the pair moves `i` to 3, and
        // "b" runs to the end and still gets its "\n". A text that already ends in a line break
        // gets no extra line, because `i` then equals the size.
        for (std::size_t i = 0; i < text.size();) {
            const auto end = text.find_first_of("\r\n", i);
            data.append(text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
            data.push_back('\n');
            if (end == std::string_view::npos)
                break;
            // "\r\n" counts as one line end and skips two characters; stepping by one would add an
            // empty line after each.
            i = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        }
        return data;
    }
    // Unlike assets, ordinary files keep their line endings exactly as stored.
    if (path.empty() || !IsRegularFile(path) || !ReadWholeFile(path, data))
        return std::nullopt;
    if (std::string_view(data).substr(0, ByteOrderMark.size()) == ByteOrderMark)
        data.erase(0, ByteOrderMark.size());
    return data;
}

bool FileUtility::WriteBinaryFile(std::string_view relativePath, std::span<const std::uint8_t> data,
                                  TargetDirectory targetDirectory) {
    const auto path = PrepareWrite(relativePath, targetDirectory);
    return path && WriteAtomically(*path, data);
}

bool FileUtility::WriteTextFile(std::string_view relativePath, std::string_view data,
                                TargetDirectory targetDirectory) {
    // The bytes are written as given, with no byte-order mark added and no line ending changed.
    return WriteBinaryFile(relativePath, AsBytes(data), targetDirectory);
}

void FileUtility::WriteBinaryFileAsync(std::string_view relativePath, Bytes data,
                                       TargetDirectory targetDirectory, WriteCallback callback) {
    // The checks and the making of the folder run on the calling thread. When they fail, the
    // callback is called with false right here, before this method returns, so it must not rely on
    // being on another thread.
    auto path = PrepareWrite(relativePath, targetDirectory);
    if (!path) {
        if (callback)
            callback(false);
        return;
    }
    // The thread owns the path, the data and the callback, since it is detached and may outlive
    // the caller's variables. Nothing joins it, so whatever the callback refers to must live until
    // it has run.
    std::thread([path = std::move(*path), data = std::move(data), callback = std::move(callback)] {
        const bool success = WriteAtomically(path, data);
        if (callback)
            callback(success);
    }).detach();
}

void FileUtility::WriteTextFileAsync(std::string_view relativePath, std::string data,
                                     TargetDirectory targetDirectory, WriteCallback callback) {
    WriteBinaryFileAsync(relativePath, Bytes(data.begin(), data.end()), targetDirectory, std::move(callback));
}

bool FileUtility::CreateDirectory(std::string_view relativePath, TargetDirectory targetDirectory) {
    if (RefuseReadOnly(targetDirectory))
        return false;
    const std::string path = GetGlobalPathToFile(relativePath, targetDirectory);
    std::error_code error;
    // One test with two results: an empty path gives false, and a folder that is already there
    // gives true without further work.
    if (path.empty() || fs::is_directory(path, error))
        return !path.empty();
    fs::create_directories(path, error);
    // Only the error decides. A folder that another thread made in the meantime sets none and
    // counts as success.
    if (error) {
        Log::ErrorFormat("Can't create directory {0}: {1}", path, error.message());
        return false;
    }
    return true;
}

bool FileUtility::DeleteFile(std::string_view relativePath, TargetDirectory targetDirectory) {
    if (RefuseReadOnly(targetDirectory))
        return false;
    const std::string path = GetGlobalPathToFile(relativePath, targetDirectory);
    // A missing file and a folder both end here with false and no log entry.
    if (path.empty() || !IsRegularFile(path))
        return false;
    std::error_code error;
    fs::remove(path, error);
    if (error) {
        Log::ErrorFormat("Can't delete file {0}: {1}", path, error.message());
        return false;
    }
    return true;
}

bool FileUtility::DeleteDirectory(std::string_view relativePath, TargetDirectory targetDirectory) {
    if (RefuseReadOnly(targetDirectory))
        return false;
    const std::string path = GetGlobalPathToFile(relativePath, targetDirectory);
    std::error_code error;
    // An empty relative path resolves to the target directory's own folder, except for Global,
    // where it stays empty and is refused here.
    if (path.empty() || !fs::is_directory(path, error))
        return false;
    // Removes the contents recursively. On an error, part of them may already be gone.
    fs::remove_all(path, error);
    if (error) {
        Log::ErrorFormat("Can't delete directory {0}: {1}", path, error.message());
        return false;
    }
    return true;
}

bool FileUtility::MoveFile(std::string_view oldRelativePath, std::string_view newRelativePath,
                           TargetDirectory targetDirectory) {
    if (RefuseReadOnly(targetDirectory))
        return false;
    const std::string from = GetGlobalPathToFile(oldRelativePath, targetDirectory);
    const std::string to = GetGlobalPathToFile(newRelativePath, targetDirectory);
    if (from.empty() || !IsRegularFile(from))
        return false;
    std::error_code error;
    // A rename would silently replace an existing file, so an occupied target is refused first.
    if (fs::exists(to, error)) {
        Log::Error("Cannot move file to the occupied path.");
        return false;
    }
    const fs::path target(to);
    if (to.empty() || !target.has_filename() || target == target.root_path()) {
        Log::Error("Can't get parent directory of target path " + to);
        return false;
    }
    // Made only after the source and target checks, so a refused move leaves no new folders
    // behind.
    if (target.has_parent_path() && !CreateDirectory(target.parent_path().string(), TargetDirectory::Global))
        return false;
    fs::rename(from, target, error);
    if (error) {
        Log::ErrorFormat("Can't move file {0} to {1}: {2}", from, to, error.message());
        return false;
    }
    return true;
}

std::string FileUtility::CombinePath(std::initializer_list<std::string_view> paths) {
    std::string combined;
    std::size_t index = 0;
    for (const std::string_view part : paths) {
        // Last by position, not by content: {"a", ""} gives "a/", because "a" is not the final
        // part and the empty one is then skipped, while {"", "b"} gives "b".
        const bool last = ++index == paths.size();
        if (part.empty())
            continue;
        combined.append(part);
        if (!last && part.back() != '/')
            combined.push_back('/');
    }
    return combined;
}

std::string FileUtility::FixPathFileProtocol(std::string_view filePath) {
    if (filePath.find("://") != std::string_view::npos)
        return std::string(filePath);
    return CombinePath({FileProtocol, filePath});
}

std::string FileUtility::GetFilePathInBaseApk(std::string_view path) {
    // Every run of [A-Za-z0-9_.] right after a "/" and right before ".apk" becomes "base".
    const auto allowed = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '.';
    };
    std::string result;
    // Everything before `copied` is already in the result; the text between replacements is
    // appended with the next match or after the loop.
    std::size_t copied = 0;
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos;
         slash = path.find('/', slash + 1)) {
        const std::size_t start = slash + 1;
        if (start < copied)
            continue;
        std::size_t runEnd = start;
        while (runEnd < path.size() && allowed(path[runEnd]))
            ++runEnd;
        // The longest run that ".apk" follows.
        for (std::size_t end = runEnd;; --end) {
            // The run itself includes ".apk", as dots and letters are allowed, so the search steps
            // back from its end. In "/x/split_config.x.apk!/a" the run stops at "!", four steps
            // back ".apk" matches, and "/x/base" is appended.
            if (path.substr(end, 4) == ".apk") {
                result.append(path.substr(copied, start - copied)).append("base");
                // Copying resumes at ".apk" itself, so the extension is kept.
                copied = end;
                break;
            }
            if (end == start)
                break;
        }
    }
    result.append(path.substr(copied));
    return result;
}

} // namespace Velmora::Utility
