/*
 * Takes the game from start-up through the privacy consent step to the game scene. Start resets
 * the shared boot state and hands Callback to the core's initialisation; Callback then either goes
 * straight to loading or subscribes to consent changes and asks. The change handler and the
 * completion of the request both reach LoadGameScene through the main thread, and a flag in the
 * boot state lets only the first of them load.
 */
#include "game/AppInitController.h"

#include "core/Core.h"
#include "core/logging/Log.h"
#include "core/utility/ThreadUtility.h"
#include "game/TimeScaleArbiter.h"
#include "game/wrappers/QvSdkWrapper.h"
#include "plugins/support/EnginePause.h"
#include "runtime/loop/App.h"
#include "services/privacy/IConsentService.h"

namespace Game {
namespace {

using Velmora::Privacy::ConsentStatus;
using Velmora::Privacy::ConsentType;
using Velmora::Privacy::IConsentService;

struct Boot {
    Velmora::Connection statusChanged;
    bool gameLoaded = false;
};

Boot& State() {
    static Boot boot;
    return boot;
}

// A status change and the end of the request can both lead here: the first call sets gameLoaded,
// and the second returns before tracking or loading. The confirmed argument is false only when
// there is no consent service.
void LoadGameScene(bool confirmed) {
    Boot& boot = State();
    boot.statusChanged.Disconnect();
    if (boot.gameLoaded)
        return;
    boot.gameLoaded = true;
    if (confirmed)
        Wrappers::QvSdkWrapper::TrackEvent("gdpr_confirmed");
    if (auto* app = Runtime::App::Current())
        app->scenes().LoadScene(AppInitController::GameSceneIndex);
}

} // namespace

void AppInitController::Start() {
    State() = Boot{};
    // A plug-in screen that pauses the engine (the privacy pop-up) stops the game's time with it.
    NativePlugins::EnginePause::SetFreezer([](std::string_view owner) -> NativePlugins::EnginePause::Token {
        return std::make_shared<TimeScaleArbiter::Hold>(TimeScaleArbiter::Global().Freeze(std::string(owner)));
    });
    Velmora::Core::Initialize(&AppInitController::Callback);
}

void AppInitController::Callback(bool /*result*/) {
    auto* consent = ConsentServiceLocator ? ConsentServiceLocator() : Velmora::Core::GetService<IConsentService>();
    if (consent == nullptr) {
        Velmora::Log::Warning("No consent service is installed; the game loads without asking for consent.");
        LoadGameScene(false);
        return;
    }
    if (consent->GetConsentStatus(ConsentType::PrivacyPolicy) == ConsentStatus::Unknown)
        Wrappers::QvSdkWrapper::TrackEvent("gdpr_displayed");
    if (consent->GetConsentStatus(ConsentType::PrivacyPolicy) == ConsentStatus::Granted) {
        ConsentServiceOnConsentStatusChanged(ConsentType::PrivacyPolicy, ConsentStatus::Granted);
        return;
    }
    // Subscribed before asking, so a change raised during the request is not missed.
    State().statusChanged = consent->ConsentStatusChanged().Add(&AppInitController::ConsentServiceOnConsentStatusChanged);
    consent->AskForConsentAsync(ConsentType::PrivacyPolicy | ConsentType::Analytics, [](auto /*result*/) {
        Velmora::Utility::ThreadUtility::ExecuteOnMainThread([] { LoadGameScene(true); });
    });
}

// The status is ignored, so any change to PrivacyPolicy loads the game, while one to Analytics
// alone does not.
void AppInitController::ConsentServiceOnConsentStatusChanged(ConsentType consentType, ConsentStatus /*status*/) {
    if (consentType != ConsentType::PrivacyPolicy)
        return;
    Velmora::Utility::ThreadUtility::ExecuteOnMainThread([] { LoadGameScene(true); });
}

} // namespace Game
