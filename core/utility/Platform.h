#pragma once

#include "core/base/Event.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace Velmora {

// The platform this build was made for, read from the text resource
// "Core/BuildDefines/platformInfo" that the build ships (a decimal number).
class Platform {
public:
    static constexpr std::int32_t MissingPlatformFile = -2;
    static constexpr std::int32_t Unknown = 0;
    static constexpr std::int32_t iOS = 1;
    static constexpr std::int32_t tvOS = 2;
    static constexpr std::int32_t Android = 3;
    static constexpr std::int32_t Amazon = 4;
    static constexpr std::int32_t Windows = 5;
    static constexpr std::int32_t WSAPlayer = 5;
    static constexpr std::int32_t macOS = 7;
    static constexpr std::int32_t WindowsStandalone = 8;
    static constexpr std::int32_t Linux = 9;
    static constexpr std::int32_t WebGL = 10;
    static constexpr std::int32_t SamsungTV = 11;
    static constexpr std::int32_t Switch = 12;
    static constexpr std::array<std::int32_t, 11> AllPlatforms{1, 2, 4, 3, 5, 7, 8, 9, 10, 11, 12};
    static constexpr std::string_view CoreResourcesPath = "Assets/Core/Resources/";
    static constexpr std::string_view PlatformFileResourcePath = "Core/BuildDefines/platformInfo";

    // Read once; a missing file (MissingPlatformFile) is looked up again on every read, a text that
    // is no number gives Unknown.
    [[nodiscard]] static std::int32_t Current();
    [[nodiscard]] static std::string_view CurrentPlatformName();
    [[nodiscard]] static std::string_view GetPlatformName(std::int32_t platform);
    static void ReloadCurrentPlatformFile();

    // Raised by tools that switch the target platform; nothing in the running game does.
    static Event<std::int32_t>& platformChanged();
};

} // namespace Velmora
