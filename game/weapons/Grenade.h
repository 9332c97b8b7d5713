#pragma once

#include "game/actors/ITargetable.h"
#include "runtime/base/Event.h"
#include "runtime/objects/Component.h"

#include <optional>
#include <string>

namespace Runtime {
class Transform;
}

namespace Game {

// A thrown grenade: it flies in an arc, sticks to the vehicle it hits and explodes after its fuse,
// unless the player taps it first and throws it back at its thrower.
class Grenade : public Runtime::Cloneable<Grenade>, public ITargetable {
public:
    // Sticks and can be thrown back.
    bool deflective = true;
    // Stuck to a vehicle.
    bool canBeDeflected = false;
    bool deflected = false;
    bool exploded = false;

    // It stuck, with the grenade's node; thrown back; exploded.
    Runtime::Event<Runtime::Transform&> Attached;
    Runtime::Event<> Deflected;
    Runtime::Event<> Exploded;

    Grenade() = default;
    // A copy keeps the settings, not the listeners or the flight.
    Grenade(const Grenade& other);

    [[nodiscard]] std::string GetTag() const override;
    // Any hit on the grenade sets it off where it is, harming no one.
    void OnHit(float damage, glm::vec3 point, bool areaDamage, bool applyDamageToBody,
               std::optional<std::string> effect, bool shotHit) override;

    // The player's tap: a stuck grenade is thrown back at its thrower.
    void Deflect();
};

} // namespace Game
