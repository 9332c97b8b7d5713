/*
 * Binds the garage window and its rows to their templates: the parts are looked up by name, kept
 * as plain pointers, and the buttons are wired to the methods that answer them. A row has to be
 * bound before `SetData` fills it, and the window before `Show`, which copies rows from the
 * template loaded here into the list's content. A part that was not found stays null, and the
 * filling code tests for that.
 */
#include "game/ui/ChangeCarWindow.h"

#include "core/engine/SceneObjectTemplates.h"
#include "core/logging/Log.h"
#include "game/ui/UiGeometry.h"
#include "game/ui/VehicleStats.h"
#include "game/ui/WindowLinks.h"
#include "localization/label/Label.h"
#include "runtime/objects/GameObject.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/ScrollRect.h"
#include "runtime/ui/Text.h"

// The garage's and its rows' parts, found by name in their templates.
namespace Game::UI {

void CarEntry::Bind() {
    // A second pass would wire the button again and could read `imagePosition` while a drift holds
    // the picture off its place.
    if (bound_)
        return;
    bound_ = true;
    Runtime::GameObject& root = gameObject();
    canvasGroup = root.GetComponent<Runtime::UI::CanvasGroup>();
    background = root.GetComponent<Runtime::UI::Image>();
    carNameLabel = Links::LabelAt(root, "Name/Label");
    carImage = ChildPart<Runtime::UI::Image>(root, "Car").Get();
    // The resting place is read before a drift has moved the picture; `StartDrift` measures from
    // it and `SetData` puts the picture back on it.
    if (carImage != nullptr)
        imagePosition = carImage->rectTransform().layout.anchoredPosition;
    premiumParticles = Links::ObjectAt(root, "Sparkles");
    lockedImage = Links::ObjectAt(root, "Locked");
    // The stats panel fills its place between the picture and the button.
    if (Runtime::GameObject* place = Links::ObjectAt(root, "Stats"); place != nullptr && vehicleStats == nullptr) {
        vehicleStats = VehicleStats::Create(*place);
        if (vehicleStats != nullptr)
            Runtime::UI::RectOf(vehicleStats->gameObject()).layout = {
                {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}};
    }
    selectButton = Links::ObjectAt(root, "Select");
    selectButtonImage = ChildPart<Runtime::UI::Image>(root, "Select").Get();
    videoAdImage = Links::ObjectAt(root, "Select/Video");
    fbImage = Links::ObjectAt(root, "Select/Fb");
    buttonText = Links::LabelAt(root, "Select/Text/Label");
    noAdsObject = Links::ObjectAt(root, "NoAds");
    cashBonusObject = Links::ObjectAt(root, "CashBonus");
    cashBonus = ChildPart<Runtime::UI::Text>(root, "CashBonus/Label").Get();
    extraLabelObject = Links::ObjectAt(root, "Extra");
    extraLabel = Links::LabelAt(root, "Extra/Label");
    // Either entry may be null, so `SetData` tests them one by one; the car picture is greyed
    // there separately.
    graphicsForGrayscale = {background, selectButtonImage};
    (void)Links::Wire(root, "Select", [this] { SelectCar(); });
}

void ChangeCarWindow::Bind() {
    if (bound_)
        return;
    bound_ = true;
    Runtime::GameObject& root = gameObject();
    canvasGroup = root.GetComponent<Runtime::UI::CanvasGroup>();
    scrollRect = ChildPart<Runtime::UI::ScrollRect>(root, "List").Get();
    // Content that is already set is kept. Without content `Show` makes no rows.
    if (scrollRect != nullptr && !scrollRect->content)
        scrollRect->content = ChildPart<Runtime::UI::RectTransform>(root, "List/Content");
    carEntryTemplate = Velmora::Engine::SceneObjectTemplates::Load(kRowTemplate);
    if (carEntryTemplate == nullptr)
        Velmora::Log::Error(std::string("The garage's row template '") + kRowTemplate +
                            "' is not registered; the garage lists no vehicles.");
    (void)Links::Wire(root, "Back", [this] { Close(); });
}

} // namespace Game::UI
