/*
 * Flies a rocket in a straight line and turns its first contact into area damage and an explosion.
 * SetData gives it speed and a time limit; contacts then arrive at OnCollisionEnter, either from
 * the physics callback or from the sweep in FixedUpdate. That method damages what the blast
 * overlaps and calls Explode, whose `exploded` flag shuts out later contacts.
 */
#include "game/weapons/Missile.h"

#include "game/GameLayers.h"
#include "game/actors/ITargetable.h"
#include "game/actors/VehicleController.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/ParticleSystem.h"

#include <algorithm>

namespace Game {

Missile::Missile() : hitColliders_(kHitBufferSize, nullptr) {
    hitTargets_.reserve(kHitBufferSize);
    hitVehicles_.reserve(kHitBufferSize);
}

// Damage, the exploded flag and the scratch lists are not copied, so a clone starts unspent with
// buffers of its own.
Missile::Missile(const Missile& other)
    : Cloneable(other), explosionParticles(other.explosionParticles),
      explosionOnWaterParticles(other.explosionOnWaterParticles), missile(other.missile),
      missileRigidbody(other.missileRigidbody), explosionSoundKey(other.explosionSoundKey), colliderRadius(other.colliderRadius),
      hitLayerMask(other.hitLayerMask), waterLayer(other.waterLayer), hitColliders_(kHitBufferSize, nullptr) {
    hitTargets_.reserve(kHitBufferSize);
    hitVehicles_.reserve(kHitBufferSize);
}

void Missile::Awake() {
    PrepareExplosive(missileRigidbody, colliderRadius, missile, explosionParticles, explosionOnWaterParticles);
}

void Missile::FixedUpdate() {
    // Fast enough to pass a thin part between two steps: it meets what lies on the way it went.
    if (const auto contact = SweptContact(missileRigidbody.Get(), colliderRadius, !exploded))
        OnCollisionEnter(*contact);
}

void Missile::SetData(float damage, glm::vec3 target, CameraType /*cameraType*/, EncounterType encounterType) {
    cachedDamage = damage;
    // Aimed at itself it keeps going the way it faces.
    glm::vec3 velocity = NormalizedOr(target - transform().position(), transform().forward()) * kSpeed;
    // Taken off after the speed is set, so the final speed differs from kSpeed: a shot straight
    // along +x flies at 80 - 50 = 30.
    if (encounterType != EncounterType::Base && encounterType != EncounterType::Shop)
        velocity.x -= 50.0f; // the road's speed
    if (auto* body = missileRigidbody.Get())
        body->SetVelocity(velocity);
    waterLayer = Layers::Water;
    DestroyAfter(5.0f);
}

void Missile::OnCollisionEnter(const Runtime::Collision& collision) {
    if (exploded)
        return;
    // A contact without points falls back to the missile's own position as the blast centre.
    const glm::vec3 point = collision.contacts.empty() ? transform().position() : collision.contacts.front().point;
    // Without a physics world this stays 0: nobody is hurt and neither effect plays, but the
    // missile still explodes.
    std::size_t found = 0;
    if (auto* physics = Runtime::Physics::TryCurrent())
        found = physics->OverlapSphere(point, kBlastRadius, hitColliders_, hitLayerMask);
    hitTargets_.clear();
    hitVehicles_.clear();
    bool normal = false;
    bool water = false;
    for (std::size_t i = 0; i < found; ++i) {
        Runtime::Collider* collider = hitColliders_[i];
        if (collider == nullptr)
            continue;
        // Both flags can end up true, so a blast that touches water and ground plays both effects.
        const bool onWater = collider->gameObject().layer() == waterLayer;
        water = water || onWater;
        normal = normal || !onWater;
        auto* target = collider->gameObject().GetComponentInParent<ITargetable>();
        // A target with several colliders in the blast is hit once.
        if (target == nullptr || std::find(hitTargets_.begin(), hitTargets_.end(), target) != hitTargets_.end())
            continue;
        auto* vehicle = collider->gameObject().GetComponentInParent<VehicleController>();
        // True for the first target found on a vehicle and false for its others: three targets on
        // one car get true, false, false. Each still receives its own OnHit.
        const bool bodyDamage =
            vehicle == nullptr || std::find(hitVehicles_.begin(), hitVehicles_.end(), vehicle) == hitVehicles_.end();
        hitTargets_.push_back(target);
        if (vehicle != nullptr && bodyDamage)
            hitVehicles_.push_back(vehicle);
        target->OnHit(cachedDamage, point, false, bodyDamage, std::nullopt, false);
    }
    // Clears just the used slots, so no collider pointers outlive the blast in the buffer.
    std::fill(hitColliders_.begin(), hitColliders_.begin() + static_cast<std::ptrdiff_t>(found), nullptr);
    Explode(normal, water);
}

void Missile::Explode(bool normal, bool water) {
    if (exploded)
        return;
    exploded = true;
    PlayExplosion(missileRigidbody.Get(), missile.Get(), explosionParticles.Get(), explosionOnWaterParticles.Get(),
                  explosionSoundKey, normal, water);
}

} // namespace Game
