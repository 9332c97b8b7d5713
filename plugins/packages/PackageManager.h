#pragma once

#include <string>
#include <string_view>

namespace NativePlugins {

// The Android package manager of the current activity, for installed-app checks.
class IPackageManager {
public:
    static constexpr const char* ClassName = "android.content.pm.PackageManager";
    static constexpr const char* GetLaunchIntentForPackageMethod = "getLaunchIntentForPackage";

    virtual ~IPackageManager() = default;
    // Whether the package has a launch intent (is installed). Throws when the query fails.
    [[nodiscard]] virtual bool getLaunchIntentForPackage(std::string_view packageName) = 0;
};

// Answers from the device facts (`--installed-apps`); a scenario answer with the outcome "throws"
// makes the query fail, "success" answers from the device.
class SimulatedPackageManager final : public IPackageManager {
public:
    [[nodiscard]] bool getLaunchIntentForPackage(std::string_view packageName) override;
};

} // namespace NativePlugins
