#pragma once

#include <glm/vec3.hpp>

#include <optional>
#include <string>

namespace Game {

// Everything a shot, a ram or a blast can hit: vehicle bodies, their parts and ragdoll bones, and
// grenades. The operations keep their order; implementations override them all.
class ITargetable {
public:
    virtual ~ITargetable() = default;

    // The tag of the scene object that stands for the hit thing (parts answer with their vehicle's).
    [[nodiscard]] virtual std::string GetTag() const = 0;
    // `damage` < 0 takes everything that is left (hit points and armour). `areaDamage`: an
    // explosion or a ram, which reaches every part of a vehicle. `applyDamageToBody`: whether the
    // vehicle's hit points and armour take it. `effect`: "Burn" or "Electric" start that effect on
    // the hit part; anything else is ignored. `shotHit`: hit particles and sound play.
    virtual void OnHit(float damage, glm::vec3 point, bool areaDamage, bool applyDamageToBody,
                       std::optional<std::string> effect, bool shotHit) = 0;

protected:
    ITargetable() = default;
    ITargetable(const ITargetable&) = default;
    ITargetable& operator=(const ITargetable&) = default;
};

} // namespace Game
