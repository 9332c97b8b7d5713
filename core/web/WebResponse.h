#pragma once

#include <cstdint>
#include <string>

namespace Velmora::Web {

// The end of one WebRequest: the answer's text and HTTP status, or why there was none.
struct WebResponse {
    std::string cachedText;
    std::string message;
    std::int32_t code = 0;
    bool success = false;

    [[nodiscard]] const std::string& Text() const { return cachedText; }
};

} // namespace Velmora::Web
