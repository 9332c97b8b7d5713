#pragma once

#include "core/config/ConfigNode.h"
#include "services/privacy/ConsentTypes.h"

#include <string>
#include <vector>

namespace Velmora::Privacy::Configuration {

struct ConsentTypeViewConfiguration {
    ConsentType consentType = ConsentType::None;
    // Full type name of an `IConsentView` class.
    std::string consentViewTypeName;
    bool askForConsentAutomatically = false;
};

// Which views ask for which consents, the management view and the store.
class ConsentConfigNode : public Config::ConfigNode {
public:
    static constexpr const char* ConfigKey = "consent";
    static constexpr const char* DefaultNodeFileName = "Consent Config Node";

    std::vector<ConsentTypeViewConfiguration> consentTypeViewConfigurations;
    std::string consentManagementViewTypeName;
    std::string consentStatusDataTypeName;
    // Seconds a store may take to become readable before requests go on with `Unknown`.
    float storeWaitTimeout = 10.0f;

    [[nodiscard]] std::string Key() const override { return ConfigKey; }
};

} // namespace Velmora::Privacy::Configuration
