#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "runtime/physics/PhysicsTypes.h"

namespace Runtime {

// Rigid-body physics: bodies of one or more colliders (parts), 32 layers with a collision matrix, triggers,
// contact events and scene queries. One fixed step at a time, single-threaded and deterministic:
// the same calls in the same order give the same poses, bit for bit.
//
// Events are collected during Step() and read afterwards from Events(), sorted by the creation
// order of the two bodies, so listeners run in a stable order and may create or destroy bodies
// freely. Touches are between parts: each part pair enters and exits on its own. A destroyed
// body's or removed part's touches end silently (no exit event). A dynamic body of several parts
// (or one off its origin) has its centre of mass at the volume centre of its solid parts, set
// when the body is built or a part changes shape (moving a part keeps it); poses read and set
// here are always of the body's origin.
//
// Queries return hits sorted by distance, ties by creation order; the span forms fill at most
// the span's size (the nearest hits) and allocate nothing once warmed up.
class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    [[nodiscard]] glm::vec3 Gravity() const;
    void SetGravity(glm::vec3 gravity);
    // Whether queries with QueryTriggerInteraction::UseGlobal report triggers (default true).
    [[nodiscard]] bool QueriesHitTriggers() const;
    void SetQueriesHitTriggers(bool hit);
    // Touches closer than this count as contacts (and triggers as entered).
    [[nodiscard]] float ContactOffset() const;
    void SetContactOffset(float offset);

    [[nodiscard]] bool GetLayerCollision(int layerA, int layerB) const;
    void SetLayerCollision(int layerA, int layerB, bool collide);

    [[nodiscard]] BodyId CreateBody(const BodyDesc& desc);
    void DestroyBody(BodyId body);
    [[nodiscard]] bool IsValid(BodyId body) const;
    [[nodiscard]] std::size_t BodyCount() const;

    [[nodiscard]] std::uint64_t CreationId(BodyId body) const;
    [[nodiscard]] std::uint64_t UserData(BodyId body) const;
    void SetUserData(BodyId body, std::uint64_t userData);

    [[nodiscard]] BodyType Type(BodyId body) const;
    void SetType(BodyId body, BodyType type);
    // Part 0's settings (defaults when the body has no part 0 any more).
    [[nodiscard]] ColliderShape Shape(BodyId body) const;
    void SetShape(BodyId body, const ColliderShape& shape);
    [[nodiscard]] glm::vec3 Scale(BodyId body) const;
    void SetScale(BodyId body, glm::vec3 scale);
    [[nodiscard]] int Layer(BodyId body) const;
    void SetLayer(BodyId body, int layer);
    [[nodiscard]] bool IsTrigger(BodyId body) const;
    void SetTrigger(BodyId body, bool trigger);

    // Further colliders of the body. AddPart returns the new part's id (0 for no such body).
    PartId AddPart(BodyId body, const PartDesc& part);
    // A change of place alone moves the part within the body; other changes rebuild the body.
    void SetPart(BodyId body, PartId part, const PartDesc& desc);
    // Removing the last part leaves a body that touches nothing.
    void RemovePart(BodyId body, PartId part);
    [[nodiscard]] std::optional<PartDesc> Part(BodyId body, PartId part) const;
    [[nodiscard]] std::size_t PartCount(BodyId body) const;

    [[nodiscard]] glm::vec3 Position(BodyId body) const;
    [[nodiscard]] glm::quat Rotation(BodyId body) const;
    // Where the body weighs in, in world space (its origin for bodies that are not dynamic).
    [[nodiscard]] glm::vec3 WorldCenterOfMass(BodyId body) const;
    // Places the body at once; nothing is pushed on the way.
    void Teleport(BodyId body, glm::vec3 position, glm::quat rotation);
    // Moves a kinematic body to the pose by the next step, pushing dynamic bodies on the way.
    // Other bodies are teleported.
    void MoveKinematic(BodyId body, glm::vec3 position, glm::quat rotation);

    [[nodiscard]] glm::vec3 Velocity(BodyId body) const;
    void SetVelocity(BodyId body, glm::vec3 velocity);
    [[nodiscard]] glm::vec3 AngularVelocity(BodyId body) const;
    void SetAngularVelocity(BodyId body, glm::vec3 angularVelocity);
    [[nodiscard]] float Mass(BodyId body) const;
    void SetMass(BodyId body, float mass);
    [[nodiscard]] float Drag(BodyId body) const;
    void SetDrag(BodyId body, float drag);
    [[nodiscard]] float AngularDrag(BodyId body) const;
    void SetAngularDrag(BodyId body, float drag);
    [[nodiscard]] bool UsesGravity(BodyId body) const;
    void SetUseGravity(BodyId body, bool useGravity);
    // Forces and torques act on dynamic bodies at the next step; elsewhere they are ignored.
    void AddForce(BodyId body, glm::vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(BodyId body, glm::vec3 torque, ForceMode mode = ForceMode::Force);

    // Advances the world by dt seconds in one step and collects its events.
    void Step(float dt);
    [[nodiscard]] const std::vector<ContactEvent>& Events() const;
    [[nodiscard]] std::span<const ContactPoint> EventContacts(const ContactEvent& event) const;

    [[nodiscard]] std::optional<RaycastHit>
    Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance = 1e30f,
            std::uint32_t layerMask = kDefaultRaycastLayers,
            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    // Every body the sphere touches when swept from origin along direction. Bodies it overlaps at
    // the start have distance 0, point zero and the normal against the direction.
    [[nodiscard]] std::vector<RaycastHit>
    SphereCastAll(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance = 1e30f,
                  std::uint32_t layerMask = kDefaultRaycastLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    [[nodiscard]] std::size_t
    SphereCast(glm::vec3 origin, float radius, glm::vec3 direction, std::span<RaycastHit> results,
               float maxDistance = 1e30f, std::uint32_t layerMask = kDefaultRaycastLayers,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    // Bodies within the sphere, in creation order.
    [[nodiscard]] std::vector<BodyId>
    OverlapSphere(glm::vec3 center, float radius, std::uint32_t layerMask = kAllLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    [[nodiscard]] std::size_t
    OverlapSphere(glm::vec3 center, float radius, std::span<BodyId> results,
                  std::uint32_t layerMask = kAllLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    // Parts within the sphere, in creation order of their bodies, then part order.
    [[nodiscard]] std::size_t
    OverlapSphereParts(glm::vec3 center, float radius, std::span<BodyPart> results,
                       std::uint32_t layerMask = kAllLayers,
                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Runtime
