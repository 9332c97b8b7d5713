/*
 * Requests privacy-policy and analytics consent together, unless the service is absent or the
 * privacy policy is already granted; a failed request is only logged.
 */
#include "app/StartupConsent.h"

#include "core/Core.h"
#include "core/logging/Log.h"
#include "services/privacy/IConsentService.h"

namespace Rovanto {

void AskForStartupConsent() {
    using namespace Velmora::Privacy;
    auto* consent = Velmora::Core::GetService<IConsentService>();
    // The analytics status is not looked at: a granted policy skips both.
    if (consent == nullptr || consent->GetConsentStatus(ConsentType::PrivacyPolicy) == ConsentStatus::Granted)
        return;
    consent->AskForConsentAsync(ConsentType::PrivacyPolicy | ConsentType::Analytics, [](ConsentViewResult result) {
        if (!result.Succeeded())
            Velmora::Log::WarningFormat("The start-up consent request failed: {0}", result.Error);
    });
}

} // namespace Rovanto
