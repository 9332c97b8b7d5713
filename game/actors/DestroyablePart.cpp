#include "game/actors/DestroyablePart.h"

#include "core/Core.h"
#include "core/logging/Log.h"
#include "game/GameLayers.h"
#include "game/actors/VehicleController.h"
#include "game/templates/NodePath.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/random/Random.h"
#include "runtime/render/ParticleSystem.h"

#include <algorithm>
#include <limits>

namespace Game {

DestroyablePart::DestroyablePart(const DestroyablePart& other)
    : Cloneable(other), ITargetable(other), hp(other.hp), destroyable(other.destroyable),
      transformForUiTarget(other.transformForUiTarget), disableObjectsOnDestroy(other.disableObjectsOnDestroy),
      disableOnDestroy(other.disableOnDestroy), ejectOnGlobalDestroy(other.ejectOnGlobalDestroy),
      ejectable(other.ejectable), destroyParticles(other.destroyParticles), damageModifier(other.damageModifier),
      showDamage(other.showDamage), destroySoundKey(other.destroySoundKey), hitSoundKey(other.hitSoundKey),
      messageAfterDestroy(other.messageAfterDestroy), countAsHumanForMission(other.countAsHumanForMission),
      countAsBarrelForMission(other.countAsBarrelForMission), countAsWindowForMission(other.countAsWindowForMission),
      partRigidbody(other.partRigidbody), destroyParticlesPath(other.destroyParticlesPath),
      disableObjectsOnDestroyPaths(other.disableObjectsOnDestroyPaths) {}

void DestroyablePart::Awake() {
    if (!destroyParticles)
        if (Runtime::Transform* node = FindNode(*this, destroyParticlesPath))
            destroyParticles = node->gameObject().GetComponent<Runtime::ParticleSystem>();
    for (const std::string& path : disableObjectsOnDestroyPaths)
        if (Runtime::Transform* node = FindNode(*this, path))
            disableObjectsOnDestroy.emplace_back(&node->gameObject());
    disableObjectsOnDestroyPaths.clear();
    if (!partRigidbody)
        partRigidbody = gameObject().GetComponent<Runtime::Rigidbody>();
}

void DestroyablePart::PlaySound(const std::string& key) const {
    if (key.empty())
        return;
    if (auto* audio = Velmora::Core::Audio())
        audio->Play(key, Velmora::Audio::SceneObject(&gameObject()));
}

std::string DestroyablePart::GetTag() const {
    const VehicleController* vehicle = cachedVehicleController.Get();
    return vehicle != nullptr ? vehicle->gameObject().tag() : gameObject().tag();
}

void DestroyablePart::OnHit(float damage, glm::vec3 point, bool areaDamage, bool applyDamageToBody,
                            std::optional<std::string> effect, bool shotHit) {
    OnHit(damage, point, areaDamage, applyDamageToBody, nullptr, std::move(effect), shotHit);
}

void DestroyablePart::Initialize(VehicleController* vehicle, bool /*player*/) {
    cachedVehicleController = vehicle;
    if (!partRigidbody)
        partRigidbody = gameObject().GetComponent<Runtime::Rigidbody>();
    if (Runtime::Rigidbody* body = partRigidbody.Get())
        body->SetKinematic(true);
    colliders.clear();
    for (Runtime::Collider* collider : gameObject().GetComponentsInChildren<Runtime::Collider>(true))
        colliders.emplace_back(collider);
}

// The vehicle does the rest: body damage, this part's damage and death.
void DestroyablePart::OnHit(float damage, glm::vec3 point, bool areaDamage, bool applyDamageToBody,
                            RagdollPart* ragdollPart, std::optional<std::string> /*effect*/, bool showHit) {
    VehicleController* vehicle = cachedVehicleController.Get();
    if (vehicle == nullptr) {
        Velmora::Log::Error("The part '" + gameObject().name() + "' was hit but belongs to no vehicle.");
        return;
    }
    vehicle->OnHit(damage, point, areaDamage, this, applyDamageToBody, ragdollPart, showHit);
}

bool DestroyablePart::ApplyDamage(std::int32_t damage, bool /*area*/, bool showHit) {
    if (destroyable)
        hp = static_cast<std::int32_t>(std::max<std::int64_t>(std::numeric_limits<std::int32_t>::min(),
                                                              static_cast<std::int64_t>(hp) - damage));
    if (showHit)
        PlaySound(hitSoundKey);
    if (hp > 0)
        return false;
    wasHitWhenDestroyed = true;
    return true;
}

// A dying part is switched off, or thrown off as debris (its rigid body, which the vehicle then
// pushes with its blast, is the result); parts that are not thrown keep their place.
Runtime::Rigidbody* DestroyablePart::Destroy(glm::vec3 velocity, bool globalDestroy) {
    hp = 0;
    wasSelfDestroyed = !globalDestroy;
    Runtime::ParticleSystem* particles = destroyParticles.Get();
    const bool showParticles = particles != nullptr && (!globalDestroy || ejectable);
    if (showParticles)
        particles->Play();

    if (disableOnDestroy) {
        // The particles outlive the part.
        if (showParticles && particles->transform().IsChildOf(transform()))
            particles->transform().SetParent(transform().parent(), true);
        gameObject().SetActive(false);
        destroyed.Raise(*this);
        return nullptr;
    }
    if (!globalDestroy)
        for (const auto& object : disableObjectsOnDestroy)
            if (Runtime::GameObject* present = object.Get())
                present->SetActive(false);

    if (HasAnimator()) {
        if (!globalDestroy)
            PlaySound(destroySoundKey);
        destroyed.Raise(*this);
        return nullptr;
    }
    Runtime::Rigidbody* body = partRigidbody.Get();
    if (body == nullptr)
        return nullptr;
    if (!ejectable) {
        if (!globalDestroy)
            PlaySound(destroySoundKey);
    } else if (!globalDestroy || ejectOnGlobalDestroy) {
        const VehicleController* vehicle = cachedVehicleController.Get();
        transform().SetParent(vehicle != nullptr ? vehicle->transform().parent() : transform().parent(), true);
        ejected = true;
        for (const auto& collider : colliders)
            if (Runtime::Collider* present = collider.Get())
                present->gameObject().SetLayer(Layers::Destroyed);
        body->SetKinematic(false);
        body->SetVelocity(velocity);
        body->SetDrag(0.1f);
        if (!globalDestroy) {
            Runtime::Random& random = Runtime::Random::Global();
            body->AddTorque({-150.0f, 0.0f, 0.0f});
            const glm::vec3 push(static_cast<float>(random.Range(-100, 100)), static_cast<float>(random.Range(100, 200)),
                                 static_cast<float>(random.Range(-100, 100)));
            body->AddForce(body->mass() * push);
            PlaySound(destroySoundKey);
        }
    }
    destroyed.Raise(*this);
    return body;
}

bool DestroyablePart::HasAnimator() const { return false; }

std::optional<std::string> DestroyablePart::GetMessage() const {
    if (displayMessageAfterDestroy_)
        return messageAfterDestroy;
    return std::nullopt;
}

} // namespace Game
