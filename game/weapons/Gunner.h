#pragma once

#include "game/records/GameEnums.h"
#include "game/records/PlayerConfig.h"
#include "runtime/base/Event.h"
#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>

namespace Runtime {
class AnimationController;
class GameObject;
class Transform;
} // namespace Runtime

namespace Game {

class DestroyablePart;
class Projectile;

// One weapon station on a vehicle: its actor turns it toward a target and asks it to fire; the
// gunner decides whether it may (start delay in real time, magazine, rate of fire) and reports
// each shot and an empty magazine. The virtual operations keep their order.
class Gunner : public Runtime::Cloneable<Gunner> {
public:
    WeaponData weaponData;
    // Defaults to the gunner's own node.
    Runtime::Ref<Runtime::Transform> gunnerTransform;
    Runtime::Ref<Runtime::GameObject> weaponObject;
    Runtime::Ref<Runtime::GameObject> armorObject;
    // This weapon's animation set; none for a gunner without animations.
    std::shared_ptr<const Runtime::AnimationController> animationController;
    // Real seconds after `ResetDelayTime` before the first shot.
    float startFireDelay = 0.0f;
    // Game time of the last shot.
    float lastFireTime = 0.0f;

    // Each shot, with the weapon's record and the projectile made (null for a hit-scan shot).
    Runtime::Event<const WeaponData&, Projectile*> Shot;
    // The magazine has just run empty.
    Runtime::Event<> OutOfAmmunition;

    CameraType cachedCameraType = CameraType::Menu;
    EncounterType cachedEncounterType = EncounterType::Normal;
    std::int32_t shotsDone = 0;
    // Game time the magazine ran empty.
    float lastReloadTime = 0.0f;
    // Real time the start delay ends.
    float lastDelayTime = 0.0f;
    bool initialized = false;
    QualitySetting currentQualitySettings = QualitySetting::High;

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
    void InvokeOnShot(Projectile* projectile) { Shot.Raise(weaponData, projectile); }

protected:
    Runtime::Ref<DestroyablePart> destroyablePart_;
};

} // namespace Game
