#include "game/ui/ChangeCarWindow.h"

#include "game/ui/CustomButton.h"
#include "game/ui/UiBuild.h"
#include "game/ui/VehicleStats.h"
#include "localization/label/Label.h"
#include "runtime/objects/GameObject.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/ScrollRect.h"
#include "runtime/ui/Text.h"

// The garage built in code; each row is named after the vehicle it shows
// ("Canvas/ChangeCarWindow/List/Content/car2/Select").
namespace Game::UI {
namespace {

constexpr glm::vec4 kClear{0.0f, 0.0f, 0.0f, 0.0f};
constexpr glm::vec4 kGold{0.98f, 0.78f, 0.18f, 1.0f};
constexpr glm::vec4 kGreen{0.2f, 0.75f, 0.3f, 1.0f};
constexpr float kRowHeight = 330.0f;

Runtime::GameObject& Placed(Runtime::GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position,
                            glm::vec2 size, glm::vec4 colour) {
    Runtime::GameObject& object = Build::Panel(parent, name, anchor, anchor, colour);
    Runtime::UI::RectOf(object).layout.anchoredPosition = position;
    Runtime::UI::RectOf(object).layout.sizeDelta = size;
    object.GetComponent<Runtime::UI::Image>()->raycastTarget = false;
    return object;
}

CarEntry& Row(Runtime::GameObject& content) {
    Runtime::GameObject& row = Build::ListRow(content, "Row" + std::to_string(content.transform().childCount()),
                                              kRowHeight, 20.0f, CarEntry::kBackgroundColours[CarEntry::kPlain]);
    auto& entry = row.AddComponent<CarEntry>();
    entry.canvasGroup = &row.AddComponent<Runtime::UI::CanvasGroup>();
    entry.background = row.GetComponent<Runtime::UI::Image>();
    entry.carNameLabel = &Build::KeyLabel(Build::Panel(row, "Name", {0.03f, 0.8f}, {0.6f, 0.97f}, kClear), "Label", "",
                                          48.0f);

    entry.imagePosition = {0.0f, -10.0f};
    Runtime::GameObject& car = Placed(row, "Car", {0.2f, 0.45f}, entry.imagePosition, {300.0f, 170.0f},
                                      {0.88f, 0.9f, 0.95f, 1.0f});
    entry.carImage = car.GetComponent<Runtime::UI::Image>();
    entry.premiumParticles = &Placed(row, "Sparkles", {0.2f, 0.14f}, {0.0f, 0.0f}, {280.0f, 14.0f}, kGold);
    entry.lockedImage = &Placed(row, "Locked", {0.07f, 0.72f}, {0.0f, 0.0f}, {56.0f, 56.0f}, {0.1f, 0.1f, 0.12f, 1.0f});
    // The stats, between the picture and the button.
    Runtime::GameObject& stats = Build::Panel(row, "Stats", {0.4f, 0.12f}, {0.72f, 0.74f}, kClear);
    stats.GetComponent<Runtime::UI::Image>()->raycastTarget = false;
    entry.vehicleStats = VehicleStats::Create(stats);
    if (entry.vehicleStats != nullptr)
        Runtime::UI::RectOf(entry.vehicleStats->gameObject()).layout = {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}};

    Runtime::GameObject& select = Build::Panel(row, "Select", {0.74f, 0.2f}, {0.98f, 0.62f}, kGreen);
    auto& button = select.AddComponent<CustomButton>();
    button.animationTransform = Runtime::Ref<Runtime::UI::RectTransform>(&Runtime::UI::RectOf(select));
    CarEntry* const shown = &entry;
    button.onClick.Add([shown] { shown->SelectCar(); });
    entry.selectButton = &select;
    entry.selectButtonImage = select.GetComponent<Runtime::UI::Image>();
    entry.videoAdImage = &Placed(select, "Video", {0.2f, 0.5f}, {0.0f, 0.0f}, {56.0f, 44.0f}, {0.95f, 0.3f, 0.25f, 1.0f});
    entry.fbImage = &Placed(select, "Fb", {0.2f, 0.5f}, {0.0f, 0.0f}, {56.0f, 56.0f}, {0.23f, 0.35f, 0.6f, 1.0f});
    Runtime::GameObject& caption = Placed(select, "Text", {0.5f, 0.5f}, {0.0f, 6.0f}, {190.0f, 90.0f}, kClear);
    entry.buttonText = &Build::KeyLabel(caption, "Label", "", 40.0f);

    entry.noAdsObject = &Placed(row, "NoAds", {0.86f, 0.86f}, {0.0f, 0.0f}, {140.0f, 56.0f}, {0.85f, 0.2f, 0.2f, 1.0f});
    Build::Label(*entry.noAdsObject, "Label", "NO ADS", 28.0f).raycastTarget = false;
    entry.cashBonusObject = &Placed(row, "CashBonus", {0.5f, 0.88f}, {0.0f, 0.0f}, {150.0f, 56.0f}, kGold);
    entry.cashBonus = &Build::Label(*entry.cashBonusObject, "Label", "", 36.0f, {0.1f, 0.08f, 0.0f, 1.0f});
    entry.cashBonus->raycastTarget = false;
    entry.extraLabelObject = &Placed(row, "Extra", {0.7f, 0.88f}, {0.0f, 0.0f}, {180.0f, 56.0f}, {0.1f, 0.12f, 0.2f, 1.0f});
    entry.extraLabel = &Build::KeyLabel(*entry.extraLabelObject, "Label", "", 28.0f);
    entry.graphicsForGrayscale = {entry.background, entry.selectButtonImage};
    return entry;
}

} // namespace

ChangeCarWindow& BuildChangeCarWindow(Runtime::GameObject& canvas) {
    Runtime::GameObject& root =
        Build::WindowPanel(canvas, "ChangeCarWindow", {0.0f, 0.0f}, {1.0f, 1.0f}, {0.14f, 0.1f, 0.2f, 0.97f});
    auto& window = root.AddComponent<ChangeCarWindow>();
    window.canvasGroup = root.GetComponent<Runtime::UI::CanvasGroup>();
    Build::KeyLabel(Build::Panel(root, "Title", {0.0f, 0.88f}, {1.0f, 0.95f}, kClear), "Label", "garage", 64.0f, kGold);
    Runtime::GameObject& view = Build::ListView(root, "List", {0.03f, 0.12f}, {0.97f, 0.86f});
    auto& scroll = view.AddComponent<Runtime::UI::ScrollRect>();
    scroll.horizontal = false;
    Runtime::GameObject& content = Build::ListContent(view);
    scroll.content = Runtime::Ref<Runtime::UI::RectTransform>(&Runtime::UI::RectOf(content));
    window.scrollRect = &scroll;
    window.carEntryTemplate = Row;
    ChangeCarWindow* const garage = &window;
    Build::KeyButton(root, "Back", "back", {0.3f, 0.03f}, {0.7f, 0.1f}, kGreen).onClick.Add([garage] { garage->Close(); });
    return window;
}

} // namespace Game::UI
