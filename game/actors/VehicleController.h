#pragma once

#include "core/facade/IAudioService.h"
#include "game/actors/ITargetable.h"
#include "game/records/GameEnums.h"
#include "runtime/base/Event.h"
#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"
#include "runtime/physics/ContactListener.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Runtime {
class CameraImpulseSource;
class Collider;
class ParticleSystem;
class Rigidbody;
class Transform;
struct Material;
} // namespace Runtime

namespace Game {

class ActorController;
class DestroyablePart;
class RagdollPart;

// The mount points of one gunner layout: layout k of a vehicle holds the points for k + 1 gunners.
struct GunnerPosition {
    std::vector<Runtime::Ref<Runtime::Transform>> positions;
    // Template paths of the positions, found when the vehicle wakes.
    std::vector<std::string> positionPaths;
};

// The body of every vehicle in the fight (the player's car, enemy cars and trucks, aircraft,
// boats, the drone). It drives along the road toward -x without forces (a kinematic body moved
// each physics step), changes lane at 1 unit a second and may fall to a road height; it keeps hit
// points and armour, turns every hit into body damage, part damage, effects and `DamageReceived`,
// and on its destruction becomes a falling body whose parts an explosion throws about. It belongs
// to one actor, to which it reports destroyed parts and its own end.
//
// Hits: armour soaks what it can and only the rest reaches the hit points; a negative damage is
// everything left. Damage that is not a number is ignored; very large damage counts as the most
// a 32-bit hit-point count can lose.
class VehicleController : public Runtime::Cloneable<VehicleController>,
                          public ITargetable,
                          public Runtime::ContactListener {
public:
    // The low-quality look's reflection tint of the paint and of the details.
    static constexpr glm::vec4 ReflectColorValue{0.28f, 0.25f, 0.24f, 1.0f};
    static constexpr glm::vec4 ReflectDetailValue{0.16f, 0.16f, 0.16f, 1.0f};

    std::int32_t hp = 100;
    std::int32_t currentHp = 100;
    std::int32_t currentArmor = 0;
    Runtime::Ref<Runtime::CameraImpulseSource> impulseSource;
    Runtime::Ref<Runtime::ParticleSystem> explosionParticles;
    Runtime::Ref<Runtime::ParticleSystem> hitParticles;
    // From 50 %, 25 % and 10 % of the maximum hit points.
    std::vector<Runtime::Ref<Runtime::ParticleSystem>> hpStatusParticles;
    float explosionForce = 5.0f;
    float explosionTorque = 0.0f;
    // Hit points and armour after the hit, the damage to show, where, area damage, whether a
    // ragdoll part took it.
    Runtime::Event<float, float, float, glm::vec3, bool, bool> DamageReceived;
    std::uint32_t destroyOnCollisionLayers = 0;
    std::uint32_t crashSoundOnCollisionLayers = 0;
    Runtime::Ref<Runtime::Transform> driverPosition;
    std::vector<GunnerPosition> gunnerPositions;
    std::shared_ptr<Runtime::Material> colorMaterial;
    std::shared_ptr<Runtime::Material> detailMaterial;
    Runtime::Ref<Runtime::Transform> vehicleTransform;
    float destroyedSteeringAngle = 0.0f;
    glm::vec3 randomCenterOffset{0.0f};
    Runtime::Ref<Runtime::Transform> explosiveTransform;
    std::vector<Runtime::Ref<Runtime::Transform>> possibleExplosiveLocations;
    std::string engineSoundKey;
    std::string hitSoundKey;
    std::string explosionSoundKey;
    Runtime::Ref<Runtime::Transform> shootingTarget;
    bool countAsCarForMission = false;
    bool countAsQuadForMission = false;
    bool countAsDroneForMission = false;
    bool applyGravityOnChasing = false;
    bool applyFallingGravity = false;
    float targetHeight = 0.0f;
    float targetVelocity = 0.0f;
    Runtime::Ref<Runtime::Rigidbody> vehicleRigidBody;
    bool initialized = false;
    Runtime::Ref<ActorController> actorController;
    std::vector<Runtime::Ref<DestroyablePart>> destroyableParts;
    float targetPosition = 0.0f;
    Runtime::Ref<DestroyablePart> driver;
    Velmora::Audio::CoreAudioSourcePtr engineAudioSource;
    QualitySetting lastQualitySetting = QualitySetting::High;

    // Templates name nodes, effects and materials; they are found when the vehicle wakes.
    std::string impulseSourcePath;
    std::string explosionParticlesPath;
    std::string hitParticlesPath;
    std::vector<std::string> hpStatusParticlesPaths;
    std::string driverPositionPath;
    std::string colorMaterialName;
    std::string detailMaterialName;
    std::string vehicleTransformPath;
    std::string explosiveTransformPath;
    std::vector<std::string> possibleExplosiveLocationPaths;
    std::string shootingTargetPath;

    VehicleController() = default;
    // A copy keeps the settings, not the listeners, the engine sound or the actor.
    VehicleController(const VehicleController& other);

    // --- ITargetable, then the vehicle's own operations, in slot order ------------------------
    [[nodiscard]] std::string GetTag() const override;
    // A hit on the body itself: no part, no ragdoll part; the effect is not the body's concern.
    void OnHit(float damage, glm::vec3 point, bool areaDamage, bool applyDamageToBody,
               std::optional<std::string> effect, bool shotHit) override;
    virtual void Initialize(ActorController* actor, bool player, bool hasExplosives, DestroyablePart* driverReference);
    virtual void DestroyVehicle(glm::vec3 explosionPoint, bool explosion);
    virtual void PlayExplosionParticles();
    virtual void AddExplosionOnDestroy(Runtime::Rigidbody& rigidBody, glm::vec3 point);
    virtual void HandleCollisionContact(const Runtime::Collision& collision);
    virtual void HandleTriggerContact(Runtime::Collider& collider);
    virtual void SetVelocity(float newVelocity) { targetVelocity = newVelocity; }
    virtual void PhysicsStep();
    virtual void MoveVehicle();
    virtual void StartMovement(float /*speed*/, Runtime::Transform* /*targetTransform*/) {}
    virtual void OnPartDestroyed(DestroyablePart& part);

    // The full hit, as parts give it: `part` and `ragdollPart` may be null.
    void OnHit(float damage, glm::vec3 point, bool areaDamage, DestroyablePart* part, bool applyDamageToBody,
               RagdollPart* ragdollPart, bool showHit);
    [[nodiscard]] bool IsDestroyed() const { return currentHp <= 0; }
    void UpdateLookAheadPosition(float offset);
    void SetFallingWithGravity(float height);

    // Looks: `Low` swaps each paint material to its cheap reflective variant (once per material,
    // whoever shares it), higher qualities restore the remembered look; the same quality twice
    // does nothing. `cubeTexture` names the road's reflection cube.
    void SetQuality(QualitySetting quality, const std::string& cubeTexture = {});
    // A per-renderer tint on every renderer below the vehicle that draws the paint material.
    void ChangeColor(glm::vec4 color);
    // Player layers of the colliders below the vehicle become the matching enemy layers.
    void ChangeLayersToEnemy();

    void PlayEngineSound(float fadeTime);
    void StopEngineSound();
    [[nodiscard]] Runtime::Transform* GetShootingTarget() const;
    [[nodiscard]] const std::vector<Runtime::Ref<DestroyablePart>>& GetCurrentDestroyableParts() const {
        return destroyableParts;
    }
    void AddDestroyableParts(const std::vector<DestroyablePart*>& parts);

    // The reflection cube of the low-quality look (the runtime draws none; kept for the record).
    [[nodiscard]] const std::string& reflectionCube() const { return reflectionCube_; }

protected:
    void Awake() override;
    void FixedUpdate() override { PhysicsStep(); }
    void OnCollisionEnter(const Runtime::Collision& collision) override { HandleCollisionContact(collision); }
    void OnTriggerEnter(Runtime::Collider& other) override { HandleTriggerContact(other); }

    // Shakes the cameras with the impulse source, when there is one.
    void GenerateImpulse() const;
    [[nodiscard]] glm::vec3 BodyVelocity() const;
    [[nodiscard]] glm::vec3 BodyPosition() const;

private:
    void ApplyDamageToPart(std::int32_t damage, DestroyablePart& part, bool explosion, glm::vec3 point, bool showHit);
    void UpdateStatusEffects();
    [[nodiscard]] bool HasPart(const DestroyablePart& part) const;
    void PlaySound(const std::string& key) const;

    std::string reflectionCube_;
};

} // namespace Game
