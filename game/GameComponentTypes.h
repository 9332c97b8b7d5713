#pragma once

namespace Velmora {
class TypeRegistry;
}

namespace Game {

class TemplateLoader;

// The game's scene components by stored name ("Game.VehicleController") with the fields that
// templates may set, in the game's module.
void RegisterGameComponentTypes(Velmora::TypeRegistry& types);
// Makes those components available to the templates of `loader`.
void RegisterTemplateComponents(TemplateLoader& loader);

} // namespace Game
