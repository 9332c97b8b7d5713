#include "game/weapons/Grenade.h"

#include "runtime/objects/GameObject.h"

namespace Game {

Grenade::Grenade(const Grenade& other) : Cloneable(other), ITargetable(other), deflective(other.deflective) {}

std::string Grenade::GetTag() const { return gameObject().tag(); }

void Grenade::OnHit(float /*damage*/, glm::vec3 /*point*/, bool /*areaDamage*/, bool /*applyDamageToBody*/,
                    std::optional<std::string> /*effect*/, bool /*shotHit*/) {}

void Grenade::Deflect() {
    if (!deflective || !canBeDeflected || deflected || exploded)
        return;
    deflected = true;
    Deflected.Raise();
}

} // namespace Game
