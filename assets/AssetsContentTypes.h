#pragma once

#include <string_view>

namespace Velmora::Assets {

// The content types a downloaded file is named after: the "Content-Type" header compared exactly
// and case-sensitively, so a type with parameters ("image/png; charset=...") gets no extension.
class AssetsContentTypes {
public:
    // ".mp4", ".html", ".png", ".gif", ".jpg", or "" for anything else.
    [[nodiscard]] static std::string_view GetFileExtension(std::string_view contentType);
    // Whether the extension is one the table gives ("" included).
    [[nodiscard]] static bool IsKnownExtension(std::string_view fileExtension);
};

} // namespace Velmora::Assets
