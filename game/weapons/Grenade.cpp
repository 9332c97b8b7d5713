/*
 * Flies a thrown explosive from launch to explosion, with an optional stay on a vehicle in
 * between. `SetData` launches it; a contact then either explodes it or, if it is deflective and
 * meets a targetable vehicle, sticks it there and starts a fuse. While it is stuck, `Deflect` can
 * throw it back before `Update` sets it off. The flags `canBeDeflected`, `deflected` and
 * `exploded` mark these stages, and `exploded` ends them, so every path to an explosion goes
 * through `Explode`, which acts once.
 */
#include "game/weapons/Grenade.h"

#include "game/GameLayers.h"
#include "game/actors/DestroyablePart.h"
#include "game/actors/VehicleController.h"
#include "runtime/camera/VirtualCamera.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/random/Random.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/time/Time.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <cmath>

namespace Game {
namespace {

constexpr float kRoadSpeed = 50.0f;

[[nodiscard]] bool FinitePositive(float value) { return std::isfinite(value) && value > 0.0f; }

// Falls back to the usual 9.81 when no physics is running, so a throw can still be computed.
float GravityMagnitude() {
    if (auto* physics = Runtime::Physics::TryCurrent())
        return glm::length(physics->world().Gravity());
    return 9.81f;
}

} // namespace

glm::vec3 ThrowVelocity(glm::vec3 from, glm::vec3 to, float throwAngleDegrees, float gravity, float fallbackSpeed) {
    const glm::vec3 delta = to - from;
    const float d = std::sqrt(delta.x * delta.x + delta.z * delta.z);
    const float h = delta.y;
    const float theta = glm::radians(throwAngleDegrees);
    const float g = gravity;
    // Builds a direction that rises by the throw angle over the horizontal distance; the caller
    // makes sure that distance is not zero, as a zero vector cannot be normalised.
    const auto along = [&](float speed) {
        const glm::vec3 direction = glm::normalize(glm::vec3(delta.x, d * std::tan(theta), delta.z));
        return speed * direction;
    };
    // A target straight above or below has no horizontal distance to build an arc on and takes the
    // direct throw at the end.
    if (d > 1e-6f && std::isfinite(d)) {
        // The quick formula, where it gives a speed.
        if (throwAngleDegrees > 0.0f && throwAngleDegrees < 90.0f) {
            // At equal heights this matches the exact arc: 20 units at 45 degrees under 9.81 gives
            // the root of 196.2, about 14. For a target far below, the root's argument turns
            // negative, the speed is not a number, and the test below rejects it.
            const float speed = std::sqrt((d + h / std::tan(theta)) * g / std::sin(2.0f * theta));
            if (FinitePositive(speed))
                return along(speed);
        }
        // The exact arc for that angle.
        if (throwAngleDegrees > -90.0f && throwAngleDegrees < 90.0f) {
            const float cosine = std::cos(theta);
            // Handles such steep drops: 20 units away and 30 below at 45 degrees, it is 20 + 30 =
            // 50, giving a speed of about 8.9. Zero or less means that no throw at this angle
            // reaches the target.
            const float denominator = d * std::sin(2.0f * theta) - 2.0f * h * cosine * cosine;
            const float speed = std::sqrt(g * d * d / denominator);
            if (denominator > 0.0f && FinitePositive(speed)) {
                const glm::vec3 velocity = along(speed);
                if (std::isfinite(velocity.x) && std::isfinite(velocity.y) && std::isfinite(velocity.z))
                    return velocity;
            }
        }
    }
    // With no usable arc it is thrown straight at the target, or upward if it is already there.
    return NormalizedOr(delta, glm::vec3(0, 1, 0)) * fallbackSpeed;
}

// A copy constructor written by hand leaves out what it does not list, so a new setting has to be
// added here for copies to carry it.
Grenade::Grenade(const Grenade& other)
    : Cloneable(other), ITargetable(other), explosionParticles(other.explosionParticles),
      explosionOnWaterParticles(other.explosionOnWaterParticles), grenade(other.grenade),
      grenadeRigidbody(other.grenadeRigidbody), explosionSoundKey(other.explosionSoundKey), colliderRadius(other.colliderRadius),
      timeToExplode(other.timeToExplode), deflective(other.deflective), gravityModifier(other.gravityModifier),
      alignToDirection(other.alignToDirection), dealPercentageDamage(other.dealPercentageDamage),
      fallbackThrowSpeed(other.fallbackThrowSpeed), waterLayer(other.waterLayer) {}

void Grenade::Awake() {
    PrepareExplosive(grenadeRigidbody, colliderRadius, grenade, explosionParticles, explosionOnWaterParticles);
}

glm::vec3 Grenade::GetThrowVelocity(glm::vec3 from, glm::vec3 to) const {
    // The arc is computed with the reduced gravity that `FixedUpdate` produces for modifiers below
    // 1; the two must agree or the throw misses.
    return ThrowVelocity(from, to, throwAngle, GravityMagnitude() * gravityModifier, fallbackThrowSpeed);
}

void Grenade::SetData(float damage, glm::vec3 target, CameraType cameraType, EncounterType encounterType) {
    cachedEncounterType = encounterType;
    // Turns a percentage into a fraction: with `dealPercentageDamage` set, 25 becomes 0.25, and
    // `DamageFor` takes 50 from a vehicle with 200 hp.
    cachedDamage = damage / 100.0f;
    const glm::vec3 v = GetThrowVelocity(transform().position(), target);
    // Kept without the shifts applied to x below, because `Deflect` mirrors this velocity.
    initialVelocity = v;
    // Outside the Base and Shop encounters the road speed is taken off, so a throw with x = 10
    // flies at -40.
    float x = encounterType == EncounterType::Base || encounterType == EncounterType::Shop ? v.x : v.x - kRoadSpeed;
    if (cameraType == CameraType::Back && alignToDirection)
        x -= 2.0f;
    if (auto* body = grenadeRigidbody.Get())
        body->SetVelocity(glm::vec3(x, v.y, v.z));
    if (alignToDirection)
        FaceVelocity();
    else
        SpinRandomly();
    waterLayer = Layers::Water;
    flightStart_ = Runtime::Time::time();
}

void Grenade::FaceVelocity() {
    if (auto* body = grenadeRigidbody.Get()) {
        const glm::vec3 velocity = body->velocity();
        if (glm::length(velocity) > 1e-4f) // at rest it keeps its facing
            transform().SetRotation(Runtime::VirtualCamera::LookRotation(velocity));
    }
}

void Grenade::SpinRandomly() {
    if (auto* body = grenadeRigidbody.Get())
        body->SetAngularVelocity(Runtime::Random::Global().insideUnitSphere() * 2.0f);
}

void Grenade::FixedUpdate() {
    // Flying, thrown or thrown back, it meets what lies on the way it went.
    if (const auto contact = SweptContact(grenadeRigidbody.Get(), colliderRadius, !exploded && (deflected || !canBeDeflected)))
        OnCollisionEnter(*contact);
    if (!InFlight() || gravityModifier >= 1.0f)
        return;
    if (auto* body = grenadeRigidbody.Get(); body != nullptr && !body->isKinematic()) {
        const glm::vec3 gravity =
            Runtime::Physics::TryCurrent() != nullptr ? Runtime::Physics::Current().world().Gravity() : glm::vec3(0, -9.81f, 0);
        // Pushes against gravity by the part to be removed: a modifier of 0.4 cancels 60 percent
        // and leaves 40.
        body->AddForce(-gravity * (1.0f - gravityModifier), Runtime::ForceMode::Acceleration);
    }
}

float Grenade::DamageFor(const VehicleController& vehicle) const {
    return dealPercentageDamage ? cachedDamage * static_cast<float>(vehicle.hp) : cachedDamage;
}

void Grenade::Update() {
    Projectile::Update();
    // A grenade thrown back no longer has a fuse; it ends on contact or when its flight time runs
    // out.
    if (exploded || deflected) {
        if (!exploded && Runtime::Time::time() - flightStart_ >= kMaxFlightTime)
            Runtime::Destroy(&gameObject()); // thrown back into nothing
        return;
    }
    if (canBeDeflected) {
        // The fuse counts from the moment it stuck, not from the throw.
        if (deflective && Runtime::Time::time() - attachTime >= timeToExplode) {
            auto* target = dynamic_cast<ITargetable*>(attachedTargetable.Get());
            // If the vehicle has gone in the meantime, the grenade still explodes but deals no
            // damage.
            if (auto* vehicle = attachedVehicle.Get(); target != nullptr && vehicle != nullptr)
                target->OnHit(DamageFor(*vehicle), transform().position(), true, true, std::nullopt, false);
            Explode(true, false);
        }
        return;
    }
    if (Runtime::Time::time() - flightStart_ >= kMaxFlightTime) {
        Runtime::Destroy(&gameObject()); // flew off without touching anything
        return;
    }
    if (alignToDirection)
        FaceVelocity();
}

void Grenade::OnCollisionEnter(const Runtime::Collision& collision) {
    if (exploded || collision.gameObject == nullptr)
        return;
    Runtime::GameObject& other = *collision.gameObject;
    auto* vehicle = other.GetComponentInParent<VehicleController>();
    auto* target = other.GetComponentInParent<ITargetable>();
    if (vehicle != nullptr && target != nullptr) {
        // The car it was stuck to is ignored after a deflection, or the grenade would explode on
        // the spot where it was released.
        if (deflected && vehicle == stuckVehicle_.Get())
            return; // leaving the car it was thrown back from
        // A grenade that cannot stick, or has been thrown back already, deals its damage at the
        // first vehicle it meets.
        if (!deflective || deflected) {
            target->OnHit(DamageFor(*vehicle), transform().position(), true, true, std::nullopt, false);
            Explode(true, false);
            return;
        }
        // Already stuck, so further vehicle contacts must not attach it again or restart the fuse.
        if (canBeDeflected)
            return;
        attachedVehicle = vehicle;
        attachedTargetable = dynamic_cast<Runtime::Component*>(target);
        stuckVehicle_ = vehicle;
        transform().SetParent(&vehicle->transform(), true);
        // Stuck, it is the player's: thrown back, it may hit the thrower's side (the templates
        // keep its ball on the body's own node, not on the model).
        if (auto* model = grenade.Get())
            model->SetLayer(Layers::PlayerProjectile);
        if (auto* body = grenadeRigidbody.Get()) {
            body->gameObject().SetLayer(Layers::PlayerProjectile);
            // Physics stops moving the body, so it can ride along with its new parent until
            // `Deflect` releases it.
            body->SetKinematic(true);
        }
        canBeDeflected = true;
        attachTime = static_cast<float>(Runtime::Time::time());
        if (auto* marker = transformForUiTarget.Get())
            marker->gameObject().SetActive(false);
        // Raised last, so that listeners see the parent, layer and fuse already set.
        Attached.Raise(transform());
        return;
    }
    // Reached by anything that is not a targetable vehicle; the layer chooses between the water
    // and the normal explosion.
    const bool water = other.layer() == waterLayer;
    Explode(!water, water);
}

void Grenade::Deflect() {
    // Accepted once, and just while the grenade is stuck and has not exploded.
    if (!deflective || !canBeDeflected || deflected || exploded)
        return;
    deflected = true;
    transform().SetParent(nullptr, true);
    // Undoes the hold set on sticking, so that the velocity given below can carry the body.
    if (auto* body = grenadeRigidbody.Get())
        body->SetKinematic(false);
    SpinRandomly();
    DestroyablePart* part = deflectTarget.Get();
    if (part == nullptr || part->IsDestroyed() || !part->gameObject().activeInHierarchy()) {
        // With no usable part to aim at, the incoming throw is sent back: (10, 6, 4) becomes (-65,
        // 6, -4), keeping its upward speed.
        initialVelocity = glm::vec3(-55.0f - initialVelocity.x, initialVelocity.y, -initialVelocity.z);
    } else {
        // Aims a fresh arc from where the grenade is now at the part; the road speed is then taken
        // off outside the three encounters named below.
        initialVelocity = GetThrowVelocity(transform().position(), part->transform().position());
        if (cachedEncounterType != EncounterType::Base && cachedEncounterType != EncounterType::Shop &&
            cachedEncounterType != EncounterType::Steal)
            initialVelocity.x -= kRoadSpeed;
    }
    if (auto* body = grenadeRigidbody.Get())
        body->SetVelocity(initialVelocity);
    // Restarts the flight clock, or the time spent stuck would count towards `kMaxFlightTime`.
    flightStart_ = Runtime::Time::time();
    Deflected.Raise();
}

void Grenade::SetDeflectTarget(DestroyablePart* part) { deflectTarget = part; }

std::string Grenade::GetTag() const { return gameObject().tag(); }

void Grenade::OnHit(float /*damage*/, glm::vec3 /*point*/, bool /*areaDamage*/, bool /*applyDamageToBody*/,
                    std::optional<std::string> /*effect*/, bool /*shotHit*/) {
    // Being shot sets it off whatever stage it is in, with no damage dealt from here.
    if (!exploded)
        Explode(true, false);
}

void Grenade::Explode(bool normal, bool water) {
    if (exploded)
        return;
    // Set before the effects and the event, so a listener that leads back here finds it done and
    // nothing plays twice.
    exploded = true;
    PlayExplosion(grenadeRigidbody.Get(), grenade.Get(), explosionParticles.Get(), explosionOnWaterParticles.Get(),
                  explosionSoundKey, normal, water);
    Exploded.Raise();
}

} // namespace Game
