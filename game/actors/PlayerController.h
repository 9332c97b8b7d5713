#pragma once

#include "game/actors/ActorController.h"
#include "game/enemies/CarController.h"
#include "game/records/PlayerConfig.h"
#include "runtime/base/Event.h"
#include "runtime/objects/Ref.h"
#include "runtime/physics/Physics.h"

#include <glm/vec3.hpp>

#include <array>
#include <span>
#include <cstdint>
#include <string>
#include <vector>

namespace Runtime {
class Camera;
class GameObject;
class ParticleSystem;
class Transform;
} // namespace Runtime

namespace Game {

class IGameInput;
class IGameplayHud;
class PlayerDrone;
class Projectile;

// The player's actor: it turns the finger into play. While the finger is down (each physics step,
// in the `Playing` state only) the gunners aim at what lies under the crosshair and fire; lifting
// it while an enemy car winds up or lunges for a ram makes the car dodge; tapping a grenade stuck
// to the car throws it back. Shots and hits drive haptic pulses, the weapon buttons and the
// armour plates shown on the gunners. The finger is sampled apart by the frame work (the dodge)
// and by the physics-step work (firing), each with its own remembered state.
class PlayerController final : public Runtime::Cloneable<PlayerController, ActorController> {
public:
    static constexpr std::size_t kAimHits = 64;
    static constexpr float kAimDistance = 200.0f;
    static constexpr float kAimRadius = 0.1f;
    // Where the gunners aim when the sweep finds nothing: this far along the camera ray.
    static constexpr float kMissDistance = 50.0f;

    // Read by the heads-up display to hide the weapon choice.
    bool isPremium = false;
    // Every gunner fires at once; otherwise one weapon is active at a time.
    bool useAllGunners = false;
    // Units per second: the cruising speed the level flow gives to every vehicle.
    float targetVelocity = 50.0f;
    Runtime::Ref<Runtime::Transform> menuParticlesParent;
    Runtime::Ref<Runtime::ParticleSystem> dmgUpgradeParticles;
    Runtime::Ref<Runtime::ParticleSystem> hpUpgradeParticles;
    Runtime::Ref<Runtime::ParticleSystem> earningsUpgradeParticles;
    Runtime::Ref<PlayerDrone> playerDrone;
    IGameInput* cachedGameInput = nullptr;
    Runtime::Ref<Runtime::Camera> cachedCamera;
    // The last aim hit (the grenade tap writes its hit here too).
    Runtime::PhysicsHit raycastHit;
    std::uint32_t clickableLayerMask = 0;
    ChargeState lastEnemyChargeState = ChargeState::None;
    bool lastInputStateFrame = false;
    bool lastInputStatePhysicsStep = false;
    // A dodge was started during the current ram.
    bool wasDodge = false;
    // The dodge hint is on screen.
    bool isDodgeTutorial = false;
    Runtime::Ref<Gunner> lastGunner;

    // What the game flow handed over last (kept for the economy and its tests).
    float hp = 0.0f;
    float rateOfFireModifier = 1.0f;
    float damageModifier = 1.0f;
    float randomRange = 0.0f;
    int armor = 0;
    bool hasDrone = false;

    PlayerController() = default;
    // A copy keeps the template's settings, not the game, the input or the aim.
    PlayerController(const PlayerController& other);
    ~PlayerController() override;

    void Initialize(IGameController* gameController, bool hasExplosive) override;
    void SetQuality(QualitySetting quality, const std::string& cubeTexture) override;
    [[nodiscard]] bool IsPlayer() const override { return true; }
    void OnVehicleDestroyed(VehicleController& vehicle) override;
    void HandleTriggerContact(Runtime::Collider& collider) override;

    void SetReferences(IGameInput* gameInput, Runtime::Camera* camera);
    void SetStats(float hitPoints, float rateOfFire, float damage, const std::vector<WeaponData>& weaponsData,
                  float range);
    void SetArmor(int currentArmor);
    void SetDrone(bool drone);
    void SwitchWeapon(const std::string& weaponId);
    void InitializeForSteal();
    void OnPositioned();
    [[nodiscard]] Runtime::Transform* GetShootingTarget() const;
    void OnEnemyCarChargeStateChanged(ChargeState state);

    // The physics-step work: finger edges, the aim sweep and the gunners' turn and shot.
    void PhysicsStep();

    void GunnerShot(const WeaponData& weaponData, Projectile* projectile);
    void OnOutOfAmmunition();
    void OnDamageReceived(float hp, float armor, float damage, glm::vec3 point, bool areaDamage, bool damageInRagdoll);
    void CachedGameInputOnPointerDown(glm::vec3 screenPoint);
    void UpdateVisualArmor(bool hasArmor);

    // The nearest of the hits, the first of equal distances; hits.size() when there is none.
    [[nodiscard]] static std::size_t NearestHit(std::span<const Runtime::PhysicsHit> hits);

    // The sweep's records, made once.
    [[nodiscard]] const std::array<Runtime::PhysicsHit, kAimHits>& raycastHits() const { return raycastHits_; }
    // Where the gunners aimed at the last physics step with the finger down.
    [[nodiscard]] glm::vec3 aimPoint() const { return aimPoint_; }

protected:
    void Update() override;
    void FixedUpdate() override;

private:
    [[nodiscard]] bool FingerDown() const;
    [[nodiscard]] IGameplayHud* Hud() const;
    [[nodiscard]] bool Vibrations() const;
    [[nodiscard]] std::string DefaultWeapon() const;
    [[nodiscard]] Gunner* ActiveGunner() const;
    void Aim();
    void TellHudWeaponDelay(const Gunner& gunner);

    std::array<Runtime::PhysicsHit, kAimHits> raycastHits_{};
    glm::vec3 aimPoint_{0.0f};
    // The node of `raycastHit`, as a handle: the hit may outlive its object.
    Runtime::Ref<Runtime::Transform> raycastHitNode_;
    std::vector<Runtime::ScopedConnection> connections_;
    Runtime::ScopedConnection pointerDown_;
};

} // namespace Game
