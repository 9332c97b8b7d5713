/*
 * Draws the privacy pop-up as an overlay canvas and reports its closing by a native message.
 * Configure stores the pause choice, Show builds the canvas and asks the scenario for an answer,
 * and both the accept button and a scripted answer end in Close. A counter, raised by each Show
 * and each Close, ties a scripted answer to the showing it was meant for.
 */
#include "plugins/privacy/SimulatedPrivacyPopup.h"

#include "plugins/support/EnginePause.h"
#include "plugins/support/NativeMessages.h"
#include "plugins/support/OverlayUi.h"
#include "plugins/support/PluginSimulation.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/Text.h"

namespace NativePlugins {

using namespace Runtime::UI;

// The canvas belongs to the world, which destroys it at its own end.
SimulatedPrivacyPopup::~SimulatedPrivacyPopup() = default;

// The choice is read when a canvas is built, so it must be set before Show; a pop-up already open
// keeps its state.
void SimulatedPrivacyPopup::ConfigureTosAndPrivacyPolicyPopup(bool pauseEngine) {
    PluginSimulation::Current().RecordCall(ClassName, ConfigureMethod, {Plain(pauseEngine)});
    pauseEngine_ = pauseEngine;
}

void SimulatedPrivacyPopup::ShowTosAndPrivacyPolicyPopup(
    const std::string& title, const std::string& description, const std::string& tosButton,
    const std::string& ppButton, const std::string& acknowledgeButton, const std::string& tosUrl,
    const std::string& ppUrl, const std::string& cancelMessage) {
    auto& simulation = PluginSimulation::Current();
    simulation.RecordCall(ClassName, ShowMethod,
                          {Plain(title), Plain(description), Plain(tosButton), Plain(ppButton),
                           Plain(acknowledgeButton), Plain(tosUrl), Plain(ppUrl), Plain(cancelMessage)});
    Build(title, description, tosButton, ppButton, acknowledgeButton);
    // If this showing is number 1 and the player accepts, Close raises the counter to 2, and the
    // scripted answer still holding 1 is ignored. Without this it would close a later pop-up or
    // send the message twice.
    const auto showing = ++showing_;
    if (const auto answer = simulation.NextAnswer(ClassName, ShowMethod))
        simulation.Deliver(*answer, AnswerThread::Main, [this, showing] {
            if (showing == showing_)
                Close("closed by the scenario");
        });
}

bool SimulatedPrivacyPopup::IsOpen() const {
    return static_cast<bool>(canvas_);
}

// Once closed, a further press does nothing, so one showing cannot report twice. Without a world
// there is no canvas to accept, but a scripted answer still closes the showing.
void SimulatedPrivacyPopup::Accept() {
    if (IsOpen())
        Close("accepted");
}

void SimulatedPrivacyPopup::Build(const std::string& title, const std::string& description,
                                  const std::string& tosButton, const std::string& ppButton,
                                  const std::string& acknowledgeButton) {
    auto* world = Runtime::World::TryCurrent();
    if (world == nullptr)
        return;
    // Showing again replaces an open pop-up silently: no closed message is sent for the old one.
    if (auto* old = canvas_.Get())
        world->Destroy(*old);
    auto& root = CreateOverlay(*world, CanvasObjectName, SortingOrder, 0.6f);
    canvas_ = Runtime::Ref<Runtime::GameObject>(&root);
    // The pause token is kept on the canvas object, so it goes when the canvas is destroyed,
    // whichever path does that.
    if (pauseEngine_)
        root.AddComponent<EnginePauseHolder>().token = EnginePause::Pause(CanvasObjectName);

    auto& panel = CreateUiObject(root, "Panel");
    RectOf(panel).layout = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 520}};
    panel.AddComponent<Image>().colour = {0.96f, 0.96f, 0.94f, 1.0f};
    const glm::vec4 ink{0.1f, 0.1f, 0.12f, 1.0f};
    const glm::vec4 link{0.1f, 0.35f, 0.8f, 1.0f};
    AddOverlayLabel(panel, "Title", title, {{0, 1}, {1, 1}, {0.5f, 1}, {0, -30}, {-60, 60}}, 34, ink,
                    TextAnchor::MiddleCenter);
    AddOverlayLabel(panel, "Description", description, {{0, 1}, {1, 1}, {0.5f, 1}, {0, -110}, {-80, 160}}, 24,
                    ink, TextAnchor::UpperCenter);
    // Both links are plain labels without a button; their URLs go no further than the call record.
    AddOverlayLabel(panel, "PrivacyPolicy", ppButton, {{0, 0}, {0.5f, 0}, {0.5f, 0}, {0, 170}, {-20, 50}}, 24,
                    link, TextAnchor::MiddleCenter);
    AddOverlayLabel(panel, "TermsOfService", tosButton, {{0.5f, 0}, {1, 0}, {0.5f, 0}, {0, 170}, {-20, 50}},
                    24, link, TextAnchor::MiddleCenter);

    auto& accept = CreateUiObject(panel, "Accept");
    RectOf(accept).layout = {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 40}, {400, 90}};
    accept.AddComponent<Image>().colour = {0.18f, 0.62f, 0.32f, 1.0f};
    auto& button = accept.AddComponent<Button>();
    (void)button.onClick.Add([this] { Accept(); });
    AddOverlayLabel(accept, "Label", acknowledgeButton, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, 30,
                    {1, 1, 1, 1}, TextAnchor::MiddleCenter);
}

void SimulatedPrivacyPopup::Close(const char* how) {
    if (auto* canvas = canvas_.Get())
        if (auto* world = Runtime::World::TryCurrent())
            world->Destroy(*canvas);
    // The reference and counter are settled before the message goes out, so a receiver that opens
    // the pop-up again in response finds this one already closed. `how` reaches only the
    // simulation's record; the receiver gets the same message either way.
    canvas_ = {};
    ++showing_;
    auto& simulation = PluginSimulation::Current();
    simulation.RecordAnswer(ClassName, ClosedMessage, how, {});
    NativeMessages::Send(ReceiverObjectName, ClosedMessage, "");
}

} // namespace NativePlugins
