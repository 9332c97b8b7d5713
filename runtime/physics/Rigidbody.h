#pragma once

#include <glm/vec3.hpp>

#include "runtime/objects/Component.h"
#include "runtime/physics/PhysicsTypes.h"

namespace Runtime {

class Collider;
class Physics;
class PhysicsWorld;

// Makes the colliders of its game object and of the objects below it one moving body: dynamic
// (gravity, drag, forces, contacts) or, with isKinematic, moved by its transform and pushing
// dynamic bodies. Settings reach the simulation at once; the body's pose is written back to this
// object's transform after each step, and the children follow. A dynamic body weighs in at the
// centre of its solid colliders (by volume); forces act there.
class Rigidbody final : public Cloneable<Rigidbody> {
public:
    Rigidbody() = default;
    // A copy has no body yet.
    Rigidbody(const Rigidbody& other)
        : Cloneable(other), isKinematic_(other.isKinematic_), mass_(other.mass_), drag_(other.drag_),
          angularDrag_(other.angularDrag_), useGravity_(other.useGravity_) {}

    [[nodiscard]] bool isKinematic() const { return isKinematic_; }
    void SetKinematic(bool kinematic);
    [[nodiscard]] float mass() const { return mass_; }
    void SetMass(float mass);
    [[nodiscard]] float drag() const { return drag_; }
    void SetDrag(float drag);
    [[nodiscard]] float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    [[nodiscard]] bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool useGravity);

    [[nodiscard]] glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& velocity);
    [[nodiscard]] glm::vec3 angularVelocity() const;
    void SetAngularVelocity(const glm::vec3& angularVelocity);
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    // A blast at `explosionPosition` pushes the centre of mass (no torque) with `explosionForce`,
    // falling linearly to nothing at `explosionRadius` (0 or less: the full force at any distance;
    // farther away: no push). The push points from the blast centre lowered by `upwardsModifier`
    // to the centre of mass, so a positive modifier lifts; a centre of mass right at that point is
    // pushed straight up. Values that are not finite push nothing.
    void AddExplosionForce(float explosionForce, const glm::vec3& explosionPosition, float explosionRadius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);
    [[nodiscard]] glm::vec3 position() const;
    // Where the body weighs in, in world space; its position while it is not simulated.
    [[nodiscard]] glm::vec3 worldCenterOfMass() const;

    // The first collider of its body, or nullptr while none is simulated.
    [[nodiscard]] Collider* primaryCollider() const;
    [[nodiscard]] BodyId body() const { return body_; }

private:
    friend class Physics;
    [[nodiscard]] BodyType WantedType() const {
        return isKinematic_ ? BodyType::Kinematic : BodyType::Dynamic;
    }
    void Apply() const;
    struct SimulatedBody {
        PhysicsWorld* world = nullptr;
        BodyId body;
    };
    [[nodiscard]] SimulatedBody Simulated() const;

    bool isKinematic_ = false;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    BodyId body_;
    Physics* physics_ = nullptr;
};

} // namespace Runtime
