#pragma once

#include "core/metadata/ApplicationMetadataConfigNode.h"
#include "core/metadata/IApplicationMetadataService.h"
#include "core/services/CoreService.h"

#include <memory>
#include <string>

namespace Velmora::Metadata {

// Answers from the "core_applicationMetadata" node: the address of the entry for the device's
// language (SystemLocaleProvider), else the node's default address. The mobile layout is asked
// for with the query "layout=mobile", added with "&" to an address that has a query already; an
// empty address stays empty.
class ApplicationMetadataService final : public CoreService, public IApplicationMetadataService {
public:
    static constexpr const char* MobileViewUrlSuffix = "?layout=mobile";
    // The application identifier of this build (the package name on a phone).
    static constexpr const char* EngineApplicationIdentifier = "rovanto";

    [[nodiscard]] const std::string& StoreApplicationIdentifier() const override {
        return engineApplicationIdentifier_;
    }
    [[nodiscard]] std::string GetPrivacyPolicyUrl() const override { return GetPrivacyPolicyUrl(false); }
    [[nodiscard]] std::string GetPrivacyPolicyUrl(bool shouldGetMobileView) const override;
    [[nodiscard]] std::string GetTermsOfServiceUrl() const override { return GetTermsOfServiceUrl(false); }
    [[nodiscard]] std::string GetTermsOfServiceUrl(bool shouldGetMobileView) const override;

    [[nodiscard]] const std::shared_ptr<ApplicationMetadataConfigNode>& ConfigNode() const {
        return configNode_;
    }

protected:
    void OnInitialize() override;
    void OnDeinitialize() override {}

private:
    [[nodiscard]] std::string Url(std::string LocalizedPrivacyPolicyUrls::*localized,
                                  std::string ApplicationMetadataConfigNode::*fallback,
                                  bool mobileView) const;

    std::shared_ptr<ApplicationMetadataConfigNode> configNode_;
    std::string engineApplicationIdentifier_;
};

} // namespace Velmora::Metadata
