#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "runtime/objects/Ref.h"
#include "runtime/physics/PhysicsWorld.h"

namespace Runtime {

class Collider;
class Rigidbody;
class Transform;

struct PhysicsHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr; // the collider's
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

// The physics of the scene's game objects: a PhysicsWorld whose bodies are the enabled colliders.
// The app loop calls `Simulate` once per fixed step, after FixedUpdate: transforms that moved are
// handed to their bodies, the world steps, dynamic bodies write their poses back, and contact
// callbacks reach the ContactListener components. The newest live Physics is the current one,
// which colliders join when enabled. Main thread only.
class Physics {
public:
    Physics();
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    [[nodiscard]] static Physics& Current();
    [[nodiscard]] static Physics* TryCurrent();

    [[nodiscard]] PhysicsWorld& world() { return world_; }
    [[nodiscard]] const PhysicsWorld& world() const { return world_; }
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true) {
        world_.SetLayerCollision(layerA, layerB, !ignore);
    }
    [[nodiscard]] bool GetIgnoreLayerCollision(int layerA, int layerB) const {
        return !world_.GetLayerCollision(layerA, layerB);
    }

    void Simulate(float dt);

    [[nodiscard]] bool Raycast(glm::vec3 origin, glm::vec3 direction, PhysicsHit& hit,
                               float maxDistance = 1e30f, std::uint32_t layerMask = kDefaultRaycastLayers,
                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    // Sorted nearest first; fills at most results.size().
    [[nodiscard]] std::size_t
    SphereCast(glm::vec3 origin, float radius, glm::vec3 direction, std::span<PhysicsHit> results,
               float maxDistance = 1e30f, std::uint32_t layerMask = kDefaultRaycastLayers,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    [[nodiscard]] std::size_t
    OverlapSphere(glm::vec3 center, float radius, std::span<Collider*> results,
                  std::uint32_t layerMask = kAllLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;

    // The collider of a body, or nullptr.
    [[nodiscard]] Collider* ColliderOf(BodyId body) const;

private:
    friend class Collider;
    friend class Rigidbody;

    struct Entry {
        Ref<Collider> collider;
        glm::vec3 position{0.0f}; // the pose last exchanged with the body
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };

    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void Sync(Collider& collider, Entry& entry);
    [[nodiscard]] BodyType TypeFor(const Collider& collider) const;
    [[nodiscard]] PhysicsHit ToHit(const RaycastHit& hit) const;
    void Deliver(const ContactEvent& event);

    PhysicsWorld world_;
    std::vector<Entry> entries_;       // by body index - 1
    std::vector<std::uint32_t> order_; // body indices in registration order
    mutable std::vector<RaycastHit> hitScratch_;
    mutable std::vector<BodyId> overlapScratch_;
    std::vector<ContactEvent> eventScratch_;
    Physics* previous_;
};

} // namespace Runtime
