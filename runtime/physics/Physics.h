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
// A Rigidbody and every enabled collider on its object and below it (down to the next Rigidbody)
// are one body, the colliders its parts, each with its own layer and trigger flag; a collider with
// no Rigidbody above it is a static body of its own. The app loop calls `Simulate` once per fixed
// step, after FixedUpdate: colliders whose Rigidbody came or went change body, transforms that
// moved are handed to their bodies, the world steps, dynamic bodies write their poses back to the
// Rigidbody's transform, and contact callbacks reach the ContactListener components, naming the
// colliders (parts) that touched. The newest live Physics is the current one, which colliders
// join when enabled. Main thread only.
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

    // The collider of a body's part (its first collider by default), or nullptr.
    [[nodiscard]] Collider* ColliderOf(BodyId body, PartId part = 0) const;

private:
    friend class Collider;
    friend class Rigidbody;

    // A simulated collider; its part's user data is its slot + 1.
    struct ColliderEntry {
        Ref<Collider> collider;
        Ref<Rigidbody> owner; // the Rigidbody whose body it is part of; empty: a static body of its own
    };
    struct BodyEntry {
        BodyId body;
        Ref<Rigidbody> rigidbody;           // empty for a lone static collider
        std::vector<std::uint32_t> slots; // its colliders, in joining order
        glm::vec3 position{0.0f};          // the pose last exchanged with the body
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };

    void Register(Collider& collider);
    void Unregister(Collider& collider);
    // Hands a changed shape, scale, layer, trigger flag or place in its body to the collider's part.
    void Refresh(Collider& collider);
    [[nodiscard]] static Rigidbody* OwnerOf(const Collider& collider);
    [[nodiscard]] PartDesc PartFor(const Collider& collider, const Rigidbody* owner) const;
    void Sync(BodyEntry& entry);
    [[nodiscard]] Collider* ColliderInSlot(std::uint64_t userData) const;
    // The collider of an event's or hit's part, if it still is that part.
    [[nodiscard]] Collider* ColliderOfPart(BodyId body, PartId part, std::uint64_t userData) const;
    [[nodiscard]] PhysicsHit ToHit(const RaycastHit& hit) const;
    void Deliver(const ContactEvent& event);

    PhysicsWorld world_;
    std::vector<ColliderEntry> colliders_; // by slot
    std::vector<std::uint32_t> freeSlots_;
    std::vector<std::uint32_t> colliderOrder_; // slots in registration order
    std::vector<BodyEntry> bodies_;            // by body index - 1
    std::vector<std::uint32_t> order_;         // body indices in registration order
    mutable std::vector<RaycastHit> hitScratch_;
    mutable std::vector<BodyPart> overlapScratch_;
    std::vector<ContactEvent> eventScratch_;
    // A step's copies of the two orders, kept for their storage.
    std::vector<std::uint32_t> colliderOrderScratch_;
    std::vector<std::uint32_t> orderScratch_;
    Physics* previous_;
};

} // namespace Runtime
