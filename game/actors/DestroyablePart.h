#pragma once

#include "game/actors/ITargetable.h"
#include "runtime/base/Event.h"
#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Runtime {
class Animator;
class Collider;
class GameObject;
class Outline;
class ParticleSystem;
class Rigidbody;
class Transform;
class Tween;
} // namespace Runtime

namespace Game {

class ElectricShockEffect;
class RagdollPart;
class VehicleController;

// A part of a vehicle that is hit on its own: a gunner's body, a driver, a wheel, a window, a
// barrel. It has its own hit points; the vehicle turns a hit on it into body and part damage and,
// when the part dies, destroys it (switched off, ejected as debris or a ragdoll). A part whose
// `damageModifier` is 100 or more is an explosive.
//
// Enemy parts flash an outline when hit; a part with an animator plays "Hit" (by "HitVariant")
// and dies by "Died" (by "DeathVariant"), or, with `disableAnimator`, falls as a ragdoll. "Burn"
// and "Electric" hits start the part's effects. However it dies, `destroyed` is raised once.
class DestroyablePart : public Runtime::Cloneable<DestroyablePart>, public ITargetable {
public:
    // Animator parameters.
    static const int Died;
    static const int DeathVariant;
    static const int Hit;
    static const int HitVariant;

    std::int32_t hp = 1;
    // Hits lower `hp`.
    bool destroyable = true;
    // Its own when not set.
    Runtime::Ref<Runtime::Animator> animator;
    // Death animations to pick from.
    std::int32_t deathVariants = 1;
    // The bones below the part, when not listed.
    std::vector<Runtime::Ref<RagdollPart>> ragdollParts;
    Runtime::Ref<Runtime::Transform> transformForUiTarget;
    // Switched off when the part dies outside its vehicle's explosion.
    std::vector<Runtime::Ref<Runtime::GameObject>> disableObjectsOnDestroy;
    // The part is simply switched off when it dies.
    bool disableOnDestroy = false;
    // Thrown off as debris in its vehicle's explosion too.
    bool ejectOnGlobalDestroy = true;
    // Thrown off as debris when it dies (a part without a rigid body never is).
    bool ejectable = true;
    // A dying animated part becomes a ragdoll instead of playing its death.
    bool disableAnimator = true;
    Runtime::Ref<Runtime::ParticleSystem> destroyParticles;
    float damageModifier = 1.0f;
    bool showDamage = true;
    std::string destroySoundKey;
    std::string hitSoundKey;
    // Shown when the part dies from a head hit ("headshot").
    std::string messageAfterDestroy;
    bool countAsHumanForMission = false;
    bool countAsBarrelForMission = false;
    bool countAsWindowForMission = false;
    Runtime::Ref<Runtime::ParticleSystem> burnEffectParticles;
    Runtime::Ref<ElectricShockEffect> electricEffect;
    Runtime::Ref<Runtime::Rigidbody> partRigidbody;
    // Died on its own hit, not in its vehicle's explosion.
    bool wasSelfDestroyed = false;
    // Died from damage.
    bool wasHitWhenDestroyed = false;
    bool ejected = false;
    // Raised once when the part dies, however it dies.
    Runtime::Event<DestroyablePart&> destroyed;
    Runtime::Ref<VehicleController> cachedVehicleController;
    // Enemy parts' outline highlight; none on the player's.
    Runtime::Ref<Runtime::Outline> outline;
    // The running outline colour tween.
    std::shared_ptr<Runtime::Tween> tween;
    // Every collider under the part, found at `Initialize`.
    std::vector<Runtime::Ref<Runtime::Collider>> colliders;
    // Template paths of the destroy particles and of the objects switched off on death.
    std::string destroyParticlesPath;
    std::vector<std::string> disableObjectsOnDestroyPaths;
    std::string burnEffectParticlesPath;
    std::string electricEffectPath;

    DestroyablePart() = default;
    // A copy keeps the settings, not the listeners or the vehicle.
    DestroyablePart(const DestroyablePart& other);

    // --- ITargetable ---------------------------------------------------------------------------
    [[nodiscard]] std::string GetTag() const override;
    void OnHit(float damage, glm::vec3 point, bool areaDamage, bool applyDamageToBody,
               std::optional<std::string> effect, bool shotHit) override;

    // Called by the vehicle before anything else.
    void Initialize(VehicleController* vehicle, bool player);
    // The full hit, as ragdoll bones give it (`ragdollPart` may be null).
    void OnHit(float damage, glm::vec3 point, bool areaDamage, bool applyDamageToBody, RagdollPart* ragdollPart,
               std::optional<std::string> effect, bool showHit);
    // Takes the damage; true when the part died of it.
    bool ApplyDamage(std::int32_t damage, bool area, bool showHit);
    // The part dies: switched off, ejected or turned into a ragdoll; the body thrown about, if any.
    Runtime::Rigidbody* Destroy(glm::vec3 velocity, bool globalDestroy);
    [[nodiscard]] bool IsDestroyed() const { return hp <= 0; }
    [[nodiscard]] bool HasAnimator() const;
    // `messageAfterDestroy` when the part died from a head hit, else nothing.
    [[nodiscard]] std::optional<std::string> GetMessage() const;
    void PlayHitAnimation();

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void FlashOutline();
    void KillOutlineTween();
    void PlaySound(const std::string& key) const;

    bool displayMessageAfterDestroy_ = false;
};

} // namespace Game
