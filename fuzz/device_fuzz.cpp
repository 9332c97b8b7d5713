// The device facts parse what the environment, /proc and the command line hand over: locale names,
// meminfo text and flag values. Every fact a flag is accepted with must be finite and in range,
// alone and laid over the facts of the flags before it.
#include "runtime/platform/Device.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void CheckFacts(const Runtime::Device& device) {
    const auto& area = device.safeArea;
    if (device.screenWidth <= 0 || device.screenHeight <= 0 || !std::isfinite(device.dpi) ||
        device.dpi < Runtime::Device::kMinimumDpi || device.dpi > Runtime::Device::kMaximumDpi ||
        device.systemMemoryMegabytes < 0)
        __builtin_trap();
    if (!std::isfinite(area.x) || !std::isfinite(area.y) || !std::isfinite(area.width) ||
        !std::isfinite(area.height) || area.x < 0.0f || area.y < 0.0f || area.width < 0.0f ||
        area.height < 0.0f || area.x + area.width > static_cast<float>(device.screenWidth) + 0.5f ||
        area.y + area.height > static_cast<float>(device.screenHeight) + 0.5f)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto locale = Runtime::ParseLocale(text)) {
        if (locale->language.size() < 2 || locale->language.size() > 3 || locale->country.size() > 3)
            __builtin_trap();
    }
    if (const auto megabytes = Runtime::ParseMemInfoMegabytes(text); megabytes && *megabytes < 0)
        __builtin_trap();

    Runtime::Device device;
    Runtime::Device layered;
    std::string error;
    for (const std::string_view flag : Runtime::Device::FlagNames) {
        Runtime::Device alone;
        if (alone.ApplyFlag(flag, text, error))
            CheckFacts(alone);
        else if (error.empty())
            __builtin_trap();
        error.clear();
        if (layered.ApplyFlag(flag, text, error))
            CheckFacts(layered);
        error.clear();
    }
    // The same value split in two, as a screen and then a safe area.
    const std::size_t half = size / 2;
    if (device.ApplyFlag("--screen", text.substr(0, half), error))
        if (device.ApplyFlag("--safe-area", text.substr(half), error))
            CheckFacts(device);
    return 0;
}
