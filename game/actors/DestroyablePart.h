#pragma once

#include "game/actors/ITargetable.h"
#include "runtime/base/Event.h"
#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Runtime {
class Collider;
class GameObject;
class ParticleSystem;
class Rigidbody;
class Transform;
} // namespace Runtime

namespace Game {

class RagdollPart;
class VehicleController;

// A part of a vehicle that is hit on its own: a gunner's body, a driver, a wheel, a window, a
// barrel. It has its own hit points; the vehicle turns a hit on it into body and part damage and,
// when the part dies, destroys it (switched off, ejected as debris or a ragdoll). A part whose
// `damageModifier` is 100 or more is an explosive.
class DestroyablePart : public Runtime::Cloneable<DestroyablePart>, public ITargetable {
public:
    std::int32_t hp = 1;
    // Hits lower `hp`.
    bool destroyable = true;
    Runtime::Ref<Runtime::Transform> transformForUiTarget;
    // Switched off when the part dies outside its vehicle's explosion.
    std::vector<Runtime::Ref<Runtime::GameObject>> disableObjectsOnDestroy;
    // The part is simply switched off when it dies.
    bool disableOnDestroy = false;
    // Thrown off as debris in its vehicle's explosion too.
    bool ejectOnGlobalDestroy = true;
    // Thrown off as debris when it dies (a part without a rigid body never is).
    bool ejectable = true;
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
    Runtime::Ref<Runtime::Rigidbody> partRigidbody;
    // Died on its own hit, not in its vehicle's explosion.
    bool wasSelfDestroyed = false;
    // Died from damage.
    bool wasHitWhenDestroyed = false;
    bool ejected = false;
    // Raised once when the part dies, however it dies.
    Runtime::Event<DestroyablePart&> destroyed;
    Runtime::Ref<VehicleController> cachedVehicleController;
    // Every collider under the part, found at `Initialize`.
    std::vector<Runtime::Ref<Runtime::Collider>> colliders;
    // Template paths of the destroy particles and of the objects switched off on death.
    std::string destroyParticlesPath;
    std::vector<std::string> disableObjectsOnDestroyPaths;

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

protected:
    void Awake() override;
    void PlaySound(const std::string& key) const;

    bool displayMessageAfterDestroy_ = false;
};

} // namespace Game
