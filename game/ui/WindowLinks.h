#pragma once

#include "game/GameController.h"
#include "game/ui/UIController.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Runtime {
class GameObject;
}
namespace Velmora::Localization {
class Label;
}
namespace Runtime::UI {
class Button;
}
namespace Game::UI {
class CustomButton;
}

// What the windows laid out by templates share: the way to the game through their controller,
// switching a part that may be missing, and their creation from the template.
namespace Game::UI::Links {

[[nodiscard]] inline GameController* GameOf(const UIController* ui) {
    return ui != nullptr ? ui->cachedGameController : nullptr;
}
[[nodiscard]] inline SaveData* SaveOf(const UIController* ui) {
    auto* game = GameOf(ui);
    return game != nullptr ? game->saveData.get() : nullptr;
}
[[nodiscard]] inline Wrappers::QvSdkWrapper* WrapperOf(const UIController* ui) {
    auto* game = GameOf(ui);
    return game != nullptr ? game->qvSdkWrapper.get() : nullptr;
}

void SetActive(Runtime::GameObject* object, bool active);
// Coins just paid into the save: the menu's upgrade buttons learn what is affordable now, and
// the coins fly from `start` (a world position) to the top bar, whose counter counts up as they
// arrive.
void ShowPayment(UIController* ui, glm::vec3 start, std::int64_t coins);
// The template at `path` built below `canvas` and named `name`; null, with an error naming the
// template, when it is not registered.
Runtime::GameObject* FromTemplate(Runtime::GameObject& canvas, const std::string& path, const std::string& name);
// The part at `path` below `root` replaced by the template at `templatePath`, which takes the
// part's name, place among its siblings, rectangle and active state (a window's template marks
// where a shared part goes and how large it is). Null, the part kept, when either is missing.
Runtime::GameObject* ReplaceWithTemplate(Runtime::GameObject& root, std::string_view path,
                                         const std::string& templatePath);
// An empty, clear window object named `name`, stretched over the canvas.
Runtime::GameObject& EmptyWindow(Runtime::GameObject& canvas, const std::string& name);
// A window from its template ("Prefabs/UI/<name>") as the canvas's next child. A run that has no
// such template (a test host that registered none) gets an empty window of that type, so every
// slot is filled; its parts are simply not there.
template <typename W> W& TemplateWindow(Runtime::GameObject& canvas, const std::string& name) {
    Runtime::GameObject* built = FromTemplate(canvas, "Prefabs/UI/" + name, name);
    if (built == nullptr)
        built = &EmptyWindow(canvas, name);
    if (auto* window = built->GetComponent<W>())
        return *window;
    return built->AddComponent<W>();
}
// The button below `root` at `path` (a template's "Game.UI.CustomButton" scales its own object
// when pressed) runs `action` when clicked; null, and nothing wired, when there is none.
Runtime::UI::Button* Wire(const Runtime::GameObject& root, std::string_view path, std::function<void()> action);
// The translated label below `root` at `path`, or null.
Velmora::Localization::Label* LabelAt(const Runtime::GameObject& root, std::string_view path);
// The game's button on `object` (it scales that object when pressed); null without the object.
CustomButton* AddButton(Runtime::GameObject* object);
// The object below `root` at `path`, or null.
Runtime::GameObject* ObjectAt(const Runtime::GameObject& root, std::string_view path);

} // namespace Game::UI::Links
