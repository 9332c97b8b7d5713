#pragma once

#include "core/config/ConfigNode.h"
#include "services/privacy/ConsentTypes.h"

#include <string>

namespace Velmora::AdvertisingId {

class AdvertisingIdConfigNode : public Config::ConfigNode {
public:
    static constexpr const char* ConfigKey = "advertising_id";
    static constexpr const char* DefaultNodeFileName = "Advertising ID Config Node";

    bool maskAdvertisingIdConsentValueWhenNotRequired = true;
    Privacy::ConsentStatus editorAdvertisingIdConsentStatus = Privacy::ConsentStatus::Granted;
    std::string editorAdvertisingId;
    // Seconds a request waits for the plug-in before it answers "timeout"; 0 waits for ever.
    float fetchTimeout = 5.0f;

    AdvertisingIdConfigNode();
    [[nodiscard]] std::string Key() const override { return ConfigKey; }
};

} // namespace Velmora::AdvertisingId
