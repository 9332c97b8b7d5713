/*
 * Finds an installed font by its bare file name. FontFolders lists the places to look in order of
 * preference, and FindFontFile walks each one recursively until a regular file matches. Folders
 * that are missing or cannot be read are passed over without an error.
 */
#include "runtime/text/FontLocator.h"

#include <cstdlib>
#include <system_error>
#include <vector>

namespace Runtime {

namespace {

std::vector<std::filesystem::path> FontFolders() {
    std::vector<std::filesystem::path> folders;
    // A non-empty XDG_DATA_HOME replaces the HOME folder rather than adding to it; with neither
    // set, the system folders remain.
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome)
        folders.emplace_back(std::filesystem::path(dataHome) / "fonts");
    else if (const char* home = std::getenv("HOME"); home && *home)
        folders.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
    folders.emplace_back("/usr/local/share/fonts");
    folders.emplace_back("/usr/share/fonts");
    return folders;
}

} // namespace

std::optional<std::filesystem::path> FindFontFile(std::string_view fileName) {
    // The comparison below is against a single path component, so a name with a slash could not
    // match.
    if (fileName.empty() || fileName.find('/') != std::string_view::npos)
        return std::nullopt;
    for (const auto& folder : FontFolders()) {
        // A missing folder sets this at construction, which ends the loop before its first pass
        // and moves on to the next folder.
        std::error_code error;
        // Sorted by nothing but the folder walk; the first hit wins, and names are unique in practice.
        for (std::filesystem::recursive_directory_iterator
                 it(folder, std::filesystem::directory_options::skip_permission_denied, error),
             end;
             !error && it != end; it.increment(error)) {
            if (it->path().filename() == fileName && it->is_regular_file(error))
                return it->path();
        }
    }
    return std::nullopt;
}

} // namespace Runtime
