#include "game/actors/DestroyablePart.h"

#include "game/actors/VehicleController.h"
#include "runtime/objects/GameObject.h"

namespace Game {

DestroyablePart::DestroyablePart(const DestroyablePart& other)
    : Cloneable(other), ITargetable(other), hp(other.hp), destroyable(other.destroyable),
      transformForUiTarget(other.transformForUiTarget), disableOnDestroy(other.disableOnDestroy),
      damageModifier(other.damageModifier), showDamage(other.showDamage),
      messageAfterDestroy(other.messageAfterDestroy), countAsHumanForMission(other.countAsHumanForMission),
      countAsBarrelForMission(other.countAsBarrelForMission), countAsWindowForMission(other.countAsWindowForMission),
      partRigidbody(other.partRigidbody) {}

std::string DestroyablePart::GetTag() const {
    const VehicleController* vehicle = cachedVehicleController.Get();
    return vehicle != nullptr ? vehicle->gameObject().tag() : gameObject().tag();
}

void DestroyablePart::OnHit(float damage, glm::vec3 point, bool areaDamage, bool applyDamageToBody,
                            std::optional<std::string> effect, bool shotHit) {
    OnHit(damage, point, areaDamage, applyDamageToBody, nullptr, std::move(effect), shotHit);
}

void DestroyablePart::Initialize(VehicleController* vehicle, bool /*player*/) { cachedVehicleController = vehicle; }

void DestroyablePart::OnHit(float /*damage*/, glm::vec3 /*point*/, bool /*areaDamage*/, bool /*applyDamageToBody*/,
                            RagdollPart* /*ragdollPart*/, std::optional<std::string> /*effect*/, bool /*showHit*/) {}

bool DestroyablePart::ApplyDamage(std::int32_t damage, bool /*area*/, bool /*showHit*/) {
    if (destroyable)
        hp -= damage;
    return IsDestroyed();
}

Runtime::Rigidbody* DestroyablePart::Destroy(glm::vec3 /*velocity*/, bool globalDestroy) {
    wasSelfDestroyed = !globalDestroy;
    if (disableOnDestroy)
        gameObject().SetActive(false);
    destroyed.Raise(*this);
    return nullptr;
}

bool DestroyablePart::HasAnimator() const { return false; }

std::optional<std::string> DestroyablePart::GetMessage() const {
    if (displayMessageAfterDestroy_)
        return messageAfterDestroy;
    return std::nullopt;
}

} // namespace Game
