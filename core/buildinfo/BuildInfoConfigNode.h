#pragma once

#include "core/config/ConfigNode.h"
#include "core/time/DateTime.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Velmora {

// The node "BuildInfo": product, version, number and time of the build, written into the
// document by the build tooling (UpdateBuildInfo). The build time is kept as invariant-culture
// text ("01/02/2024 13:45:00"); DateTime is that text parsed by Init, not stored.
class BuildInfoConfigNode : public Config::ConfigNode {
public:
    static constexpr const char* ConfigKey = "BuildInfo";
    static constexpr const char* DefaultNodeFileName = "Build Info Config Node";

    std::string infoString = "N/A";
    std::string version;
    std::int32_t build = 0;
    std::string dateTimeText;

    [[nodiscard]] std::string Key() const override { return ConfigKey; }

    [[nodiscard]] const std::string& InfoString() const { return infoString; }
    void InfoString(std::string value) { infoString = std::move(value); }
    // The minimum date-time until Init has read a valid text.
    [[nodiscard]] Velmora::DateTime DateTime() const { return dateTime_; }
    void DateTime(Velmora::DateTime value) { dateTime_ = value; }

    void Init();
    void UpdateBuildInfo(std::string_view productName, std::string_view buildVersion,
                         std::int32_t buildNumber, std::string_view buildDate,
                         Velmora::DateTime buildDateTime);

    // The invariant culture's general date-time text: MM/dd/yyyy HH:mm:ss.
    [[nodiscard]] static std::string InvariantText(Velmora::DateTime value);

private:
    Velmora::DateTime dateTime_{};
};

} // namespace Velmora
