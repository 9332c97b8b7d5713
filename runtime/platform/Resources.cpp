/*
 * Turns a resource name into an existing file below a root folder and reads it whole into memory.
 * Both loaders go through Find, which checks the name before it touches the disk. One shared
 * instance is built on first use from the folder beside the executable and can be replaced. The
 * replacement destroys the old object, so a reference obtained earlier must not be used
 * afterwards.
 */
#include "runtime/platform/Resources.h"

#include "runtime/base/Log.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

namespace Runtime {
namespace {

// An empty file gives an empty container, not none.
template <typename Container> std::optional<Container> ReadWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    Container bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return std::nullopt;
    return bytes;
}

} // namespace

Resources::Resources(std::filesystem::path root) : root_(std::move(root)) {}

bool Resources::IsSafePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos)
        return false;
    // Running while start <= size catches a trailing slash: in "a/" the second pass starts at 2,
    // which is the size, and finds an empty part. Without one, end + 1 lies beyond the size and
    // the loop ends.
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::filesystem::path> Resources::Find(std::string_view path) const {
    if (!IsSafePath(path)) {
        WriteLog(LogLevel::Error, "The resource path '" + std::string(path) +
                                      "' is refused: it must be relative, without '.', '..' or empty parts.");
        return std::nullopt;
    }
    const std::string base = (root_ / std::filesystem::path(path)).string();
    std::error_code error;
    for (const std::string_view extension : Extensions) {
        std::filesystem::path candidate = base;
        // Appended rather than replaced, so a dot in the name survives: "v1.2" is tried as
        // "v1.2.json".
        candidate += extension;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path) const {
    const auto file = Find(path);
    return file ? ReadWhole<std::string>(*file) : std::nullopt;
}

std::optional<std::vector<std::uint8_t>> Resources::LoadBytes(std::string_view path) const {
    const auto file = Find(path);
    return file ? ReadWhole<std::vector<std::uint8_t>>(*file) : std::nullopt;
}

std::filesystem::path Resources::BesideExecutable() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // If the link cannot be read, the working folder takes the place of the executable's folder.
    if (error)
        return std::filesystem::current_path(error) / "resources";
    return executable.parent_path() / "resources";
}

namespace {
std::unique_ptr<Resources>& CurrentSlot() {
    static std::unique_ptr<Resources> current = std::make_unique<Resources>(Resources::BesideExecutable());
    return current;
}
} // namespace

const Resources& CurrentResources() {
    return *CurrentSlot();
}

void SetCurrentResources(Resources resources) {
    CurrentSlot() = std::make_unique<Resources>(std::move(resources));
}

} // namespace Runtime
