#pragma once

namespace Velmora {
class TypeRegistry;
}
namespace Game {
class TemplateLoader;
}

namespace Game::UI {

// The interface's components by stored name ("Game.UI.GameplayHud", "Game.UI.MenuHud") with the
// fields their templates set.
void RegisterUiComponentTypes(Velmora::TypeRegistry& types);
void RegisterUiTemplateComponents(TemplateLoader& loader);

} // namespace Game::UI
