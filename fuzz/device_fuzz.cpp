// The device facts parse what the environment, /proc and the command line hand over: locale names,
// meminfo text and flag values.
#include "runtime/platform/Device.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto locale = Runtime::ParseLocale(text)) {
        if (locale->language.size() < 2 || locale->language.size() > 3 || locale->country.size() > 3)
            __builtin_trap();
    }
    (void)Runtime::ParseMemInfoMegabytes(text);

    Runtime::Device device;
    std::string error;
    for (const std::string_view flag : Runtime::Device::FlagNames) {
        if (device.ApplyFlag(flag, text, error) && (device.safeArea.x + device.safeArea.width >
                                                        static_cast<float>(device.screenWidth) + 0.5f))
            __builtin_trap();
    }
    return 0;
}
