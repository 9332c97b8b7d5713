#include "game/weapons/Gunner.h"

#include "game/actors/DestroyablePart.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/time/Time.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace Game {

Gunner::Gunner(const Gunner& other)
    : Cloneable(other), weaponData(other.weaponData), gunnerTransform(other.gunnerTransform),
      weaponObject(other.weaponObject), armorObject(other.armorObject),
      animationController(other.animationController), startFireDelay(other.startFireDelay),
      lastFireTime(other.lastFireTime), cachedCameraType(other.cachedCameraType),
      cachedEncounterType(other.cachedEncounterType), currentQualitySettings(other.currentQualitySettings) {}

void Gunner::Initialize() {
    if (!gunnerTransform)
        gunnerTransform = &transform();
    destroyablePart_ = gunnerTransform->gameObject().GetComponent<DestroyablePart>();
    initialized = true;
}

void Gunner::ResetDelayTime() {
    lastDelayTime = static_cast<float>(Runtime::Time::realtimeSinceStartup()) + startFireDelay;
}

void Gunner::OnInputChanged(bool /*input*/) {}

void Gunner::RotateBodyToTarget(glm::vec3 /*target*/) {}

void Gunner::TryShot(std::uint32_t /*layerMask*/, Runtime::Transform* /*target*/, glm::vec3 /*targetPosition*/,
                     glm::vec3 /*randomOffset*/) {}

void Gunner::CreateTrial(Runtime::Transform* /*startTransform*/, Runtime::Transform* /*targetTransform*/,
                         glm::vec3 /*targetLocalPosition*/) {}

glm::vec3 Gunner::GetShotDirection(glm::vec3 from, glm::vec3 target, glm::vec3 offset) {
    const glm::vec3 direction = target - from + offset;
    const float length = glm::length(direction);
    return length > 0.0f && std::isfinite(length) ? direction / length : glm::vec3(0.0f);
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
}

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
    const DestroyablePart* part = destroyablePart_.Get();
    return part != nullptr && part->IsDestroyed();
}

DestroyablePart* Gunner::GetDestroyablePart() const { return destroyablePart_.Get(); }

void Gunner::ResetShotTime() { lastFireTime = static_cast<float>(Runtime::Time::time()); }

void Gunner::SetHide(int /*hideChance*/) {}

void Gunner::UnHide() {}

void Gunner::SetGunnerHp(float /*hpModifier*/) {}

void Gunner::SetEncounterData(CameraType cameraType, EncounterType encounterType) {
    cachedCameraType = cameraType;
    cachedEncounterType = encounterType;
}

} // namespace Game
