#pragma once

#include "game/weapons/Projectile.h"
#include "runtime/physics/ContactListener.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Runtime {
class Collider;
}

namespace Game {

class ITargetable;
class VehicleController;

// A straight, fast rocket: on its first contact everything on `hitLayerMask` within 1.2 units
// takes its damage, each vehicle's body once, and it explodes; unspent, it goes after 5 seconds.
// Its way is swept each physics step, so at speed it meets thin parts instead of passing them.
class Missile final : public Runtime::Cloneable<Missile, Projectile>, public Runtime::ContactListener {
public:
    static constexpr std::size_t kHitBufferSize = 128;
    static constexpr float kBlastRadius = 1.2f;
    static constexpr float kSpeed = 80.0f;

    Runtime::Ref<Runtime::ParticleSystem> explosionParticles;        // child "Explosion" when not set
    Runtime::Ref<Runtime::ParticleSystem> explosionOnWaterParticles; // child "WaterExplosion"
    Runtime::Ref<Runtime::GameObject> missile;                       // child "Model"
    Runtime::Ref<Runtime::Rigidbody> missileRigidbody;               // its own
    std::string explosionSoundKey;
    // The ball made when the template has no collider.
    float colliderRadius = 0.25f;
    std::uint32_t hitLayerMask = 0xFFFFFFFFu;
    float cachedDamage = 0.0f;
    bool exploded = false;
    int waterLayer = 4;

    Missile();
    Missile(const Missile& other);

    void SetData(float damage, glm::vec3 target, CameraType cameraType, EncounterType encounterType) override;
    void OnCollisionEnter(const Runtime::Collision& collision) override;
    void Explode(bool normal, bool water);

    // The blast's buffer, made once.
    [[nodiscard]] const std::vector<Runtime::Collider*>& hitColliders() const { return hitColliders_; }

protected:
    void Awake() override;
    void FixedUpdate() override;

private:
    std::vector<Runtime::Collider*> hitColliders_;
    std::vector<ITargetable*> hitTargets_;
    std::vector<VehicleController*> hitVehicles_;
};

} // namespace Game
