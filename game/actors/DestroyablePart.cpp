/*
 * Carries one hittable part of a vehicle from setup to death. Awake resolves the template's paths,
 * and Initialize ties the part to its vehicle, without which hits are refused. OnHit plays the
 * effect and passes the hit to the vehicle; ApplyDamage lowers the hit points and returns whether
 * they have run out, but leaves the death itself to a call of Destroy. Destroy picks one way to
 * die and raises the destroyed event once, whichever way it takes.
 */
#include "game/actors/DestroyablePart.h"

#include "core/Core.h"
#include "core/logging/Log.h"
#include "game/GameLayers.h"
#include "game/actors/ElectricShockEffect.h"
#include "game/actors/RagdollPart.h"
#include "game/actors/VehicleController.h"
#include "game/templates/NodePath.h"
#include "runtime/anim/Animator.h"
#include "runtime/fx/Outline.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/random/Random.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/tween/TransformTweens.h"
#include "runtime/tween/TweenEngine.h"

#include <algorithm>
#include <limits>

namespace Game {

// The strings must match the parameter names in the animation controllers; the animator calls
// below use only the hashes.
const int DestroyablePart::Died = Runtime::Animator::StringToHash("Died");
const int DestroyablePart::DeathVariant = Runtime::Animator::StringToHash("DeathVariant");
const int DestroyablePart::Hit = Runtime::Animator::StringToHash("Hit");
const int DestroyablePart::HitVariant = Runtime::Animator::StringToHash("HitVariant");

// Template settings are listed one by one, so a new one must be added here or copies lose it. The
// outline, its tween and the colliders are not listed: Initialize and FlashOutline set them up for
// each part.
DestroyablePart::DestroyablePart(const DestroyablePart& other)
    : Cloneable(other), ITargetable(other), hp(other.hp), destroyable(other.destroyable), animator(other.animator),
      deathVariants(other.deathVariants), ragdollParts(other.ragdollParts),
      transformForUiTarget(other.transformForUiTarget), disableObjectsOnDestroy(other.disableObjectsOnDestroy),
      disableOnDestroy(other.disableOnDestroy), ejectOnGlobalDestroy(other.ejectOnGlobalDestroy),
      ejectable(other.ejectable), disableAnimator(other.disableAnimator), destroyParticles(other.destroyParticles), damageModifier(other.damageModifier),
      showDamage(other.showDamage), destroySoundKey(other.destroySoundKey), hitSoundKey(other.hitSoundKey),
      messageAfterDestroy(other.messageAfterDestroy), countAsHumanForMission(other.countAsHumanForMission),
      countAsBarrelForMission(other.countAsBarrelForMission), countAsWindowForMission(other.countAsWindowForMission),
      burnEffectParticles(other.burnEffectParticles), electricEffect(other.electricEffect),
      partRigidbody(other.partRigidbody), destroyParticlesPath(other.destroyParticlesPath),
      disableObjectsOnDestroyPaths(other.disableObjectsOnDestroyPaths),
      burnEffectParticlesPath(other.burnEffectParticlesPath), electricEffectPath(other.electricEffectPath) {}

void DestroyablePart::Awake() {
    // A reference set in the template wins; the path is tried only when there is none. A node that
    // is not found leaves the reference null, which the later code checks for.
    if (!destroyParticles)
        if (Runtime::Transform* node = FindNode(*this, destroyParticlesPath))
            destroyParticles = node->gameObject().GetComponent<Runtime::ParticleSystem>();
    for (const std::string& path : disableObjectsOnDestroyPaths)
        if (Runtime::Transform* node = FindNode(*this, path))
            disableObjectsOnDestroy.emplace_back(&node->gameObject());
    // The copy constructor takes both lists, so paths left here would make a copy of an awakened
    // part add the same objects a second time.
    disableObjectsOnDestroyPaths.clear();
    if (!partRigidbody)
        partRigidbody = gameObject().GetComponent<Runtime::Rigidbody>();
    if (!animator)
        animator = gameObject().GetComponent<Runtime::Animator>();
    if (!burnEffectParticles)
        if (Runtime::Transform* node = FindNode(*this, burnEffectParticlesPath))
            burnEffectParticles = node->gameObject().GetComponent<Runtime::ParticleSystem>();
    if (!electricEffect)
        if (Runtime::Transform* node = FindNode(*this, electricEffectPath))
            electricEffect = node->gameObject().GetComponent<ElectricShockEffect>();
    if (ragdollParts.empty())
        for (RagdollPart* bone : gameObject().GetComponentsInChildren<RagdollPart>(true))
            ragdollParts.emplace_back(bone);
}

void DestroyablePart::OnDisable() { KillOutlineTween(); }

void DestroyablePart::OnDestroy() { KillOutlineTween(); }

void DestroyablePart::KillOutlineTween() {
    if (tween) {
        // Taken out of the member before Kill, so a call back into this method during Kill finds
        // nothing left to stop.
        auto running = std::move(tween);
        running->Kill();
    }
}

void DestroyablePart::FlashOutline() {
    Runtime::Outline* shown = outline.Get();
    if (shown == nullptr)
        return;
    shown->SetEnabled(true);
    shown->SetColor(glm::vec4(1.0f));
    // A hit during a fade starts it over. The old tween has to go, or two would write the colour
    // and the first to finish would switch the outline off early.
    KillOutlineTween();
    if (Runtime::TweenEngine::TryCurrent() == nullptr)
        return;
    // The callbacks hold a Ref and not the raw pointer, so a step that runs after the outline is
    // gone does nothing.
    Runtime::Ref<Runtime::Outline> target(shown);
    // The target colour stays white and only alpha goes to 0, so the outline fades out and does
    // not darken.
    tween = Runtime::TweenColor([target] { return target ? target->color() : glm::vec4(1.0f); },
                                [target](const glm::vec4& colour) {
                                    if (target)
                                        target->SetColor(colour);
                                },
                                glm::vec4(1.0f, 1.0f, 1.0f, 0.0f), 0.5f, shown);
    tween->OnComplete([target] {
        if (target)
            target->SetEnabled(false);
    });
}

void DestroyablePart::PlayHitAnimation() {
    if (Runtime::Animator* present = animator.Get()) {
        // The variant is set before the trigger, so the transition it starts already sees the new
        // value.
        present->SetInteger(HitVariant, Runtime::Random::Global().Range(0, 3));
        present->SetTrigger(Hit);
    }
}

void DestroyablePart::PlaySound(const std::string& key) const {
    if (key.empty())
        return;
    if (auto* audio = Velmora::Core::Audio())
        audio->Play(key, Velmora::Audio::SceneObject(&gameObject()));
}

std::string DestroyablePart::GetTag() const {
    // The vehicle's tag comes first, so a part is told apart by whose vehicle it sits on; the
    // part's own tag serves while it has no vehicle.
    const VehicleController* vehicle = cachedVehicleController.Get();
    return vehicle != nullptr ? vehicle->gameObject().tag() : gameObject().tag();
}

void DestroyablePart::OnHit(float damage, glm::vec3 point, bool areaDamage, bool applyDamageToBody,
                            std::optional<std::string> effect, bool shotHit) {
    // A hit on the part itself and not on a bone: the null ragdollPart also clears the head flag
    // in the other overload.
    OnHit(damage, point, areaDamage, applyDamageToBody, nullptr, std::move(effect), shotHit);
}

void DestroyablePart::Initialize(VehicleController* vehicle, bool player) {
    cachedVehicleController = vehicle;
    for (const auto& bone : ragdollParts)
        if (RagdollPart* present = bone.Get())
            present->Initialize(this);
    if (!partRigidbody)
        partRigidbody = gameObject().GetComponent<Runtime::Rigidbody>();
    // Kinematic until Destroy throws the part off; before that, physics must not pull it from its
    // vehicle.
    if (Runtime::Rigidbody* body = partRigidbody.Get())
        body->SetKinematic(true);
    // Emptied first so that a second Initialize does not list colliders twice. Destroy uses the
    // list to move them to another layer.
    colliders.clear();
    for (Runtime::Collider* collider : gameObject().GetComponentsInChildren<Runtime::Collider>(true))
        colliders.emplace_back(collider);
    // The player's parts, and parts that are simply switched off on death, get no outline, so
    // FlashOutline returns early for them. The last test keeps a repeated Initialize from adding a
    // second component.
    if (!player && !disableOnDestroy && !outline) {
        auto& added = gameObject().AddComponent<Runtime::Outline>();
        added.SetMode(Runtime::OutlineMode::OutlineAll);
        added.SetColor(glm::vec4(1.0f));
        added.SetWidth(3.0f);
        added.SetEnabled(false);
        outline = &added;
    }
}

// The vehicle does the rest: body damage, this part's damage and death.
void DestroyablePart::OnHit(float damage, glm::vec3 point, bool areaDamage, bool applyDamageToBody,
                            RagdollPart* ragdollPart, std::optional<std::string> effect, bool showHit) {
    VehicleController* vehicle = cachedVehicleController.Get();
    if (vehicle == nullptr) {
        Velmora::Log::Error("The part '" + gameObject().name() + "' was hit but belongs to no vehicle.");
        return;
    }
    // An empty optional compares unequal to both names, so a hit without an effect needs no check
    // of its own; other names play nothing.
    if (effect == "Burn") {
        if (Runtime::ParticleSystem* burn = burnEffectParticles.Get())
            burn->Play();
    } else if (effect == "Electric") {
        if (ElectricShockEffect* shock = electricEffect.Get())
            shock->PlayEffect();
    }
    // Set before the vehicle is called, so that GetMessage is already right if the part dies
    // during that call. The latest hit decides: a head hit followed by one elsewhere leaves the
    // flag false.
    displayMessageAfterDestroy_ = ragdollPart != nullptr && ragdollPart->head;
    vehicle->OnHit(damage, point, areaDamage, this, applyDamageToBody, ragdollPart, showHit);
}

bool DestroyablePart::ApplyDamage(std::int32_t damage, bool /*area*/, bool showHit) {
    FlashOutline();
    // Worked out in 64 bits and held at the 32-bit minimum, so repeated hits on a dead part cannot
    // wrap hp round to a positive value. A part that is not destroyable keeps its hp but still
    // flashes and plays its hit animation.
    if (destroyable)
        hp = static_cast<std::int32_t>(std::max<std::int64_t>(std::numeric_limits<std::int32_t>::min(),
                                                              static_cast<std::int64_t>(hp) - damage));
    PlayHitAnimation();
    if (showHit)
        PlaySound(hitSoundKey);
    // With hp 20, a hit of 25 leaves -5 and returns true. Further hits on the dead part return
    // true again, so the result alone does not mark the first death.
    if (hp > 0)
        return false;
    wasHitWhenDestroyed = true;
    return true;
}

// A dying part is switched off, or thrown off as debris (its rigid body, which the vehicle then
// pushes with its blast, is the result); parts that are not thrown keep their place.
Runtime::Rigidbody* DestroyablePart::Destroy(glm::vec3 velocity, bool globalDestroy) {
    hp = 0;
    // globalDestroy is false when the part dies by itself; true stands for a wider destruction,
    // where the part skips its own sound and random push.
    wasSelfDestroyed = !globalDestroy;
    Runtime::ParticleSystem* particles = destroyParticles.Get();
    // A part dying by itself shows its particles; in a global destruction only ejectable parts do,
    // which keeps fixed parts from adding theirs.
    const bool showParticles = particles != nullptr && (!globalDestroy || ejectable);
    if (showParticles)
        particles->Play();

    // The order of the cases matters: switching off wins over the animator, and the animator over
    // the rigid body. Only the last case can return a body.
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

    if (Runtime::Animator* present = animator.Get()) {
        if (disableAnimator) {
            // The animator has to stop, or it would go on posing the bones that physics is about
            // to move.
            present->SetEnabled(false);
            const VehicleController* vehicle = cachedVehicleController.Get();
            // Moved up beside the vehicle so that the body no longer follows its motion; without a
            // vehicle it goes up one level.
            transform().SetParent(vehicle != nullptr ? vehicle->transform().parent() : transform().parent(), true);
            ejected = true;
            for (const auto& bone : ragdollParts)
                if (RagdollPart* fallen = bone.Get())
                    fallen->Destroy(velocity, Layers::Ragdoll);
        } else {
            // A deathVariants of 0 is raised to 1, so the range is 0 to 1 and not the empty 0 to
            // 0.
            present->SetInteger(DeathVariant, Runtime::Random::Global().Range(0, std::max(1, deathVariants)));
            present->SetTrigger(Died);
        }
        if (!globalDestroy)
            PlaySound(destroySoundKey);
        destroyed.Raise(*this);
        // Null even for a ragdoll, whose bones already got the velocity above; there is no single
        // body left for the caller to push.
        return nullptr;
    }
    Runtime::Rigidbody* body = partRigidbody.Get();
    if (body == nullptr) {
        // Nothing to throw, but whoever waits on the part (markers, a truck's respawn) hears of it.
        destroyed.Raise(*this);
        return nullptr;
    }
    // A part that is not ejectable only plays its sound. An ejectable one is thrown when it dies
    // by itself, and in a global destruction only if ejectOnGlobalDestroy is set.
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
        // Must come before the velocity and the forces, since a kinematic body does not respond to
        // them.
        body->SetKinematic(false);
        body->SetVelocity(velocity);
        body->SetDrag(0.1f);
        if (!globalDestroy) {
            Runtime::Random& random = Runtime::Random::Global();
            body->AddTorque({-150.0f, 0.0f, 0.0f});
            const glm::vec3 push(static_cast<float>(random.Range(-100, 100)), static_cast<float>(random.Range(100, 200)),
                                 static_cast<float>(random.Range(-100, 100)));
            // Scaled by mass so that light and heavy parts fly alike: an upward push of 150
            // becomes a force of 300 at mass 2 and 1500 at mass 10.
            body->AddForce(body->mass() * push);
            PlaySound(destroySoundKey);
        }
    }
    destroyed.Raise(*this);
    // A body in the result does not prove a throw: a part that stays in place returns its body
    // untouched. The ejected flag tells the two apart.
    return body;
}

bool DestroyablePart::HasAnimator() const { return static_cast<bool>(animator); }

std::optional<std::string> DestroyablePart::GetMessage() const {
    // Looks only at the flag of the latest hit, not at hp, so the answer means something only once
    // the part has died.
    if (displayMessageAfterDestroy_)
        return messageAfterDestroy;
    return std::nullopt;
}

} // namespace Game
