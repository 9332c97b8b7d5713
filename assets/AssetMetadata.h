#pragma once

#include <cstdint>
#include <string>

namespace Velmora::Assets {

// The content of a cached file's side file (".meta"), stored as compact JSON in field order.
struct AssetMetadata final {
    std::uint32_t fileVersion = 0;
    // As the server reported it; empty when it sent none.
    std::string mimeType;
    // ".png", ".jpg", ... or "" (one of the content-type table's extensions).
    std::string fileExtension;
};

} // namespace Velmora::Assets
