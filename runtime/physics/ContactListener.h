#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "runtime/physics/PhysicsTypes.h"

namespace Runtime {

class Collider;
class GameObject;
class Rigidbody;

// What a component hears of a physical touch: the other side and where they met.
struct Collision {
    Collider* collider = nullptr;   // the other collider
    Rigidbody* rigidbody = nullptr; // the other collider's rigidbody, if any
    GameObject* gameObject = nullptr;
    Collider* thisCollider = nullptr;
    glm::vec3 relativeVelocity{0.0f};   // this side's velocity minus the other's, at impact
    std::vector<ContactPoint> contacts; // normals point from the other side toward this one
};

// Implemented by components that want contact callbacks. They are called after the physics step,
// in the creation order of the touching bodies, on the components of each collider's game object
// and of its rigidbody's object, also when the component is disabled (it may enable itself).
class ContactListener {
public:
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}

protected:
    ~ContactListener() = default;
};

} // namespace Runtime
