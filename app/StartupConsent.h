#pragma once

namespace Rovanto {

// Until the boot scene asks for them, the game asks for the privacy-policy and analytics consents
// once the framework has started, while the privacy policy is not accepted yet.
void AskForStartupConsent();

} // namespace Rovanto
