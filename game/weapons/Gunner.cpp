/*
 * Runs a weapon station from setup to shot. `Initialize` finds the nodes, the body part and the
 * animator that later calls rely on; after that an actor turns the body and calls `TryShot`, which
 * passes through the `IsDestroyed` and `CanShot` gates before it launches projectiles or casts
 * rays. Ammunition is kept as `shotsDone` against the magazine size, and is refilled only in
 * `CanEnable`. Start delays run on real time, while rate of fire and cool-down run on game time,
 * so the two clocks must not be mixed.
 */
#include "game/weapons/Gunner.h"

#include "core/Core.h"
#include "core/engine/SceneObjectTemplates.h"
#include "game/GameLayers.h"
#include "game/actors/DestroyablePart.h"
#include "game/actors/ITargetable.h"
#include "game/actors/RagdollPart.h"
#include "game/weapons/GunnerAnimations.h"
#include "game/weapons/Hole.h"
#include "game/weapons/Projectile.h"
#include "game/weapons/Trail.h"
#include "game/weapons/TrailPool.h"
#include "runtime/anim/Animator.h"
#include "runtime/camera/VirtualCamera.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/random/Random.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/time/Time.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace Game {

const int Gunner::Fire = Runtime::Animator::StringToHash("Fire");
const int Gunner::Hide = Runtime::Animator::StringToHash("Hide");

// The animator, the body part, the event connection, `shotsDone` and the reload and delay times
// are left at their defaults, so a copy starts with a full magazine and needs its own
// `Initialize`. `lastFireTime` is carried over. A new setting must be added to this list by hand,
// or copies silently lose it.
Gunner::Gunner(const Gunner& other)
    : Cloneable(other), weaponData(other.weaponData), shootParticles(other.shootParticles),
      gunnerTransform(other.gunnerTransform), gunBarrel(other.gunBarrel), rotationTransform(other.rotationTransform),
      shotSoundKey(other.shotSoundKey), weaponObject(other.weaponObject), armorObject(other.armorObject),
      projectileObject(other.projectileObject), disableProjectile(other.disableProjectile),
      projectileTemplate(other.projectileTemplate), animationController(other.animationController),
      updateShootParticlesPosition(other.updateShootParticlesPosition), leaveHoles(other.leaveHoles),
      applyEffect(other.applyEffect), startFireDelay(other.startFireDelay), lastFireTime(other.lastFireTime),
      rotationSpeed(other.rotationSpeed), cachedCameraType(other.cachedCameraType),
      cachedEncounterType(other.cachedEncounterType), currentQualitySettings(other.currentQualitySettings),
      shootParticlesPath(other.shootParticlesPath), gunnerTransformPath(other.gunnerTransformPath),
      gunBarrelPath(other.gunBarrelPath), rotationTransformPath(other.rotationTransformPath),
      weaponObjectPath(other.weaponObjectPath), armorObjectPath(other.armorObjectPath),
      projectileObjectPath(other.projectileObjectPath), projectileTemplatePath(other.projectileTemplatePath),
      animationSet(other.animationSet) {}

void Gunner::Awake() { ResolveReferences(); }

// Fills only the references that are still unset, so it can run again from `Initialize` and pick
// up paths assigned after `Awake` without replacing anything. An empty path leaves its reference
// null.
void Gunner::ResolveReferences() {
    // "." names the gunner's own node.
    const auto node = [this](const std::string& path) -> Runtime::Transform* {
        return path.empty() ? nullptr : path == "." ? &transform() : transform().Find(path);
    };
    const auto object = [&](const std::string& path) -> Runtime::GameObject* {
        Runtime::Transform* found = node(path);
        return found != nullptr ? &found->gameObject() : nullptr;
    };
    if (!gunnerTransform)
        gunnerTransform = node(gunnerTransformPath);
    if (!gunBarrel)
        gunBarrel = node(gunBarrelPath);
    if (!rotationTransform)
        rotationTransform = node(rotationTransformPath);
    if (!weaponObject)
        weaponObject = object(weaponObjectPath);
    if (!armorObject)
        armorObject = object(armorObjectPath);
    if (!projectileObject)
        projectileObject = object(projectileObjectPath);
    if (!shootParticles)
        if (auto* found = node(shootParticlesPath))
            shootParticles = found->gameObject().GetComponent<Runtime::ParticleSystem>();
    if (!animationController && !animationSet.empty())
        animationController = GunnerAnimations::Find(animationSet);
}

void Gunner::Initialize() {
    ResolveReferences();
    waterLayer = Layers::Water;
    // This fallback must come before the two lookups below, which read the body part and the
    // animator from this node.
    if (!gunnerTransform)
        gunnerTransform = &transform();
    destroyablePart_ = gunnerTransform->gameObject().GetComponent<DestroyablePart>();
    gunnerAnimator = gunnerTransform->gameObject().GetComponent<Runtime::Animator>();
    if (auto* animator = gunnerAnimator.Get()) {
        // Gunners that no weapon switch enables (enemies, the drone) get their clips here, or a
        // grenadier would never reach its throw.
        if (animationController && !animator->runtimeAnimatorController())
            animator->SetController(animationController);
        // The listener holds a `Ref` rather than a bare `this`, so an event that arrives after the
        // gunner is gone finds null and does nothing.
        Runtime::Ref<Gunner> self(this);
        animationEvents_ = animator->EventCalled.Add([self](const std::string& function) {
            if (auto* gunner = self.Get())
                gunner->OnAnimationEvent(function);
        });
    }
    if (disableProjectile)
        if (auto* held = projectileObject.Get())
            held->SetActive(false);
    initialized = true;
}

void Gunner::ResetDelayTime() {
    // Stores the end of the delay, not its start: with a delay of 2 s, a call at real time 10
    // gives 12, and `CanShot` refuses until then.
    lastDelayTime = static_cast<float>(Runtime::Time::realtimeSinceStartup()) + startFireDelay;
}

void Gunner::OnInputChanged(bool /*input*/) {}

void Gunner::TurnToward(Runtime::Transform& node, glm::vec3 direction) const {
    const float length = glm::length(direction);
    // The negated comparison also catches NaN, which would fail a plain `length <= 1e-6f` test and
    // spoil the node's rotation.
    if (!(length > 1e-6f) || !std::isfinite(length))
        return; // toward its own pivot: nowhere to turn
    const glm::quat look = Runtime::VirtualCamera::LookRotation(direction);
    // The share of the remaining angle covered this frame: speed 10 at a frame of 0.02 s gives
    // 0.2, so the turn slows as it nears the target. The clamp keeps a long frame, such as 0.5 s
    // giving 5, from turning past it.
    const float factor = std::clamp(rotationSpeed * Runtime::Time::deltaTime(), 0.0f, 1.0f);
    node.SetRotation(glm::slerp(node.rotation(), look, factor));
}

void Gunner::RotateBodyToTarget(glm::vec3 target) {
    if (auto* rotation = rotationTransform.Get()) {
        glm::vec3 direction = target - rotation->position();
        // Dropping the height keeps the body upright: it turns only about the vertical axis,
        // however high or low the target is.
        direction.y = 0.0f;
        TurnToward(*rotation, direction);
    }
}

Runtime::Transform& Gunner::Barrel() const { return gunBarrel ? *gunBarrel : transform(); }

std::optional<std::string> Gunner::Effect() const {
    if (applyEffect.empty() || currentQualitySettings == QualitySetting::Low)
        return std::nullopt;
    return applyEffect;
}

void Gunner::PlaySound(const std::string& key) const {
    if (key.empty())
        return;
    if (auto* audio = Velmora::Core::Audio()) {
        Runtime::GameObject& at = gunnerTransform ? gunnerTransform->gameObject() : gameObject();
        (void)audio->Play(key, Runtime::Ref<Runtime::GameObject>(at));
    }
}

void Gunner::StartWeaponSound(Velmora::Audio::CoreAudioSourcePtr& running, const std::string& triggerKey,
                              const std::string& loopKey) const {
    // Lets a caller repeat the call each frame while the trigger is held without stacking loops.
    if (running && running->IsPlaying())
        return;
    if (auto* audio = Velmora::Core::Audio()) {
        Runtime::Ref<Runtime::GameObject> at(gunnerTransform ? gunnerTransform->gameObject() : gameObject());
        (void)audio->Play(triggerKey, at);
        running = audio->FadeIn(loopKey, 0.5f, at);
    }
}

void Gunner::StopWeaponSound(Velmora::Audio::CoreAudioSourcePtr& running, const std::string& tailKey) const {
    if (running && running->IsPlaying()) {
        running->Stop();
        PlaySound(tailKey);
    }
    // Released even when the loop had already ended by itself; in that case no tail is played.
    running.reset();
}

Projectile* Gunner::ProjectileTemplate() {
    // The template is loaded on first use and kept in `projectileTemplate`, so later shots skip
    // the load. Null means that this gunner fires rays.
    if (!projectileTemplate && !projectileTemplatePath.empty())
        if (auto* loaded = Velmora::Engine::SceneObjectTemplates::Load(projectileTemplatePath))
            projectileTemplate = loaded->GetComponent<Projectile>();
    return projectileTemplate.Get();
}

Projectile* Gunner::LaunchProjectile(glm::vec3 position, glm::vec3 aim) {
    Projectile* original = ProjectileTemplate();
    if (original == nullptr)
        return nullptr;
    Projectile& made = Runtime::Instantiate(*original);
    made.transform().SetPosition(position);
    // With the aim on the start point there is no direction to look along, so the copy keeps the
    // rotation it was made with.
    if (glm::length(aim - position) > 1e-6f)
        made.transform().SetRotation(Runtime::VirtualCamera::LookRotation(aim - position));
    // Comes after the pose is set, so the projectile already stands at its start when it is given
    // its aim.
    made.SetData(static_cast<float>(weaponData.GetDamage()), aim, cachedCameraType, cachedEncounterType);
    return &made;
}

void Gunner::TryShot(std::uint32_t layerMask, Runtime::Transform* /*target*/, glm::vec3 targetPosition,
                     glm::vec3 randomOffset) {
    if (IsDestroyed() || !CanShot())
        return;
    if (auto* animator = gunnerAnimator.Get())
        animator->SetTrigger(Fire);
    // One trigger pull costs one round, however many pellets it fires.
    ++shotsDone;
    lastFireTime = static_cast<float>(Runtime::Time::time());

    if (auto* particles = shootParticles.Get()) {
        if (updateShootParticlesPosition)
            if (auto* weapon = weaponObject.Get())
                particles->transform().SetPositionAndRotation(weapon->transform().position(),
                                                              weapon->transform().rotation());
        particles->Play();
    }
    PlaySound(shotSoundKey);

    Runtime::Transform& barrel = Barrel();
    const glm::vec3 origin = barrel.position();
    Projectile* lastProjectile = nullptr;
    // A record with 0 or a negative count still fires one pellet.
    const int pellets = std::max(1, weaponData.bulletsPerShot);
    for (int i = 0; i < pellets; ++i) {
        glm::vec3 spread(0.0f);
        // The first pellet goes exactly where the caller aimed; only the extra ones scatter, up to
        // 0.5 sideways and 0.25 in height around the aim point. The spread is in world units at
        // the target, so the cone is wider at close range.
        if (i > 0)
            spread = Runtime::Random::Global().insideUnitSphere() * glm::vec3(0.5f, 0.25f, 0.5f);
        const glm::vec3 aim = targetPosition + randomOffset + spread;
        const glm::vec3 direction = GetShotDirection(origin, targetPosition, randomOffset + spread);

        if (ProjectileTemplate() != nullptr) {
            if (disableProjectile)
                if (auto* held = projectileObject.Get())
                    held->SetActive(false);
            const glm::vec3 from = projectileObject ? projectileObject->transform().position() : origin;
            lastProjectile = LaunchProjectile(from, aim);
            continue;
        }

        Runtime::Physics* physics = Runtime::Physics::TryCurrent();
        if (physics == nullptr ||
            !physics->Raycast(origin, direction, raycastHit, kRange, layerMask, Runtime::QueryTriggerInteraction::Ignore)) {
            // Nothing was hit, so the barrel serves as both ends, and the offset from it puts the
            // trail's end at the aim point.
            CreateTrial(&barrel, &barrel, aim - origin);
            continue;
        }
        Runtime::Collider* collider = raycastHit.collider;
        // No rigidbody means fixed scenery: it takes a hole, flagged when the surface is on the
        // water layer, but no damage.
        if (raycastHit.rigidbody == nullptr) {
            if (leaveHoles && collider != nullptr)
                if (auto* pool = TrailPool::Instance())
                    if (Hole* hole = pool->GetHole())
                        hole->SetHole(&collider->transform(), raycastHit.point, raycastHit.normal,
                                      collider->gameObject().layer() == waterLayer);
            CreateTrial(&barrel, &barrel, aim - origin);
            continue;
        }
        Runtime::Transform* hitNode = raycastHit.transform != nullptr ? raycastHit.transform
                                                                      : &raycastHit.rigidbody->transform();
        // The hit point is stored relative to the node that was hit: a hit at x = 12 on a node at
        // x = 10 gives an offset of 2, which added to the node's position is the hit point again.
        CreateTrial(&barrel, hitNode, raycastHit.point - hitNode->position());
        auto* targetable = raycastHit.rigidbody->gameObject().GetComponent<ITargetable>();
        // Casting a null `targetable` gives null, so a body without one counts as no ragdoll and
        // can still take a hole.
        const bool ragdoll = dynamic_cast<RagdollPart*>(targetable) != nullptr;
        if (leaveHoles && collider != nullptr && !ragdoll)
            if (auto* pool = TrailPool::Instance())
                if (Hole* hole = pool->GetHole())
                    hole->SetHole(&collider->transform(), raycastHit.point, raycastHit.normal, false);
        float damage = static_cast<float>(weaponData.GetDamage());
        // Ragdoll parts take triple damage from this weapon, so 20 becomes 60.
        if (weaponData.weaponId == "Scout" && ragdoll)
            damage *= 3.0f;
        if (targetable != nullptr)
            targetable->OnHit(damage, raycastHit.point, false, true, Effect(), leaveHoles);
    }

    // Raised once per trigger pull, after all pellets; with several projectiles the listeners get
    // the last one made.
    Shot.Raise(weaponData, lastProjectile);
    if (weaponData.bullets >= 1 && shotsDone >= weaponData.bullets) {
        // Set before the event, so a listener that calls `CanEnable` at once measures the
        // cool-down from this shot.
        lastReloadTime = static_cast<float>(Runtime::Time::time());
        OutOfAmmunition.Raise();
    }
}

void Gunner::CreateTrial(Runtime::Transform* startTransform, Runtime::Transform* targetTransform,
                         glm::vec3 targetLocalPosition) {
    if (auto* pool = TrailPool::Instance())
        if (Trail* trail = pool->GetTrial())
            trail->SetTrial(startTransform, targetTransform, targetLocalPosition);
}

glm::vec3 Gunner::GetShotDirection(glm::vec3 from, glm::vec3 target, glm::vec3 offset) {
    // When aim and origin coincide there is nothing to normalize, and the shot leaves along the
    // barrel.
    return NormalizedOr(target - from + offset, Barrel().forward());
}

void Gunner::DisableGunner() {
    if (auto* weapon = weaponObject.Get())
        weapon->SetActive(false);
    gameObject().SetActive(false);
}

void Gunner::EnableGunner() {
    if (auto* weapon = weaponObject.Get())
        weapon->SetActive(true);
    gameObject().SetActive(true);
    if (auto* animator = gunnerAnimator.Get())
        animator->SetController(animationController);
}

// A magazine of 0 or less is endless. With 5 rounds, a cool-down of 3 s and the last shot at time
// 10, a call at 12 returns false, and one at 13 resets `shotsDone` and returns true. `CanShot`
// never refills, so an empty gunner stays silent until this is called.
bool Gunner::CanEnable() {
    const float now = static_cast<float>(Runtime::Time::time());
    const bool cooledDown = now - lastReloadTime >= weaponData.coolDownTime;
    if (weaponData.bullets > 0 && shotsDone >= weaponData.bullets && cooledDown)
        shotsDone = 0;
    return weaponData.bullets <= 0 || shotsDone < weaponData.bullets || cooledDown;
}

bool Gunner::CanShot() const {
    const float now = static_cast<float>(Runtime::Time::time());
    const bool delayOver = lastDelayTime - static_cast<float>(Runtime::Time::realtimeSinceStartup()) <= 0.0f;
    const bool loaded = weaponData.bullets <= 0 || shotsDone < weaponData.bullets;
    return delayOver && loaded && now - lastFireTime >= weaponData.GetRateOfFire();
}

bool Gunner::IsDestroyed() const {
    // A gunner without a body part, or one not yet initialized, counts as intact.
    const DestroyablePart* part = destroyablePart_.Get();
    return part != nullptr && part->IsDestroyed();
}

DestroyablePart* Gunner::GetDestroyablePart() const { return destroyablePart_.Get(); }

void Gunner::ResetShotTime() { lastFireTime = static_cast<float>(Runtime::Time::time()); }

void Gunner::SetHide(int hideChance) {
    // The strict comparison means that a chance of 0 does not hide the gunner even on a draw of 0.
    if (auto* animator = gunnerAnimator.Get())
        if (hideChance > Runtime::Random::Global().Range(0, 100))
            animator->SetBool(Hide, true);
}

void Gunner::UnHide() {
    if (auto* animator = gunnerAnimator.Get())
        animator->SetBool(Hide, false);
}

void Gunner::SetGunnerHp(float hpModifier) {
    // Scales the current hit points, so repeated calls compound: 100 with 1.5 gives 150, then 225.
    // A modifier of 0 or less changes nothing, and before `Initialize` there is no part to scale.
    if (hpModifier > 0.0f)
        if (auto* part = destroyablePart_.Get())
            part->hp = static_cast<std::int32_t>(std::nearbyint(static_cast<float>(part->hp) * hpModifier));
}

void Gunner::SetEncounterData(CameraType cameraType, EncounterType encounterType) {
    cachedCameraType = cameraType;
    cachedEncounterType = encounterType;
}

void Gunner::EnableProjectile() {
    if (auto* held = projectileObject.Get())
        held->SetActive(true);
}

// Unknown event names are ignored. An override should pass on the names it does not handle, or the
// held projectile is not shown again.
void Gunner::OnAnimationEvent(const std::string& function) {
    if (function == "EnableProjectile")
        EnableProjectile();
}

} // namespace Game
