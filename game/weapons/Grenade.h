#pragma once

#include "game/actors/ITargetable.h"
#include "game/weapons/Projectile.h"
#include "runtime/base/Event.h"
#include "runtime/physics/ContactListener.h"

#include <glm/vec3.hpp>

#include <optional>
#include <string>

namespace Runtime {
class Transform;
}

namespace Game {

class DestroyablePart;
class VehicleController;

// The speed and direction of a throw from `from` to `to` at `throwAngleDegrees` above the horizon
// under gravity `gravity` (a magnitude). Never NaN: where the quick formula gives no finite
// positive speed (an angle not strictly inside 0 to 90 degrees, no gravity, the target at the
// thrower, a target so far below that its root is negative) the exact ballistic speed for that
// angle, v² = g·d² / (d·sin 2θ − 2h·cos²θ), when that is positive; else a straight throw at
// `fallbackSpeed` toward the target (straight up when the target is the thrower).
[[nodiscard]] glm::vec3 ThrowVelocity(glm::vec3 from, glm::vec3 to, float throwAngleDegrees, float gravity,
                                      float fallbackSpeed);

// A thrown grenade: it flies in an arc, sticks to the vehicle it hits and explodes after its fuse,
// unless the player taps it first and throws it back at its thrower. It falls with gravity ×
// `gravityModifier`; a grenade 10 seconds in flight without a contact is removed. Its way is swept
// each physics step, so thrown back it meets the thrower's car that drives on ahead of it.
class Grenade : public Runtime::Cloneable<Grenade, Projectile>, public ITargetable, public Runtime::ContactListener {
public:
    static constexpr float kMaxFlightTime = 10.0f;

    Runtime::Ref<Runtime::ParticleSystem> explosionParticles;        // child "Explosion" when not set
    Runtime::Ref<Runtime::ParticleSystem> explosionOnWaterParticles; // child "WaterExplosion"
    Runtime::Ref<Runtime::GameObject> grenade;                       // the model: child "Model"
    Runtime::Ref<Runtime::Rigidbody> grenadeRigidbody;               // its own
    std::string explosionSoundKey;
    // The ball made when the template has no collider.
    float colliderRadius = 0.25f;
    float timeToExplode = 3.5f;
    // Sticks and can be thrown back.
    bool deflective = true;
    float gravityModifier = 1.0f;
    bool alignToDirection = false;
    // The damage is a share of the victim's maximum hit points.
    bool dealPercentageDamage = true;
    // Speed of a straight throw where no arc reaches the target.
    float fallbackThrowSpeed = 20.0f;
    float cachedDamage = 0.0f;
    // Stuck to a vehicle.
    bool canBeDeflected = false;
    bool deflected = false;
    bool exploded = false;
    float attachTime = 0.0f;
    Runtime::Ref<Runtime::Component> attachedTargetable; // the ITargetable it stuck to
    Runtime::Ref<VehicleController> attachedVehicle;
    EncounterType cachedEncounterType = EncounterType::Normal;

    // It stuck, with the grenade's node; thrown back; exploded.
    Runtime::Event<Runtime::Transform&> Attached;
    Runtime::Event<> Deflected;
    Runtime::Event<> Exploded;

    glm::vec3 initialVelocity{0.0f};
    // Where a thrown-back grenade flies: its thrower's part.
    Runtime::Ref<DestroyablePart> deflectTarget;
    int waterLayer = 4;

    Grenade() = default;
    // A copy keeps the settings, not the listeners or the flight.
    Grenade(const Grenade& other);

    void SetData(float damage, glm::vec3 target, CameraType cameraType, EncounterType encounterType) override;
    void SetDeflectTarget(DestroyablePart* part);

    [[nodiscard]] std::string GetTag() const override;
    // Any hit on the grenade sets it off where it is, harming no one.
    void OnHit(float damage, glm::vec3 point, bool areaDamage, bool applyDamageToBody,
               std::optional<std::string> effect, bool shotHit) override;

    // The player's tap: a stuck grenade is thrown back at its thrower.
    void Deflect();
    void Explode(bool normal, bool water);
    [[nodiscard]] glm::vec3 GetThrowVelocity(glm::vec3 from, glm::vec3 to) const;

    void OnCollisionEnter(const Runtime::Collision& collision) override;

protected:
    void Awake() override;
    void FixedUpdate() override;
    void Update() override;

private:
    [[nodiscard]] bool InFlight() const { return !exploded && !deflected && !canBeDeflected; }
    [[nodiscard]] float DamageFor(const VehicleController& vehicle) const;
    void FaceVelocity();
    void SpinRandomly();

    // The vehicle it was stuck to: a grenade thrown back from it never hits it.
    Runtime::Ref<VehicleController> stuckVehicle_;
    double flightStart_ = 0.0;
};

} // namespace Game
