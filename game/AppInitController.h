#pragma once

#include "runtime/objects/Component.h"
#include "services/privacy/ConsentTypes.h"

#include <functional>

namespace Velmora::Privacy {
class IConsentService;
}

namespace Game {

// The boot scene's one object: it starts the framework, settles the player's privacy consent and
// then loads the game scene (build index 1). Nothing else starts the game scene.
//
// The game scene loads once, on the main thread, at the first of: the privacy policy already
// granted, a change of the privacy-policy consent, or the answer to the consent request (whatever
// it says: a repeated denial or a view that fails changes no status and would otherwise leave the
// boot waiting for ever). Other types' changes, such as the advertising-identifier report that
// can come while the pop-up is still open, do not load it. Without a consent service the game
// loads with a warning.
class AppInitController final : public Runtime::Cloneable<AppInitController> {
public:
    static constexpr int GameSceneIndex = 1;

    static void Callback(bool result);
    // Where the consent service is found: the framework's by default; tests replace it.
    static inline std::function<Velmora::Privacy::IConsentService*()> ConsentServiceLocator;
    static void ConsentServiceOnConsentStatusChanged(Velmora::Privacy::ConsentType consentType,
                                                     Velmora::Privacy::ConsentStatus consentStatus);

protected:
    void Start() override;
};

} // namespace Game
