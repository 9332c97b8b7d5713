#pragma once

#include "game/GameController.h"
#include "game/ui/UIController.h"

#include <string>

namespace Runtime {
class GameObject;
}
namespace Velmora::Localization {
class Label;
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
// The template at `path` built below `canvas` and named `name`; null, with an error naming the
// template, when it is not registered.
Runtime::GameObject* FromTemplate(Runtime::GameObject& canvas, const std::string& path, const std::string& name);
// The translated label below `root` at `path`, or null.
Velmora::Localization::Label* LabelAt(const Runtime::GameObject& root, std::string_view path);
// The object below `root` at `path`, or null.
Runtime::GameObject* ObjectAt(const Runtime::GameObject& root, std::string_view path);

} // namespace Game::UI::Links
