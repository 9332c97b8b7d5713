#pragma once

#include "runtime/objects/Component.h"

#include <string>
#include <string_view>

namespace Tarnwick::Oxbrel {

// The two-letter code of one of the countries the SDK knows by its three-letter code, in any case;
// "" for any other text.
[[nodiscard]] std::string ConvertISO3ToISO2(std::string_view iso3);

// The device's country as a two-letter code, from the native utility's three-letter one; "" when
// the plug-in is missing or the country is not one the SDK knows.
class DeviceRegionMechanism final : public Runtime::Cloneable<DeviceRegionMechanism> {
public:
    [[nodiscard]] std::string GetDeviceLocalization() const;
};

// Whether applications are installed, through the package manager; a failing query answers false.
class WhitelistMechanism final : public Runtime::Cloneable<WhitelistMechanism> {
public:
    static constexpr const char* FacebookPackages[] = {"com.facebook.orca", "com.facebook.mlite", "com.facebook.lite",
                                                       "com.facebook.katana"};

    [[nodiscard]] static WhitelistMechanism* instance();
    void Initialize();
    ~WhitelistMechanism() override;

    [[nodiscard]] bool IsFbInstalled() const;
    [[nodiscard]] bool HasApp(const std::string& productName) const;
};

} // namespace Tarnwick::Oxbrel
