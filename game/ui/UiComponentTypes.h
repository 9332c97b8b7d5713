#pragma once

namespace Velmora {
class TypeRegistry;
}
namespace Game {
class TemplateLoader;
}

namespace Game::UI {

// The in-level display's components by stored name ("Game.UI.GameplayHud") with the fields its
// template sets.
void RegisterUiComponentTypes(Velmora::TypeRegistry& types);
void RegisterUiTemplateComponents(TemplateLoader& loader);

} // namespace Game::UI
