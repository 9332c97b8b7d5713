#pragma once

#include "core/config/ConfigNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velmora::Metadata {

// The addresses for one language (a two-letter code, compared ignoring case).
struct LocalizedPrivacyPolicyUrls {
    std::string isoLanguageCode;
    std::string privacyPolicyUrl;
    std::string termsOfServiceUrl;
};

// The node "core_applicationMetadata": default and per-language addresses and store facts.
class ApplicationMetadataConfigNode : public Config::ConfigNode {
public:
    static constexpr const char* ConfigKey = "core_applicationMetadata";
    static constexpr const char* DefaultAssetName = "Application Metadata Config Node";
    // The maker's attribution report endpoint, and the address it had before.
    static constexpr const char* DefaultAdvertisingAttributionReportEndpoint =
        "https://attribution.tarnwick.example/v2/report";
    static constexpr const char* FormerAdvertisingAttributionReportEndpoint =
        "https://attribution.tarnwick.example/v1/report";

    std::int32_t companyIndex = 0;
    std::string termsOfServiceUrl;
    std::string privacyPolicyUrl;
    std::vector<LocalizedPrivacyPolicyUrls> localizedUrls;
    std::string advertisingAttributionReportEndpoint = DefaultAdvertisingAttributionReportEndpoint;
    std::string appStoreId;

    [[nodiscard]] std::string Key() const override { return ConfigKey; }
    // Moves a node that still holds the former endpoint to the current one; whether it did.
    bool UpgradeVersion();
};

} // namespace Velmora::Metadata
