#pragma once

#include <cstdint>

namespace Velmora::Utility {

// The letter case a label shows its text in.
enum class TextCaseFormat : std::int32_t {
    Raw = 0,
    UpperCase = 1,
    LowerCase = 2,
    SentenceCase = 3,
    TitleCase = 4
};

} // namespace Velmora::Utility
