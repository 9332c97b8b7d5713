#pragma once

#include "core/base/Event.h"
#include "core/services/ICoreServiceBase.h"
#include "services/privacy/ConsentTypes.h"
#include "services/privacy/IConsentView.h"

namespace Velmora::Privacy {

// The player's privacy consents: one status per type, asked for through the configured views, each
// change announced. Found through `Core::GetService<IConsentService>()`. Main thread.
//
// The privacy gate rests on it: nothing is tracked and no identifier leaves the device before the
// consent it needs is `Granted`. Whoever waits for the privacy answer goes on at the request's
// callback or at a `PrivacyPolicy` change, never at the `AdvertisingIdentifier` report, which the
// identifier service may raise before any view has closed.
class IConsentService : public virtual ICoreService {
public:
    // (type, new status) for each stored change a request or the management view applied, and for
    // each change the advertising-identifier service reports.
    [[nodiscard]] virtual Event<ConsentType, ConsentStatus>& ConsentStatusChanged() = 0;
    // A single type's status; a mask, `None` or `All` is refused with a warning and reads `Unknown`.
    [[nodiscard]] virtual ConsentStatus GetConsentStatus(ConsentType type) const = 0;
    // Stores the status for every type of the mask, without events and without saving.
    virtual void SetConsentStatus(ConsentType mask, ConsentStatus status) = 0;
    // Shows the views of the mask's types in priority order; the callback gets every answered state,
    // or the first error (nothing is then stored).
    virtual void AskForConsentAsync(ConsentType mask, ConsentViewCallback callback) = 0;
    virtual void OpenConsentManagementAsync(ConsentViewCallback callback) = 0;
};

} // namespace Velmora::Privacy
