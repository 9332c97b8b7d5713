#pragma once

#include "game/actors/ITargetable.h"
#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"

#include <glm/vec3.hpp>

#include <optional>
#include <string>

namespace Runtime {
class Rigidbody;
}

namespace Game {

class DestroyablePart;

// A bone of a human figure: hits on it go to its part with its own damage factor (a head bone's
// kill shows the part's message); when the part dies the bone falls as a dynamic body.
class RagdollPart final : public Runtime::Cloneable<RagdollPart>, public ITargetable {
public:
    float damageModifier = 1.0f;
    bool head = false;
    Runtime::Ref<DestroyablePart> cachedDestroyablePart;
    Runtime::Ref<Runtime::Rigidbody> partRigidbody; // its own when not set

    RagdollPart() = default;
    RagdollPart(const RagdollPart& other)
        : Cloneable(other), ITargetable(other), damageModifier(other.damageModifier), head(other.head),
          partRigidbody(other.partRigidbody) {}

    // Keeps the part; its own body stays kinematic until the part dies.
    void Initialize(DestroyablePart* part);
    [[nodiscard]] std::string GetTag() const override;
    void OnHit(float damage, glm::vec3 point, bool areaDamage, bool applyDamageToBody,
               std::optional<std::string> effect, bool shotHit) override;
    // The bone falls: dynamic with `velocity` and drag 0.1, its object on `layer`.
    void Destroy(glm::vec3 velocity, int layer);

private:
    [[nodiscard]] Runtime::Rigidbody* Body();
};

} // namespace Game
