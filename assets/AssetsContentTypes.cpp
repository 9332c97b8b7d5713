/*
 * Maps content types to file extensions through one small table and checks extensions against that
 * same table, so both directions stay in step.
 */
#include "assets/AssetsContentTypes.h"

#include <array>
#include <utility>

namespace Velmora::Assets {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 6> Table{{
    {"video/mp4", ".mp4"},
    {"text/html", ".html"},
    {"image/png", ".png"},
    {"image/gif", ".gif"},
    {"image/jpg", ".jpg"},
    {"image/jpeg", ".jpg"},
}};

} // namespace

std::string_view AssetsContentTypes::GetFileExtension(std::string_view contentType) {
    for (const auto& [type, extension] : Table)
        if (type == contentType)
            return extension;
    // An empty view stands for an unlisted type.
    return {};
}

bool AssetsContentTypes::IsKnownExtension(std::string_view fileExtension) {
    // Empty passes because GetFileExtension gives it for unlisted types: "text/plain" yields "",
    // which is accepted here.
    if (fileExtension.empty())
        return true;
    for (const auto& row : Table)
        if (row.second == fileExtension)
            return true;
    return false;
}

} // namespace Velmora::Assets
