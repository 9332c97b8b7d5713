/*
 * Fills an offer window, takes one accept or decline and passes it on. `Show` resets the state of
 * the last showing, fills the panels and starts the fade of the decline button. A press then runs
 * `SelectVehicle` or `NoThanks`; an accept that is not free goes through a rewarded video and
 * `VideoCallback` first. These paths meet in `Answer`, which closes the window and calls the
 * subclass's `Respond`. The flag `answered_` and the video ticket work as a pair: the flag stops a
 * second answer within a showing, the ticket stops an answer that belongs to an earlier one.
 */
#include "game/ui/VehicleOfferWindow.h"

#include "core/logging/Log.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"
#include "game/ui/CustomButton.h"
#include "game/ui/UiGeometry.h"
#include "game/ui/VehicleStats.h"
#include "game/ui/WindowLinks.h"
#include "localization/label/Label.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"

namespace Game::UI {
namespace {

using Links::SetActive;
using Wrappers::QvSdkWrapper;

} // namespace

// --- The offer -----------------------------------------------------------------------------------

Runtime::GameObject* VehicleOfferWindow::Built(Runtime::GameObject& canvas, const std::string& name) {
    return Links::FromTemplate(canvas, "Prefabs/UI/VehicleOfferWindow", name);
}

// A part the template lacks stays null, and `Show` skips it. The click handlers are added, not
// replaced, so `Create` runs this once per window.
void VehicleOfferWindow::Bind(const std::string& titleKey, const std::string& acceptKey) {
    const Runtime::GameObject& root = gameObject();
    if (auto* title = Links::LabelAt(root, "Panel/Title"))
        title->SetText(titleKey);
    if (auto* caption = Links::LabelAt(root, "Accept/Free/Label"))
        caption->SetText(acceptKey);
    if (auto* caption = Links::LabelAt(root, "Accept/Ad/Label"))
        caption->SetText(acceptKey);
    freePanel = Links::ObjectAt(root, "Accept/Free");
    adPanel = Links::ObjectAt(root, "Accept/Ad");
    vehicleStats = ChildPart<VehicleStats>(root, "Panel/Stats").Get();
    if (vehicleStats != nullptr)
        vehicleStats->Bind();
    newVehicleUnlockedIcon = ChildPart<Runtime::UI::Image>(root, "Panel/Icon").Get();
    extraLabelObject = Links::ObjectAt(root, "Panel/Badge");
    extraLabel = Links::LabelAt(root, "Panel/Badge/Label");
    nameLabel = Links::LabelAt(root, "Panel/Name");
    noThanksPanel = ChildPart<Runtime::UI::CanvasGroup>(root, "Decline").Get();
    accept = Links::AddButton(Links::ObjectAt(root, "Accept"));
    decline = Links::AddButton(Links::ObjectAt(root, "Decline"));
    if (accept != nullptr)
        accept->onClick.Add([this] { SelectVehicle(); });
    if (decline != nullptr)
        decline->onClick.Add([this] { NoThanks(); });
}

void VehicleOfferWindow::Show(const PlayerVehicleData& playerVehicleData, bool free) {
    vehicleId = playerVehicleData.vehicleId;
    isFree = free;
    answered_ = false;
    // `answered_` has just been reopened, so only the voided ticket keeps a video asked for in an
    // earlier showing from answering this one.
    video_.Withdraw();
    if (newVehicleUnlockedIcon != nullptr) {
        const Runtime::UI::Sprite* icon =
            cachedUiController != nullptr ? cachedUiController->GetVehicleIcon(playerVehicleData.iconName) : nullptr;
        // Without an icon the sprite is cleared and the object hidden, so the picture of the
        // previous vehicle cannot linger.
        newVehicleUnlockedIcon->sprite = icon != nullptr ? std::optional(*icon) : std::nullopt;
        newVehicleUnlockedIcon->gameObject().SetActive(icon != nullptr);
    }
    const auto* game = Links::GameOf(cachedUiController);
    const SaveData* save = Links::SaveOf(cachedUiController);
    const PlayerVehicleData* current = game != nullptr && game->playerConfig && save != nullptr
                                           ? game->playerConfig->GetPlayerVehicle(save->currentVehicleId)
                                           : nullptr;
    // Warns only if a save exists but names an unknown vehicle; without a save the fallback to the
    // offered vehicle is silent.
    if (current == nullptr && save != nullptr)
        Velmora::Log::Warning("The saved vehicle '" + save->currentVehicleId +
                              "' is not in the tuning data; the offer is compared with itself.");
    if (vehicleStats != nullptr)
        vehicleStats->Set(playerVehicleData, current != nullptr ? *current : playerVehicleData);
    if (nameLabel != nullptr)
        nameLabel->SetText(playerVehicleData.vehicleName);
    const bool badge = !playerVehicleData.extraLabelText.empty();
    SetActive(extraLabelObject, badge);
    if (badge && extraLabel != nullptr)
        extraLabel->SetText(playerVehicleData.extraLabelText);
    SetActive(freePanel, free);
    SetActive(adPanel, !free);
    if (auto* group = noThanksPanel) {
        // Tied to the group: the button's own press feedback stops the tweens of its rectangle.
        auto* engine = Runtime::TweenEngine::TryCurrent();
        // A fade left from an earlier showing would go on writing alpha over the reset below.
        if (engine != nullptr)
            engine->Kill(*group);
        group->alpha = 0.0f;
        group->interactable = false;
        // The callbacks can run after the group is gone, so they hold a `Ref` and test it each
        // time instead of keeping the raw pointer.
        Runtime::Ref<Runtime::UI::CanvasGroup> target(group);
        const auto reveal = [target] {
            if (auto* live = target.Get()) {
                live->alpha = 1.0f;
                live->interactable = true;
            }
        };
        if (engine == nullptr) {
            reveal();
        } else {
            auto fade = engine->To<float>([target] { return target.Get() != nullptr ? target.Get()->alpha : 1.0f; },
                                          [target](const float& alpha) {
                                              if (auto* live = target.Get())
                                                  live->alpha = alpha;
                                          },
                                          1.0f, 0.25f);
            // Alpha stays 0 for 1 s, then rises to 1 within 0.25 s; the group becomes interactable
            // only on completion, about 1.25 s after the start. The target is what lets
            // `Kill(*group)` find this tween.
            fade->SetDelay(1.0f).SetEase(Runtime::Ease::Linear).SetTarget(*group);
            fade->OnComplete(reveal);
        }
    }
    UIWindow::Show();
}

void VehicleOfferWindow::Hide() {
    // Covers hiding without an answer too: a video that ends later finds its ticket void.
    video_.Withdraw();
    UIWindow::Hide();
    if (auto* engine = Runtime::TweenEngine::TryCurrent(); engine != nullptr && noThanksPanel != nullptr)
        engine->Kill(*noThanksPanel);
}

// With a video, `answered_` stays false until it finishes, so a failed or skipped one leaves the
// offer open for another press. Each press asks anew, which voids the ticket of the press before.
void VehicleOfferWindow::SelectVehicle() {
    if (answered_ || !isVisible)
        return;
    if (isFree) {
        Answer(true);
        return;
    }
    if (auto* wrapper = Links::WrapperOf(cachedUiController))
        wrapper->ShowVideo("steal_vehicle", video_.Ask<VideoTicket::Result>(
                                                "steal_vehicle", [this](VideoTicket::Result result) { VideoCallback(result); }));
}

void VehicleOfferWindow::VideoCallback(VideoTicket::Result result) {
    if (result != VideoTicket::Result::Finished || answered_)
        return;
    const SaveData* save = Links::SaveOf(cachedUiController);
    // The highest level is sent less one: a saved 5 is reported as 4. Without a save the values
    // are 0 and -1.
    QvSdkWrapper::TrackEvent("video_for_steal_vehicle",
                             {{"level_id", std::to_string(save != nullptr ? save->currentLevelOverall : 0)},
                              {"max_level_id", std::to_string(save != nullptr ? save->maxLevelOverall - 1 : -1)}});
    Answer(true);
}

void VehicleOfferWindow::NoThanks() {
    if (!isVisible)
        return;
    Answer(false);
}

// The order matters. The flag is set first so that nothing called from here can answer again, and
// the window hides before `Respond`, so a window that the game opens in response is not closed by
// this call.
void VehicleOfferWindow::Answer(bool accepted) {
    if (answered_)
        return;
    answered_ = true;
    Hide();
    Respond(accepted);
}

void StealCarWindow::Respond(bool accepted) {
    if (auto* game = Links::GameOf(cachedUiController))
        game->BackFromSteal(accepted);
}

void BonusLevelWindow::Respond(bool accepted) {
    if (auto* game = Links::GameOf(cachedUiController))
        game->RespondToBonusLevel(accepted);
}

} // namespace Game::UI
