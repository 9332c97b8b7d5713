#pragma once

#include <string_view>

#if __has_include(<source_location>)
#include <source_location>
#endif

namespace Velmora {

// Where a call came from: the qualified name of the calling function, taken as a default argument
// at the call site. Compilers whose library lacks std::source_location give the bare function name.
struct SourceSite {
#if defined(__cpp_lib_source_location)
    static constexpr SourceSite
    Current(std::source_location where = std::source_location::current()) noexcept {
        return SourceSite{where.function_name()};
    }
#else
    static constexpr SourceSite Current(const char* function = __builtin_FUNCTION()) noexcept {
        return SourceSite{function};
    }
#endif
    // The function's signature as the compiler spells it ("void Velmora::Data::DataService::SaveAll()").
    const char* function = "";
};

} // namespace Velmora
