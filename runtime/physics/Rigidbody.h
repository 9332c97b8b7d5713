#pragma once

#include <glm/vec3.hpp>

#include "runtime/objects/Component.h"
#include "runtime/physics/PhysicsTypes.h"

namespace Runtime {

class Collider;
class PhysicsWorld;

// Makes the first collider of its game object a moving body: dynamic (gravity, drag, forces,
// contacts) or, with isKinematic, moved by its transform and pushing dynamic bodies. Settings
// reach the simulation at once; a body's pose is written back to the transform after each step.
class Rigidbody final : public Cloneable<Rigidbody> {
public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& other) = default;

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
    [[nodiscard]] glm::vec3 position() const;

    // The collider whose body this is, or nullptr while none is simulated.
    [[nodiscard]] Collider* primaryCollider() const;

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
};

} // namespace Runtime
