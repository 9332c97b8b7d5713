#pragma once

#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace Runtime {

// A body of a PhysicsWorld. Zero is null; the generation makes a handle to a destroyed body read
// as invalid even after its slot has been reused.
struct BodyId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    [[nodiscard]] bool IsNull() const { return generation == 0; }
    friend bool operator==(const BodyId&, const BodyId&) = default;
};

enum class BodyType : int {
    Static = 0,    // never moves; collides with dynamic bodies and triggers only
    Kinematic = 1, // moved by its owner; pushes dynamic bodies, is never pushed
    Dynamic = 2,   // moved by gravity, forces and contacts
};

enum class ShapeType : int { Box = 0, Sphere = 1, Capsule = 2 };

enum class CapsuleDirection : int { X = 0, Y = 1, Z = 2 };

// A collider's shape in the body's local space, before the body's scale.
struct ColliderShape {
    ShapeType type = ShapeType::Box;
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};                             // box: full edge lengths
    float radius = 0.5f;                              // sphere, capsule
    float height = 2.0f;                              // capsule: end to end, caps included
    CapsuleDirection direction = CapsuleDirection::Y; // capsule axis

    [[nodiscard]] static ColliderShape Box(glm::vec3 size, glm::vec3 center = glm::vec3(0.0f)) {
        ColliderShape shape;
        shape.type = ShapeType::Box;
        shape.size = size;
        shape.center = center;
        return shape;
    }
    [[nodiscard]] static ColliderShape Sphere(float radius, glm::vec3 center = glm::vec3(0.0f)) {
        ColliderShape shape;
        shape.type = ShapeType::Sphere;
        shape.radius = radius;
        shape.center = center;
        return shape;
    }
    [[nodiscard]] static ColliderShape Capsule(float radius, float height,
                                               CapsuleDirection direction = CapsuleDirection::Y,
                                               glm::vec3 center = glm::vec3(0.0f)) {
        ColliderShape shape;
        shape.type = ShapeType::Capsule;
        shape.radius = radius;
        shape.height = height;
        shape.direction = direction;
        shape.center = center;
        return shape;
    }
    friend bool operator==(const ColliderShape&, const ColliderShape&) = default;
};

enum class ForceMode : int {
    Force = 0,          // mass-dependent, continuous (newtons)
    Impulse = 1,        // mass-dependent, instant
    VelocityChange = 2, // mass-independent, instant
    Acceleration = 5,   // mass-independent, continuous
};

enum class QueryTriggerInteraction : int {
    UseGlobal = 0, // the world's QueriesHitTriggers setting
    Ignore = 1,
    Collide = 2,
};

inline constexpr int kLayerCount = 32;
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);

// A collider of a body. The shape a body is created with is its part 0; parts added later move
// with the body as one (a compound), each keeping its own layer and trigger flag, and are named
// in hits and events. Ids are never reused within a body.
using PartId = std::uint32_t;

struct PartDesc {
    ColliderShape shape;
    glm::vec3 position{0.0f}; // in the body's frame, unscaled
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f}; // the part's own scale
    int layer = 0;
    bool isTrigger = false;
    std::uint64_t userData = 0; // the owner's tag for this part, handed back in hits and events
    friend bool operator==(const PartDesc&, const PartDesc&) = default;
};

struct BodyPart {
    BodyId body;
    PartId part = 0;
    std::uint64_t userData = 0; // the part's
};

// Part 0 is made of `shape`, `scale`, `layer`, `isTrigger` and `userData`.
struct BodyDesc {
    BodyType type = BodyType::Static;
    ColliderShape shape;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    int layer = 0;
    bool isTrigger = false;
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    glm::vec3 velocity{0.0f};
    glm::vec3 angularVelocity{0.0f};
    std::uint64_t userData = 0; // the owner's tag, handed back in hits and events
};

struct RaycastHit {
    BodyId body;
    std::uint64_t userData = 0;
    PartId part = 0;
    std::uint64_t partUserData = 0;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

struct ContactPoint {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f}; // from the event's second body toward its first
    float separation = 0.0f;
};

enum class ContactEventType : int {
    CollisionEnter = 0,
    CollisionExit = 1,
    TriggerEnter = 2,
    TriggerExit = 3,
};

// One change of touch between two parts of two bodies during the last step. `first` is the body
// created earlier. Enter events carry their contact points as a range of
// PhysicsWorld::EventContacts().
struct ContactEvent {
    ContactEventType type = ContactEventType::CollisionEnter;
    BodyId first;
    BodyId second;
    std::uint64_t firstUserData = 0;
    std::uint64_t secondUserData = 0;
    PartId firstPart = 0;
    PartId secondPart = 0;
    std::uint64_t firstPartUserData = 0;
    std::uint64_t secondPartUserData = 0;
    glm::vec3 relativeVelocity{0.0f}; // first's velocity minus second's
    std::uint32_t contactOffset = 0;
    std::uint32_t contactCount = 0;
};

} // namespace Runtime
