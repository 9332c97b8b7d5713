/*
 * Helps windows find and build their objects and reach their controller's HUD, with missing pieces
 * tolerated along the way. A window object comes from a registered template, or from `EmptyWindow`
 * when the caller has none. Its parts are then looked up by path through `ObjectAt`, `LabelAt` and
 * `Wire`, which hand back null when nothing is there. `ReplaceWithTemplate` swaps a marked part
 * for a shared template and belongs before wiring, since handlers added to the old part go away
 * with it.
 */
#include "game/ui/WindowLinks.h"

#include "core/engine/SceneObjectTemplates.h"
#include "core/logging/Log.h"
#include "game/ui/CustomButton.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/UiBuild.h"
#include "game/ui/UiGeometry.h"
#include "localization/label/Label.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/ui/RectTransform.h"

namespace Game::UI::Links {

void SetActive(Runtime::GameObject* object, bool active) {
    if (object != nullptr)
        object->SetActive(active);
}

void ShowPayment(UIController* ui, glm::vec3 start, std::int64_t coins) {
    if (ui == nullptr)
        return;
    // The two HUD parts are tested separately, so a missing menu does not stop the coins from
    // flying to the top bar.
    if (ui->menuHud != nullptr)
        ui->menuHud->UpdateUpgradeButtons();
    if (ui->topBarHud != nullptr)
        ui->topBarHud->PlayCurrencyParticlesAndUpdateCounter(start, coins, 1.0f);
}

Runtime::GameObject* FromTemplate(Runtime::GameObject& canvas, const std::string& path, const std::string& name) {
    const Runtime::GameObject* original = Velmora::Engine::SceneObjectTemplates::Load(path);
    if (original == nullptr) {
        Velmora::Log::Error("The window template '" + path + "' is not registered; there is no " + name + ".");
        return nullptr;
    }
    // The registered template stays untouched: it is instantiated below the canvas, and the name
    // goes to the new object.
    Runtime::GameObject& built = Runtime::Instantiate(*original, &canvas.transform());
    built.SetName(name);
    return &built;
}

Runtime::GameObject* ReplaceWithTemplate(Runtime::GameObject& root, std::string_view path,
                                         const std::string& templatePath) {
    Runtime::GameObject* placeholder = ObjectAt(root, path);
    const Runtime::GameObject* original = Velmora::Engine::SceneObjectTemplates::Load(templatePath);
    // All conditions are tested before anything is built, so a refusal leaves the hierarchy as it
    // was. A part without a parent is refused as well, because there would be nowhere to put its
    // substitute.
    if (placeholder == nullptr || original == nullptr || placeholder->transform().parent() == nullptr)
        return nullptr;
    Runtime::Transform& parent = *placeholder->transform().parent();
    Runtime::GameObject& made = Runtime::Instantiate(*original, &parent);
    // Name, sibling index, layout and active state are read from the placeholder here, before it
    // is hidden and renamed below; read later, they would give the new part the wrong name and
    // leave it inactive.
    made.SetName(placeholder->name());
    made.transform().SetSiblingIndex(placeholder->transform().GetSiblingIndex());
    auto& rect = Runtime::UI::RectOf(made);
    const auto& marked = Runtime::UI::RectOf(*placeholder);
    rect.layout = marked.layout;
    rect.scale = marked.scale;
    made.SetActive(placeholder->activeSelf());
    // Its object goes at the end of the frame; until then it is hidden and found by no path.
    placeholder->SetActive(false);
    placeholder->SetName(placeholder->name() + " (replaced)");
    placeholder->world().Destroy(*placeholder);
    return &made;
}

Runtime::GameObject& EmptyWindow(Runtime::GameObject& canvas, const std::string& name) {
    return Build::WindowPanel(canvas, name, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f});
}

Runtime::UI::Button* Wire(const Runtime::GameObject& root, std::string_view path, std::function<void()> action) {
    auto* button = ChildPart<Runtime::UI::Button>(root, path).Get();
    if (button == nullptr)
        return nullptr;
    // A plain button skips this step and is still wired; a `CustomButton` needs to know which
    // rectangle to animate.
    if (auto* custom = dynamic_cast<CustomButton*>(button))
        custom->animationTransform = Runtime::Ref<Runtime::UI::RectTransform>(&Runtime::UI::RectOf(button->gameObject()));
    button->onClick.Add(std::move(action));
    return button;
}

Velmora::Localization::Label* LabelAt(const Runtime::GameObject& root, std::string_view path) {
    return ChildPart<Velmora::Localization::Label>(root, path).Get();
}

CustomButton* AddButton(Runtime::GameObject* object) {
    if (object == nullptr)
        return nullptr;
    auto& button = object->AddComponent<CustomButton>();
    button.animationTransform = Runtime::Ref<Runtime::UI::RectTransform>(&Runtime::UI::RectOf(*object));
    return &button;
}

Runtime::GameObject* ObjectAt(const Runtime::GameObject& root, std::string_view path) {
    return ChildObject(root, path).Get();
}

} // namespace Game::UI::Links
