#pragma once

#include "core/services/ICoreServiceBase.h"

#include <string>

namespace Velmora::Metadata {

// The application's store identifier and the addresses of its privacy policy and terms of
// service in the device's language, reached through Core::GetService.
class IApplicationMetadataService : public virtual ICoreService {
public:
    [[nodiscard]] virtual const std::string& StoreApplicationIdentifier() const = 0;
    [[nodiscard]] virtual std::string GetPrivacyPolicyUrl() const = 0;
    [[nodiscard]] virtual std::string GetPrivacyPolicyUrl(bool shouldGetMobileView) const = 0;
    [[nodiscard]] virtual std::string GetTermsOfServiceUrl() const = 0;
    [[nodiscard]] virtual std::string GetTermsOfServiceUrl(bool shouldGetMobileView) const = 0;
};

} // namespace Velmora::Metadata
