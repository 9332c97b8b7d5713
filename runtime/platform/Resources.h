#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime {

// The read-only files that ship with the game, in the resources folder beside the binary.
//
// Callers name a resource by its path below that folder without extension, with "/" between
// folders: "Core/config" finds "Core/config.json". The extensions are tried in the order of
// `Extensions`, the bare name last, and the first regular file wins, so a name that is ambiguous
// always resolves the same way. A missing resource is no error (none is returned); a path that
// could leave the folder (absolute, "..", empty parts, NUL) is refused with an error log line.
class Resources {
public:
    static constexpr std::array<std::string_view, 12> Extensions = {
        ".json", ".txt", ".bytes", ".xml", ".plist", ".csv", ".png", ".jpg", ".ogg", ".wav", ".ttf", ""};

    explicit Resources(std::filesystem::path root);

    [[nodiscard]] const std::filesystem::path& Root() const { return root_; }
    // "StreamingAssets" below the root: files read by their full name, with extension.
    [[nodiscard]] std::filesystem::path ReadOnlyAssetsFolder() const { return root_ / "StreamingAssets"; }

    [[nodiscard]] std::optional<std::filesystem::path> Find(std::string_view path) const;
    [[nodiscard]] std::optional<std::string> LoadText(std::string_view path) const;
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view path) const;

    // Whether `path` stays inside the folder it is looked up in.
    [[nodiscard]] static bool IsSafePath(std::string_view path);

    // "resources" beside the running executable.
    [[nodiscard]] static std::filesystem::path BesideExecutable();

private:
    std::filesystem::path root_;
};

// The resources of this run: beside the executable unless the application (a flag) or a test
// points elsewhere.
const Resources& CurrentResources();
void SetCurrentResources(Resources resources);

} // namespace Runtime
