#pragma once

#include "core/facade/IAudioService.h"
#include "game/records/GameEnums.h"
#include "game/records/PlayerConfig.h"
#include "runtime/base/Event.h"
#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"
#include "runtime/physics/Physics.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Runtime {
class AnimationController;
class Animator;
class GameObject;
class ParticleSystem;
class Transform;
} // namespace Runtime

namespace Game {

class DestroyablePart;
class Projectile;

// One weapon station on a vehicle: its actor turns it toward a target and asks it to fire; the
// gunner decides whether it may (start delay in real time, magazine, rate of fire), fires hit-scan
// pellets (trails and holes from the scene's pool) or launches projectiles, and reports each shot
// and an empty magazine. The virtual operations keep their order.
//
// Templates name nodes by path below the gunner ("Body/Barrel", "." for its own node) and the
// animation set by name; references set in code win over paths.
class Gunner : public Runtime::Cloneable<Gunner> {
public:
    // Animator parameters.
    static const int Fire;
    static const int Hide;
    static constexpr float kRange = 200.0f;

    WeaponData weaponData;
    Runtime::Ref<Runtime::ParticleSystem> shootParticles;
    // Defaults to the gunner's own node.
    Runtime::Ref<Runtime::Transform> gunnerTransform;
    // Where shots leave; the gunner's own node when not set.
    Runtime::Ref<Runtime::Transform> gunBarrel;
    Runtime::Ref<Runtime::Transform> rotationTransform;
    std::string shotSoundKey;
    Runtime::Ref<Runtime::GameObject> weaponObject;
    Runtime::Ref<Runtime::GameObject> armorObject;
    // The projectile held in hand.
    Runtime::Ref<Runtime::GameObject> projectileObject;
    // Hide the held projectile while it is away.
    bool disableProjectile = false;
    Runtime::Ref<Projectile> projectileTemplate;
    // This weapon's animation set; none for a gunner without animations.
    std::shared_ptr<const Runtime::AnimationController> animationController;
    bool updateShootParticlesPosition = false;
    // Holes, and hit effects on targets.
    bool leaveHoles = true;
    // "Burn", "Electric" or empty.
    std::string applyEffect;
    // Real seconds after `ResetDelayTime` before the first shot.
    float startFireDelay = 0.0f;
    // Game time of the last shot.
    float lastFireTime = 0.0f;
    Runtime::Ref<Runtime::Animator> gunnerAnimator;
    // Reused by every ray of this gunner.
    Runtime::PhysicsHit raycastHit;

    // Each shot, with the weapon's record and the projectile made (null for a hit-scan shot).
    Runtime::Event<const WeaponData&, Projectile*> Shot;
    // The magazine has just run empty.
    Runtime::Event<> OutOfAmmunition;

    float rotationSpeed = 10.0f;
    CameraType cachedCameraType = CameraType::Menu;
    EncounterType cachedEncounterType = EncounterType::Normal;
    std::int32_t shotsDone = 0;
    // Game time the magazine ran empty.
    float lastReloadTime = 0.0f;
    // Real time the start delay ends.
    float lastDelayTime = 0.0f;
    bool initialized = false;
    int waterLayer = 4;
    QualitySetting currentQualitySettings = QualitySetting::High;

    // Template names of the references above (paths below the gunner's node), and of the
    // projectile template (a resource path) and the animation set.
    std::string shootParticlesPath;
    std::string gunnerTransformPath;
    std::string gunBarrelPath;
    std::string rotationTransformPath;
    std::string weaponObjectPath;
    std::string armorObjectPath;
    std::string projectileObjectPath;
    std::string projectileTemplatePath;
    std::string animationSet;

    Gunner() = default;
    // A copy keeps the settings, not the listeners.
    Gunner(const Gunner& other);

    virtual void Initialize();
    virtual void ResetDelayTime();
    // Whether the player's finger is down.
    virtual void OnInputChanged(bool input);
    virtual void RotateBodyToTarget(glm::vec3 target);
    virtual void TryShot(std::uint32_t layerMask, Runtime::Transform* target, glm::vec3 targetPosition,
                         glm::vec3 randomOffset);
    // Draws a shot's trail from `startTransform` to `targetTransform`'s position + `targetLocalPosition`.
    virtual void CreateTrial(Runtime::Transform* startTransform, Runtime::Transform* targetTransform,
                             glm::vec3 targetLocalPosition);
    [[nodiscard]] virtual glm::vec3 GetShotDirection(glm::vec3 from, glm::vec3 target, glm::vec3 offset);
    virtual void DisableGunner();

    void EnableGunner();
    // Refills an empty magazine whose cool-down has passed; whether the gunner may be switched to.
    [[nodiscard]] bool CanEnable();
    [[nodiscard]] bool CanShot() const;
    // The gunner's body part is destroyed.
    [[nodiscard]] bool IsDestroyed() const;
    [[nodiscard]] DestroyablePart* GetDestroyablePart() const;
    [[nodiscard]] std::int32_t GetCurrentBullets() const { return weaponData.bullets - shotsDone; }
    [[nodiscard]] float GetShotDelayEndTime() const { return lastDelayTime; }
    [[nodiscard]] float GetShotDelayTotalTime() const { return startFireDelay; }
    void ResetShotTime();
    void SetHide(int hideChance);
    void UnHide();
    void SetGunnerHp(float hpModifier);
    void SetEncounterData(CameraType cameraType, EncounterType encounterType);
    void SetQuality(QualitySetting quality) { currentQualitySettings = quality; }
    // Shows the held projectile again (an animation event).
    void EnableProjectile();
    void InvokeOnShot(Projectile* projectile) { Shot.Raise(weaponData, projectile); }

protected:
    void Awake() override;

    // A clip event of the gunner's animator.
    virtual void OnAnimationEvent(const std::string& function);
    // The barrel, or the gunner's own node.
    [[nodiscard]] Runtime::Transform& Barrel() const;
    // The projectile template, by reference or by resource path.
    [[nodiscard]] Projectile* ProjectileTemplate();
    // A projectile from the template at `position` looking at `aim`, launched at `aim`; null
    // without a template.
    Projectile* LaunchProjectile(glm::vec3 position, glm::vec3 aim);
    // Turns `node` toward `direction` by `rotationSpeed` × frame time (at most all the way); a
    // zero direction keeps the rotation.
    void TurnToward(Runtime::Transform& node, glm::vec3 direction) const;
    void PlaySound(const std::string& key) const;
    // A held weapon's sound: unless `running` plays, `triggerKey` plays once and `loopKey` fades in
    // over 0.5 s into `running`. Stopping ends a running loop and plays `tailKey` (when given).
    void StartWeaponSound(Velmora::Audio::CoreAudioSourcePtr& running, const std::string& triggerKey,
                          const std::string& loopKey) const;
    void StopWeaponSound(Velmora::Audio::CoreAudioSourcePtr& running, const std::string& tailKey) const;
    // `applyEffect`, or nothing on `Low` quality.
    [[nodiscard]] std::optional<std::string> Effect() const;

    Runtime::Ref<DestroyablePart> destroyablePart_;

private:
    void ResolveReferences();

    Runtime::ScopedConnection animationEvents_;
};

} // namespace Game
