/*
 * Works out the application's folders, creates the writable ones and holds the set in use for the
 * process. Resolve only builds paths and touches no disk; CreateAll does that separately. Until
 * SetCurrentFolders is called, CurrentFolders returns four empty paths.
 */
#include "runtime/platform/Folders.h"

#include <cstdlib>
#include <system_error>
#include <utility>

namespace Runtime {
namespace {

std::filesystem::path FromEnvironment(const char* variable, const char* fallbackBelowHome) {
    // The XDG rules have relative paths ignored; testing for a leading slash rejects those and an
    // empty value alike.
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/')
        return value;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : "/tmp") / fallbackBelowHome;
}

Folders& Current() {
    static Folders folders;
    return folders;
}

} // namespace

Folders Folders::Resolve(const std::optional<std::filesystem::path>& dataDir,
                         const std::filesystem::path& resourcesDir) {
    Folders folders;
    if (dataDir) {
        folders.data = *dataDir;
        folders.cache = *dataDir / "cache";
    } else {
        folders.data = FromEnvironment("XDG_DATA_HOME", ".local/share") / "rovanto";
        folders.cache = FromEnvironment("XDG_CACHE_HOME", ".cache") / "rovanto";
    }
    folders.persistent = folders.data;
    folders.readOnlyAssets = resourcesDir / "StreamingAssets";
    return folders;
}

bool Folders::CreateAll(std::string* error) const {
    const std::pair<const char*, const std::filesystem::path*> folders[] = {
        {"data", &data}, {"persistent data", &persistent}, {"cache", &cache}};
    for (const auto& [name, folder] : folders) {
        // The error_code overloads report failure without throwing. A folder that already exists
        // is no error, so repeated calls succeed.
        std::error_code code;
        std::filesystem::create_directories(*folder, code);
        std::string reason = code ? code.message() : std::string();
        // Replaces the system's message with a clearer one when a file occupies the path.
        if (std::error_code status; std::filesystem::exists(*folder, status) &&
                                    !std::filesystem::is_directory(*folder, status))
            reason = "it is a file, not a folder";
        if (reason.empty())
            continue;
        if (error != nullptr)
            *error = std::string("the ") + name + " folder '" + folder->string() + "': " + reason;
        // Stops at the first failure; folders later in the list are not attempted.
        return false;
    }
    return true;
}

const Folders& CurrentFolders() { return Current(); }

// Assigns into the same static object, so references from CurrentFolders stay valid and show the
// new paths.
void SetCurrentFolders(Folders folders) { Current() = std::move(folders); }

} // namespace Runtime
