// The SDK's local configuration is a property list read from the resources: any bytes give either
// values or an error, never both, and never a crash.
#include "runtime/platform/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = Runtime::ReadPropertyListDictionary(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!result.error.empty() && !result.values.empty())
        __builtin_trap();
    return 0;
}
