#pragma once

#include <string>

namespace NativePlugins {

// The Android plug-in's utility class: the device's country as an ISO 3166-1 alpha-3 code.
class INativeUtility {
public:
    static constexpr const char* ClassName = "com.tarnwick.plugins.utility.NativeUtility";

    virtual ~INativeUtility() = default;
    [[nodiscard]] virtual std::string getISO3Country() = 0;
};

class PluginCatalogue;
void RegisterNativeUtilityPlugin(PluginCatalogue& catalogue);

// The device locale's country as the simulation's answer; "" when the locale has none.
class SimulatedNativeUtility final : public INativeUtility {
public:
    std::string getISO3Country() override;
};

} // namespace NativePlugins
