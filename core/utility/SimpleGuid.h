#pragma once

#include <string>
#include <string_view>

namespace Velmora {

// Short identifiers over 62 characters, random or as a counting sequence in the order of Chars
// (the successor of "09" is "0A", of "0z" is "10", of "zz" is "000").
class SimpleGuid {
public:
    static constexpr std::string_view Chars =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

    [[nodiscard]] static std::string NewGuid(int length);
    [[nodiscard]] static std::string FirstGuid(int length);
    // maxLength below 1 is no limit; a successor longer than maxLength is an InvalidOperationException.
    [[nodiscard]] static std::string NextGuid(std::string_view previous, int maxLength = -1);
    [[nodiscard]] static std::string NextGuidOfLength(std::string_view previous, int length);
};

} // namespace Velmora
