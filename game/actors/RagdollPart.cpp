/*
 * Links one bone to the part it was given: hits are scaled and forwarded with the bone itself as
 * the source, and the bone's body, looked up on first use and then kept, stays kinematic from
 * Initialize until Destroy.
 */
#include "game/actors/RagdollPart.h"

#include "core/logging/Log.h"
#include "game/actors/DestroyablePart.h"
#include "runtime/objects/GameObject.h"
#include "runtime/physics/Rigidbody.h"

namespace Game {

Runtime::Rigidbody* RagdollPart::Body() {
    if (!partRigidbody)
        partRigidbody = gameObject().GetComponent<Runtime::Rigidbody>();
    return partRigidbody.Get();
}

void RagdollPart::Initialize(DestroyablePart* part) {
    cachedDestroyablePart = part;
    if (auto* body = Body())
        body->SetKinematic(true);
}

std::string RagdollPart::GetTag() const {
    if (const auto* part = cachedDestroyablePart.Get())
        return part->GetTag();
    return gameObject().tag();
}

void RagdollPart::OnHit(float damage, glm::vec3 point, bool areaDamage, bool applyDamageToBody,
                        std::optional<std::string> effect, bool shotHit) {
    auto* part = cachedDestroyablePart.Get();
    if (part == nullptr) {
        Velmora::Log::Error("RagdollPart '" + gameObject().name() + "' has no part to take the hit");
        return;
    }
    // The bone's own factor is applied here, so a factor of 2 turns a hit of 15 into 30 before the
    // part sees it.
    part->OnHit(damage * damageModifier, point, areaDamage, applyDamageToBody, this, std::move(effect), shotHit);
}

void RagdollPart::Destroy(glm::vec3 velocity, int layer) {
    if (auto* body = Body()) {
        // Made dynamic first, so that the velocity goes to a body the physics moves.
        body->SetKinematic(false);
        body->SetVelocity(velocity);
        body->SetDrag(0.1f);
    }
    gameObject().SetLayer(layer);
}

} // namespace Game
