/*
 * Carries a vehicle from set-up through driving and damage to its wreck. Awake turns node paths
 * and material names into references, and Initialize then seats the driver, gathers the parts and
 * fills the hit points. While hit points remain, physics steps move the kinematic body through its
 * transform. Hits from parts, the body and collisions meet in the long OnHit, which spends armour
 * before hit points and then either damages parts or calls DestroyVehicle. The actor is told of
 * lost parts and of the vehicle's end. The cheap and full looks are kept per shared material,
 * outside any single vehicle.
 */
#include "game/actors/VehicleController.h"

#include "core/Core.h"
#include "core/logging/Log.h"
#include "game/GameLayers.h"
#include "game/actors/ActorController.h"
#include "game/actors/DestroyablePart.h"
#include "game/templates/NodePath.h"
#include "game/templates/TemplateLoader.h"
#include "runtime/camera/CameraImpulseSource.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/random/Random.h"
#include "runtime/render/Material.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/time/Time.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Game {

using Velmora::Core;

namespace {

constexpr float kExplosionRadius = 4.0f;
constexpr float kExplosionUpwardsModifier = 2.0f;
// The same camera kick serves landings, area hits and explosions.
constexpr glm::vec3 kImpulseVelocity{1.0f, 1.0f, 1.0f};
// Held in 64 bits so that it can be compared with the sum of hit points and armour, which may
// exceed 32 bits.
constexpr std::int64_t kMaxDamage = std::numeric_limits<std::int32_t>::max();

// Halves go to the even neighbour; the result stays within what a hit-point count can lose.
std::int32_t RoundDamage(double value) {
    // The clamp comes before the cast because converting a double outside the integer's range is
    // undefined. With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(std::clamp(value, 0.0, static_cast<double>(kMaxDamage)));
    return static_cast<std::int32_t>(rounded);
}

// The look a material had before it went cheap, for every material that did (shared materials
// are shared by vehicles: the first vehicle to go low remembers it for all of them).
struct RememberedLook {
    // Weak, so that this list does not keep a material alive after its users are gone.
    std::weak_ptr<Runtime::Material> material;
    Runtime::Material look;
    bool cheap = false;
};

// One list for the whole program, made on first use. Pointers into it last only until an entry is
// added or erased.
std::vector<RememberedLook>& RememberedLooks() {
    static std::vector<RememberedLook> looks;
    return looks;
}

RememberedLook* FindLook(const Runtime::Material& material) {
    auto& looks = RememberedLooks();
    // Entries of dead materials are dropped on every search, so the list does not grow with
    // materials that are gone. This may move the others, so a pointer from an earlier search must
    // not be used after a new one.
    std::erase_if(looks, [](const RememberedLook& entry) { return entry.material.expired(); });
    for (RememberedLook& entry : looks)
        if (entry.material.lock().get() == &material)
            return &entry;
    return nullptr;
}

// The cheap reflective look: unlit, the colour brightened by the reflection tint as a plain
// environment would.
void MakeCheap(const std::shared_ptr<Runtime::Material>& material, glm::vec4 reflectColor) {
    if (!material)
        return;
    RememberedLook* remembered = FindLook(*material);
    if (remembered == nullptr) {
        // The full look is copied before anything below changes the material. Adding may
        // reallocate the list, so the pointer is taken from it afterwards.
        RememberedLooks().push_back({material, *material, false});
        remembered = &RememberedLooks().back();
    }
    // Starts from the remembered colour, not the present one, so a second call does not brighten
    // the material again. A channel of 0.5 with a tint of 0.2 becomes 0.5 * 0.8 + 0.2 = 0.6, both
    // times. Alpha stays that of the full look.
    const glm::vec4 base = remembered->look.color;
    remembered->cheap = true;
    material->lit = false;
    material->color = glm::vec4(glm::vec3(base) * (glm::vec3(1.0f) - glm::vec3(reflectColor)) + glm::vec3(reflectColor),
                                base.a);
}

void Restore(const std::shared_ptr<Runtime::Material>& material) {
    if (!material)
        return;
    // A material that never went cheap has no entry and is left alone. The entry stays after the
    // restore, so the next switch to low reuses the same look.
    if (RememberedLook* remembered = FindLook(*material)) {
        remembered->cheap = false;
        material->color = remembered->look.color;
        material->lit = remembered->look.lit;
        material->transparent = remembered->look.transparent;
    }
}

// Whether the material shows the look of that quality; a shared material may have been switched
// by another vehicle since this one last looked.
bool Shows(const std::shared_ptr<Runtime::Material>& material, QualitySetting quality) {
    // A missing material agrees with any quality, so it never forces a switch.
    if (!material)
        return true;
    const RememberedLook* remembered = FindLook(*material);
    return (remembered != nullptr && remembered->cheap) == (quality == QualitySetting::Low);
}

} // namespace

// A copy takes settings, references and paths, but not the actor, the driver, the list of parts,
// the initialized flag or the engine sound. It therefore needs its own Initialize before it can
// move or react to collisions.
VehicleController::VehicleController(const VehicleController& other)
    : Cloneable(other), ITargetable(other), ContactListener(other), hp(other.hp), currentHp(other.currentHp),
      currentArmor(other.currentArmor), impulseSource(other.impulseSource),
      explosionParticles(other.explosionParticles), hitParticles(other.hitParticles),
      hpStatusParticles(other.hpStatusParticles), explosionForce(other.explosionForce),
      explosionTorque(other.explosionTorque), destroyOnCollisionLayers(other.destroyOnCollisionLayers),
      crashSoundOnCollisionLayers(other.crashSoundOnCollisionLayers), driverPosition(other.driverPosition),
      gunnerPositions(other.gunnerPositions), colorMaterial(other.colorMaterial),
      detailMaterial(other.detailMaterial), vehicleTransform(other.vehicleTransform),
      destroyedSteeringAngle(other.destroyedSteeringAngle), randomCenterOffset(other.randomCenterOffset),
      explosiveTransform(other.explosiveTransform), possibleExplosiveLocations(other.possibleExplosiveLocations),
      engineSoundKey(other.engineSoundKey), hitSoundKey(other.hitSoundKey),
      explosionSoundKey(other.explosionSoundKey), shootingTarget(other.shootingTarget),
      countAsCarForMission(other.countAsCarForMission), countAsQuadForMission(other.countAsQuadForMission),
      countAsDroneForMission(other.countAsDroneForMission), applyGravityOnChasing(other.applyGravityOnChasing),
      applyFallingGravity(other.applyFallingGravity), targetHeight(other.targetHeight),
      targetVelocity(other.targetVelocity), vehicleRigidBody(other.vehicleRigidBody),
      targetPosition(other.targetPosition), lastQualitySetting(other.lastQualitySetting),
      impulseSourcePath(other.impulseSourcePath), explosionParticlesPath(other.explosionParticlesPath),
      hitParticlesPath(other.hitParticlesPath), hpStatusParticlesPaths(other.hpStatusParticlesPaths),
      driverPositionPath(other.driverPositionPath), colorMaterialName(other.colorMaterialName),
      detailMaterialName(other.detailMaterialName), vehicleTransformPath(other.vehicleTransformPath),
      explosiveTransformPath(other.explosiveTransformPath),
      possibleExplosiveLocationPaths(other.possibleExplosiveLocationPaths),
      shootingTargetPath(other.shootingTargetPath), reflectionCube_(other.reflectionCube_) {}

// --- Set-up ----------------------------------------------------------------------------------

void VehicleController::Awake() {
    // References already set are kept; paths and names only fill the empty ones. The path lists
    // append instead, and are cleared afterwards so that a second run or a later copy does not add
    // the same nodes twice.
    const auto node = [this](const std::string& path) { return FindNode(*this, path); };
    const auto particles = [&](const std::string& path) -> Runtime::ParticleSystem* {
        Runtime::Transform* found = node(path);
        return found != nullptr ? found->gameObject().GetComponent<Runtime::ParticleSystem>() : nullptr;
    };
    if (!impulseSource) {
        // An empty path means the vehicle's own node here, as it does for the vehicle transform
        // below.
        Runtime::Transform* owner = impulseSourcePath.empty() ? &transform() : node(impulseSourcePath);
        if (owner != nullptr)
            impulseSource = owner->gameObject().GetComponent<Runtime::CameraImpulseSource>();
    }
    if (!explosionParticles)
        explosionParticles = particles(explosionParticlesPath);
    if (!hitParticles)
        hitParticles = particles(hitParticlesPath);
    // An effect that is not found still takes its place as an empty reference, because
    // UpdateStatusEffects picks effects by index.
    for (const std::string& path : hpStatusParticlesPaths)
        hpStatusParticles.emplace_back(particles(path));
    hpStatusParticlesPaths.clear();
    if (!driverPosition)
        driverPosition = node(driverPositionPath);
    for (GunnerPosition& layout : gunnerPositions) {
        for (const std::string& path : layout.positionPaths)
            layout.positions.emplace_back(node(path));
        layout.positionPaths.clear();
    }
    if (!colorMaterial && !colorMaterialName.empty())
        colorMaterial = TemplateLoader::SharedMaterial(colorMaterialName);
    if (!detailMaterial && !detailMaterialName.empty())
        detailMaterial = TemplateLoader::SharedMaterial(detailMaterialName);
    if (!vehicleTransform)
        vehicleTransform = vehicleTransformPath.empty() ? &transform() : node(vehicleTransformPath);
    if (!explosiveTransform)
        explosiveTransform = node(explosiveTransformPath);
    // Unlike the effects above, missing places are skipped: one is drawn at random later, so their
    // order does not matter.
    for (const std::string& path : possibleExplosiveLocationPaths)
        if (Runtime::Transform* found = node(path))
            possibleExplosiveLocations.emplace_back(found);
    possibleExplosiveLocationPaths.clear();
    if (!shootingTarget)
        shootingTarget = node(shootingTargetPath);
    if (!vehicleRigidBody)
        vehicleRigidBody = gameObject().GetComponent<Runtime::Rigidbody>();
}

void VehicleController::Initialize(ActorController* actor, bool player, bool hasExplosives,
                                   DestroyablePart* driverReference) {
    // Must run before the vehicle can move. The driver is seated before the parts are collected,
    // so that a driver under the seat is found among the vehicle's children and joins the list.
    actorController = actor;
    if (!vehicleTransform)
        vehicleTransform = &transform();
    if (!vehicleRigidBody)
        vehicleRigidBody = gameObject().GetComponent<Runtime::Rigidbody>();
    // While the vehicle lives it is driven through its transform; DestroyVehicle hands the body to
    // the physics.
    if (Runtime::Rigidbody* body = vehicleRigidBody.Get())
        body->SetKinematic(true);

    driver = driverReference;
    if (driverReference != nullptr && driverPosition) {
        Runtime::Transform& driverNode = driverReference->transform();
        driverNode.SetParent(driverPosition.Get(), false);
        driverNode.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        driverNode.SetLocalPosition(glm::vec3(0.0f));
    }

    // Places whose nodes have gone are removed first, so the draw below cannot pick an empty one.
    std::erase_if(possibleExplosiveLocations, [](const auto& location) { return !location; });
    const bool wantExplosive = hasExplosives && !possibleExplosiveLocations.empty();
    if (Runtime::Transform* explosive = explosiveTransform.Get()) {
        // Without a wish for explosives, or without a place for them, the explosive is switched
        // off.
        explosive->gameObject().SetActive(wantExplosive);
        if (wantExplosive) {
            // The pick is used directly as an index, so it has to stay below the number of places.
            const int pick = Runtime::Random::Global().Range(0, static_cast<int>(possibleExplosiveLocations.size()));
            explosive->SetParent(possibleExplosiveLocations[static_cast<std::size_t>(pick)].Get(), false);
            explosive->SetLocalPosition(glm::vec3(0.0f));
            explosive->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        }
    }

    // Cleared first, so a repeated Initialize does not list parts twice. Parts given to
    // AddDestroyableParts earlier are lost here unless they are also children.
    destroyableParts.clear();
    for (DestroyablePart* part : gameObject().GetComponentsInChildren<DestroyablePart>(true))
        destroyableParts.emplace_back(part);
    for (const auto& part : destroyableParts)
        part->Initialize(this, player);

    // Until this flag is set the vehicle neither moves nor reacts to collisions. Armour is not
    // touched here.
    initialized = true;
    currentHp = hp;
}

void VehicleController::AddDestroyableParts(const std::vector<DestroyablePart*>& parts) {
    // Call this after Initialize, which empties the list. Null entries are skipped, but duplicates
    // are not, and the added parts do not get their own Initialize call from here.
    for (DestroyablePart* part : parts)
        if (part != nullptr)
            destroyableParts.emplace_back(part);
}

// --- Movement --------------------------------------------------------------------------------

void VehicleController::PhysicsStep() {
    // A destroyed vehicle is no longer moved from here, so its transform does not fight the body
    // that the physics now moves.
    if (initialized && currentHp > 0)
        MoveVehicle();
}

void VehicleController::MoveVehicle() {
    const float dt = Runtime::Time::deltaTime();
    glm::vec3 position = transform().position();
    // Forward is towards negative x; z is the sideways axis and y the height.
    position.x -= targetVelocity * dt;
    if (std::abs(targetPosition - position.z) > 0.01f) {
        // Sideways speed is one unit per second, cut to the distance left so the vehicle cannot
        // overshoot. With steps of 0.02 s an offset of 0.3 takes about 15 steps, and an offset
        // within 0.01 is left as it is.
        const float step = std::min(dt, std::abs(targetPosition - position.z));
        position.z += targetPosition > position.z ? step : -step;
    }
    if (applyFallingGravity) {
        const Runtime::Physics* physics = Runtime::Physics::TryCurrent();
        const float gravity = physics != nullptr ? physics->world().Gravity().y : -9.81f;
        // Gravity serves as a constant fall speed here: at -9.81 and a step of 0.02 s the vehicle
        // drops about 0.196 each step.
        position.y += gravity * dt;
        if (position.y <= targetHeight) {
            // Landing sets the exact height and clears the flag, so the camera kick comes once per
            // fall.
            position.y = targetHeight;
            applyFallingGravity = false;
            GenerateImpulse();
        }
    }
    // A kinematic body follows its transform in the next physics step.
    transform().SetPosition(position);
}

// The offset counts from where the vehicle is now, not from the former target: at z = 2 an offset
// of 3 gives a target of 5, even in the middle of a move.
void VehicleController::UpdateLookAheadPosition(float offset) { targetPosition = transform().position().z + offset; }

// The height is where the fall ends. With downward gravity, a vehicle already at or below it is
// set to that height in the next step it moves.
void VehicleController::SetFallingWithGravity(float height) {
    targetHeight = height;
    applyFallingGravity = true;
}

// --- Hits ------------------------------------------------------------------------------------

std::string VehicleController::GetTag() const { return gameObject().tag(); }

void VehicleController::OnHit(float damage, glm::vec3 point, bool areaDamage, bool applyDamageToBody,
                              std::optional<std::string> /*effect*/, bool shotHit) {
    // A hit on the body itself: no part and no bone, and the effect name is not used.
    OnHit(damage, point, areaDamage, nullptr, applyDamageToBody, nullptr, shotHit);
}

bool VehicleController::HasPart(const DestroyablePart& part) const {
    // Compares identity, so a part removed after its destruction no longer passes and its hits are
    // refused.
    return std::any_of(destroyableParts.begin(), destroyableParts.end(),
                       [&](const auto& entry) { return entry.Get() == &part; });
}

void VehicleController::OnHit(float damage, glm::vec3 point, bool areaDamage, DestroyablePart* part,
                              bool applyDamageToBody, RagdollPart* ragdollPart, bool showHit) {
    // A dead vehicle takes no more hits, which also keeps a hit raised during its destruction from
    // destroying it again.
    if (currentHp <= 0 || (part != nullptr && !HasPart(*part)))
        return;
    // Not-a-number would pass through the clamp in RoundDamage and make its cast undefined.
    if (!std::isfinite(damage)) {
        Velmora::Log::Error("The vehicle '" + gameObject().name() + "' was hit by a damage that is not a number; ignored.");
        return;
    }
    // A bad point does not cancel the hit; the body's position stands in for it.
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
        point = BodyPosition();

    // Widened before adding, so large hit points and armour cannot overflow.
    const std::int64_t left = static_cast<std::int64_t>(currentHp) + currentArmor;
    // Negative damage means a full kill: it becomes exactly what is left of hit points and armour,
    // capped at the 32-bit maximum, and skips the part's factor. Otherwise 12 damage on a part
    // with factor 1.5 gives 18.
    const std::int32_t hit =
        damage < 0.0f ? static_cast<std::int32_t>(std::min(left, kMaxDamage))
                      : RoundDamage(static_cast<double>(damage) * (part != nullptr ? part->damageModifier : 1.0));
    // Decided before armour and hit points change below. The hit must be enough for both the whole
    // vehicle and the part.
    const bool partKills = part != nullptr && hit >= left && hit >= part->hp;

    if (applyDamageToBody) {
        // The amount reported to DamageReceived; parts that hide their damage report 0, though the
        // full hit still counts.
        float shown = part == nullptr || part->showDamage ? static_cast<float>(hit) : 0.0f;
        if (hit <= currentArmor) {
            currentArmor = std::max(0, currentArmor - hit);
        } else {
            // Armour absorbs first: with 100 hit points and 30 armour, a hit of 50 leaves 80 and
            // 0. The armour is zeroed after this line because the subtraction still needs it.
            currentHp = static_cast<std::int32_t>(std::max<std::int64_t>(0, currentHp - (hit - currentArmor)));
            currentArmor = 0;
            // A vehicle carrying explosives blows up under an area hit, chosen explosive or not.
            if (areaDamage && explosiveTransform &&
                std::any_of(destroyableParts.begin(), destroyableParts.end(),
                            [](const auto& entry) { return entry && entry->damageModifier >= 100.0f; })) {
                // A part with a factor of 100 or more marks the explosives. This is reached only
                // when the hit exceeded the armour, so armour that holds also prevents the blast.
                currentHp = 0;
                shown = 0.0f;
            }
        }
        // Reported after the subtraction, so the receiver gets what remains, and also when armour
        // took the whole hit.
        DamageReceived(static_cast<float>(currentHp), static_cast<float>(currentArmor), shown, point, areaDamage,
                       ragdollPart != nullptr);
        UpdateStatusEffects();
    }

    if (showHit && (part == nullptr || !part->HasAnimator()))
        if (Runtime::ParticleSystem* particles = hitParticles.Get()) {
            // Moved before it plays, so the effect starts at the point of the hit.
            particles->transform().SetPosition(point);
            particles->Play();
        }

    if (currentHp <= 0) {
        // The part that took the killing hit is marked and reported before the vehicle's own end
        // is, so the actor hears of the two in that order.
        if (partKills) {
            part->wasHitWhenDestroyed = true;
            if (ActorController* actor = actorController.Get())
                actor->OnPartDestroyed(*this, *part);
        }
        DestroyVehicle(point, true);
        // Parts take no separate damage from a killing hit, since DestroyVehicle has already
        // broken them off.
        return;
    }

    // A direct hit harms just the struck part. The damage already includes the part's factor, so
    // it is not scaled again; a hit on the body makes a sound instead.
    if (!areaDamage) {
        if (part != nullptr)
            ApplyDamageToPart(hit, *part, false, point, showHit);
        else if (showHit)
            PlaySound(hitSoundKey);
        return;
    }
    GenerateImpulse();
    // Works on a copy because ApplyDamageToPart erases destroyed parts from the real list. Each
    // entry is checked again before use, as an earlier one in this loop may have removed it or
    // ended its object.
    const std::vector<Runtime::Ref<DestroyablePart>> parts = destroyableParts;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        if (DestroyablePart* live = it->Get(); live != nullptr && HasPart(*live))
            ApplyDamageToPart(hit, *live, true, point, showHit);
}

void VehicleController::UpdateStatusEffects() {
    // The three effects stand for half, a quarter and a tenth of the hit points; with fewer than
    // three none is used.
    if (hpStatusParticles.size() < 3)
        return;
    // An effect already playing is left to run instead of starting over at every hit.
    const auto start = [](const Runtime::Ref<Runtime::ParticleSystem>& effect) {
        if (Runtime::ParticleSystem* particles = effect.Get(); particles != nullptr && !particles->isPlaying())
            particles->Play();
    };
    // Checked apart from the stages below, so it plays along with the second effect. With 100 hit
    // points the first starts at 50, gives way to the second at 25, and the third joins at 10. One
    // hit from 60 to 5 starts the last two without the first.
    if (currentHp <= hp / 10)
        start(hpStatusParticles[2]);
    const float hitPoints = static_cast<float>(currentHp);
    if (hitPoints <= static_cast<float>(hp) * 0.25f) {
        if (Runtime::ParticleSystem* first = hpStatusParticles[0].Get(); first != nullptr && first->isPlaying())
            first->Stop();
        start(hpStatusParticles[1]);
    } else if (hitPoints <= static_cast<float>(hp) * 0.5f) {
        start(hpStatusParticles[0]);
    }
}

void VehicleController::ApplyDamageToPart(std::int32_t damage, DestroyablePart& part, bool explosion,
                                          glm::vec3 point, bool showHit) {
    // False means the part holds and nothing more happens.
    if (!part.ApplyDamage(damage, explosion, showHit))
        return;
    // Breaking the part may end its object, so a handle is kept to tell whether the reference can
    // still be used.
    Runtime::Ref<DestroyablePart> kept(&part);
    if (Runtime::Rigidbody* body = part.Destroy(BodyVelocity(), explosion); body != nullptr && explosion)
        AddExplosionOnDestroy(*body, point);
    if (!kept)
        return;
    // The actor hears of the loss while the part is still in the list.
    if (ActorController* actor = actorController.Get())
        actor->OnPartDestroyed(*this, part);
    std::erase_if(destroyableParts, [&](const auto& entry) { return entry.Get() == &part; });
    // Comes last because losing the driver destroys the whole vehicle.
    OnPartDestroyed(part);
}

void VehicleController::OnPartDestroyed(DestroyablePart& part) {
    // Of all parts, only the driver's loss ends the vehicle.
    if (&part != driver.Get())
        return;
    // Zeroed first, so driving and further hits stop before the destruction begins. The vehicle
    // then rolls out without a blast, and its remaining parts stay on.
    currentHp = 0;
    DestroyVehicle(BodyPosition(), false);
}

// --- Destruction -----------------------------------------------------------------------------

void VehicleController::DestroyVehicle(glm::vec3 explosionPoint, bool explosion) {
    // Callers bring the hit points to zero first. Without an explosion the vehicle just becomes a
    // loose wreck: no blast sound, no parts thrown off and no forces.
    if (explosion)
        PlaySound(explosionSoundKey);
    StopEngineSound();
    if (Runtime::Rigidbody* body = vehicleRigidBody.Get()) {
        // The body has to be dynamic before the blast below, or the forces would not move it.
        body->SetKinematic(false);
        body->SetUseGravity(true);
        body->SetDrag(0.1f);
    }
    if (explosion) {
        for (const auto& effect : hpStatusParticles)
            if (Runtime::ParticleSystem* particles = effect.Get())
                particles->Stop();
        // Read once before any blast force, so every part leaves with the speed the vehicle had.
        const glm::vec3 velocity = BodyVelocity();
        // A copy again, so that changes to the list while parts break off cannot upset the loop.
        // The actor is not told of these parts one by one.
        const std::vector<Runtime::Ref<DestroyablePart>> parts = destroyableParts;
        for (const auto& entry : parts)
            if (DestroyablePart* part = entry.Get())
                if (Runtime::Rigidbody* body = part->Destroy(velocity, true))
                    AddExplosionOnDestroy(*body, explosionPoint);
        if (Runtime::Rigidbody* body = vehicleRigidBody.Get())
            AddExplosionOnDestroy(*body, explosionPoint);
        GenerateImpulse();
        PlayExplosionParticles();
    }
    // Told last, when the wreck is complete, so nothing here touches the vehicle after the actor
    // has dealt with it.
    if (ActorController* actor = actorController.Get())
        actor->OnVehicleDestroyed(*this);
}

void VehicleController::PlayExplosionParticles() {
    if (Runtime::ParticleSystem* particles = explosionParticles.Get())
        particles->Play();
}

void VehicleController::AddExplosionOnDestroy(Runtime::Rigidbody& rigidBody, glm::vec3 point) {
    rigidBody.AddExplosionForce(explosionForce, point, kExplosionRadius, kExplosionUpwardsModifier,
                                Runtime::ForceMode::VelocityChange);
    // Written as a negation so that a torque that is not a number is turned away along with zero
    // and negative ones.
    if (!(explosionTorque > 0.0f))
        return;
    // The turning axis points from the blast to the body, scaled to length one: an offset of (3,
    // 0, 4) has length 5, so a torque of 10 gives (6, 0, 8).
    const glm::vec3 away = rigidBody.position() - point;
    const float length = glm::length(away);
    // A body right at the blast gets no turn: there is no direction to turn it by.
    if (length > 1e-6f && std::isfinite(length))
        rigidBody.AddTorque(explosionTorque * (away / length), Runtime::ForceMode::VelocityChange);
}

// --- Contacts --------------------------------------------------------------------------------

void VehicleController::HandleCollisionContact(const Runtime::Collision& collision) {
    if (!initialized || collision.gameObject == nullptr)
        return;
    // One bit per layer, to be tested against the masks: layer 3 becomes 8.
    const std::uint32_t layer = 1u << collision.gameObject->layer();
    // With 100 hit points and 40 armour the damage is 140 and the vehicle is destroyed. With 40
    // hit points and 60 armour it is 40, which leaves 20 armour and the hit points whole.
    if ((destroyOnCollisionLayers & layer) != 0 && currentHp > 0) {
        // Enough to destroy a vehicle whose hit points exceed its armour; otherwise the hit
        // points come off the armour.
        const std::int64_t damage =
            currentHp > currentArmor ? static_cast<std::int64_t>(currentHp) + currentArmor : currentHp;
        const glm::vec3 point = collision.contacts.empty() ? BodyPosition() : collision.contacts.front().point;
        // Sent as a body hit without hit sound or hit particles, through the same path as shots.
        OnHit(static_cast<float>(damage), point, false, nullptr, true, nullptr, false);
    }
    // Tested after the damage, so the contact that destroys the vehicle can also make the crash
    // sound, as can later contacts of the wreck.
    if ((crashSoundOnCollisionLayers & layer) != 0 && currentHp <= 0)
        if (auto* audio = Core::Audio())
            audio->Play("car_crash");
}

void VehicleController::HandleTriggerContact(Runtime::Collider& collider) {
    // The vehicle makes no decision about triggers itself; without an actor they are ignored.
    if (ActorController* actor = actorController.Get())
        actor->HandleTriggerContact(collider);
}

// --- Looks -----------------------------------------------------------------------------------

void VehicleController::SetQuality(QualitySetting quality, const std::string& cubeTexture) {
    // The remembered setting alone is not enough, because another vehicle may have switched a
    // shared material since. Both materials must still show the wanted look before the work is
    // skipped.
    if (quality == lastQualitySetting && Shows(colorMaterial, quality) && Shows(detailMaterial, quality))
        return;
    if (quality == QualitySetting::Low) {
        MakeCheap(colorMaterial, ReflectColorValue);
        MakeCheap(detailMaterial, ReflectDetailValue);
        // The texture's name is stored here and plays no part in the cheap colour.
        reflectionCube_ = cubeTexture;
    } else {
        Restore(colorMaterial);
        Restore(detailMaterial);
    }
    lastQualitySetting = quality;
}

void VehicleController::ChangeColor(glm::vec4 color) {
    if (!colorMaterial)
        return;
    // The colour is set on the matching renderers rather than written into the shared material,
    // which other vehicles may use. Renderers with another material keep their colour.
    for (Runtime::MeshRenderer* renderer : gameObject().GetComponentsInChildren<Runtime::MeshRenderer>(true))
        if (renderer->sharedMaterial == colorMaterial)
            renderer->SetColor(color);
}

void VehicleController::ChangeLayersToEnemy() {
    static constexpr std::pair<int, int> kSwaps[] = {{Layers::PlayerWheels, Layers::EnemyWheels},
                                                     {Layers::PlayerVehicle, Layers::EnemyVehicle},
                                                     {Layers::PlayerVehicleParts, Layers::EnemyVehicleParts}};
    // Layers outside the table stay as they are. An object with several colliders comes up more
    // than once, but after the first swap its layer no longer matches a player layer.
    for (Runtime::Collider* collider : gameObject().GetComponentsInChildren<Runtime::Collider>(true))
        for (const auto& [from, to] : kSwaps)
            if (collider->gameObject().layer() == from) {
                collider->gameObject().SetLayer(to);
                break;
            }
}

// --- Sound, camera and body ------------------------------------------------------------------

void VehicleController::PlaySound(const std::string& key) const {
    // No key means no sound, so a template can leave one out.
    if (key.empty())
        return;
    if (auto* audio = Core::Audio())
        audio->Play(key, Velmora::Audio::SceneObject(&gameObject()));
}

void VehicleController::PlayEngineSound(float fadeTime) {
    // Calling this again while the engine is heard does not start a second sound.
    if (engineSoundKey.empty() || (engineAudioSource && engineAudioSource->IsPlaying()))
        return;
    if (auto* audio = Core::Audio())
        engineAudioSource = audio->FadeIn(engineSoundKey, fadeTime, Velmora::Audio::SceneObject(&gameObject()));
}

void VehicleController::StopEngineSound() {
    if (engineAudioSource)
        engineAudioSource->FadeOut(1.0f);
    // The handle is dropped, so a later PlayEngineSound starts a new sound instead of looking at
    // the fading one.
    engineAudioSource.reset();
}

Runtime::Transform* VehicleController::GetShootingTarget() const {
    // Without a target node of its own, the vehicle is aimed at by its main transform.
    return shootingTarget ? shootingTarget.Get() : vehicleTransform.Get();
}

void VehicleController::GenerateImpulse() const {
    if (const Runtime::CameraImpulseSource* source = impulseSource.Get())
        source->GenerateImpulse(kImpulseVelocity);
}

glm::vec3 VehicleController::BodyVelocity() const {
    const Runtime::Rigidbody* body = vehicleRigidBody.Get();
    // A vehicle without a body counts as standing still, even while MoveVehicle moves its
    // transform.
    return body != nullptr ? body->velocity() : glm::vec3(0.0f);
}

glm::vec3 VehicleController::BodyPosition() const {
    const Runtime::Rigidbody* body = vehicleRigidBody.Get();
    // Falls back to the transform, so hits and blasts have a point even without a body.
    return body != nullptr ? body->position() : transform().position();
}

} // namespace Game
