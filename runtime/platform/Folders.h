#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace Runtime {

// Where the application keeps its files. `data` holds the preferences store, `persistent` the
// files the framework writes (configuration patches, dumps), `cache` what can be fetched again,
// `readOnlyAssets` what ships beside the binary.
struct Folders {
    std::filesystem::path data;
    std::filesystem::path persistent;
    std::filesystem::path cache;
    std::filesystem::path readOnlyAssets;

    // From the XDG base directories ($XDG_DATA_HOME/rovanto, $XDG_CACHE_HOME/rovanto), or all
    // below `dataDir` when one is given (data in it, cache in dataDir/cache).
    static Folders Resolve(const std::optional<std::filesystem::path>& dataDir,
                           const std::filesystem::path& resourcesDir);

    // Creates the writable folders; false when one cannot be made, with `error` (when given)
    // naming that folder and the reason.
    [[nodiscard]] bool CreateAll(std::string* error = nullptr) const;
};

// The folders of this run; set once by the application at start, replaceable by tests.
const Folders& CurrentFolders();
void SetCurrentFolders(Folders folders);

} // namespace Runtime
