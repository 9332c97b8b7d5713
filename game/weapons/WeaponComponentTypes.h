#pragma once

namespace Velmora {
class TypeRegistry;
}

namespace Game {

class TemplateLoader;

// The weapons' components (gunners of every kind, projectiles, trails, holes and their pool,
// ragdoll bones, the electric shock of figures, the shop's gate) and the runtime pieces their
// templates use (lines, animators), with the fields templates may set.
void RegisterWeaponComponentTypes(Velmora::TypeRegistry& types);
void RegisterWeaponTemplateComponents(TemplateLoader& loader);

} // namespace Game
