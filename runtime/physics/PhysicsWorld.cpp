#include "runtime/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <btBulletDynamicsCommon.h>

namespace Runtime {

namespace {

btVector3 ToBullet(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion ToBullet(glm::quat q) {
    return {q.x, q.y, q.z, q.w};
}
glm::quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

float MaxAbs(float a, float b) {
    return std::max(std::abs(a), std::abs(b));
}

// Bullet damps as v *= (1 - d)^dt; drag here follows the usual game-engine rule v *= 1 / (1 + dt * drag).
float DampingFor(float drag, float dt) {
    if (drag <= 0.0f || dt <= 0.0f)
        return 0.0f;
    return 1.0f - std::pow(1.0f / (1.0f + dt * drag), 1.0f / dt);
}

} // namespace

namespace {

struct Body {
    BodyId id;
    std::uint64_t creationId = 0;
    std::uint64_t userData = 0;
    BodyType type = BodyType::Static;
    ColliderShape shape;
    glm::vec3 scale{1.0f};
    int layer = 0;
    bool trigger = false;
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    glm::vec3 linearAcceleration{0.0f}; // forces of this step, as acceleration
    glm::vec3 linearVelocityChange{0.0f};
    glm::vec3 angularAcceleration{0.0f};
    glm::vec3 angularVelocityChange{0.0f};
    glm::vec3 stepStartVelocity{0.0f}; // what a contact of this step met, before it was resolved

    std::unique_ptr<btCollisionShape> childShape; // the collider; inside `compound` when offset
    std::unique_ptr<btCompoundShape> compound;
    btDefaultMotionState motion;
    std::unique_ptr<btRigidBody> rigid;

    [[nodiscard]] btCollisionShape* RootShape() const {
        return compound ? static_cast<btCollisionShape*>(compound.get()) : childShape.get();
    }
    [[nodiscard]] bool IsDynamic() const { return type == BodyType::Dynamic; }
};

Body* BodyOf(const btCollisionObject* object) {
    return static_cast<Body*>(object->getUserPointer());
}

std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& shape, glm::vec3 scale) {
    const glm::vec3 s = glm::abs(scale);
    switch (shape.type) {
    case ShapeType::Sphere:
        return std::make_unique<btSphereShape>(shape.radius * std::max({s.x, s.y, s.z}));
    case ShapeType::Capsule: {
        const int axis = static_cast<int>(shape.direction);
        const float axisScale = s[axis];
        const float radiusScale = MaxAbs(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        const float radius = shape.radius * radiusScale;
        const float cylinder = std::max(0.0f, shape.height * axisScale - 2.0f * radius);
        switch (shape.direction) {
        case CapsuleDirection::X:
            return std::make_unique<btCapsuleShapeX>(radius, cylinder);
        case CapsuleDirection::Z:
            return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
        case CapsuleDirection::Y:
            break;
        }
        return std::make_unique<btCapsuleShape>(radius, cylinder);
    }
    case ShapeType::Box:
        break;
    }
    return std::make_unique<btBoxShape>(ToBullet(glm::max(shape.size * s * 0.5f, glm::vec3(1e-4f))));
}

// Which pairs reach the narrow phase: layers the matrix lets collide, and only pairs that can
// produce an event or a push (a dynamic body or a trigger on a moving body takes part).
struct PairFilter final : btOverlapFilterCallback {
    const std::array<std::uint32_t, kLayerCount>* matrix = nullptr;

    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
        const auto* a = BodyOf(static_cast<btCollisionObject*>(proxy0->m_clientObject));
        const auto* b = BodyOf(static_cast<btCollisionObject*>(proxy1->m_clientObject));
        if (a == nullptr || b == nullptr)
            return false;
        if (((*matrix)[a->layer] & (1u << b->layer)) == 0)
            return false;
        if (a->type == BodyType::Static && b->type == BodyType::Static)
            return false;
        return a->IsDynamic() || b->IsDynamic() || a->trigger || b->trigger;
    }
};

struct TouchKey {
    std::uint64_t first = 0; // creation ids, first < second
    std::uint64_t second = 0;
    friend auto operator<=>(const TouchKey&, const TouchKey&) = default;
};

struct Touch {
    TouchKey key;
    BodyId first;
    BodyId second;
    bool trigger = false;
    friend bool operator<(const Touch& a, const Touch& b) { return a.key < b.key; }
};

bool HitsTriggers(QueryTriggerInteraction triggers, bool global) {
    return triggers == QueryTriggerInteraction::Collide ||
           (triggers == QueryTriggerInteraction::UseGlobal && global);
}

bool Accepts(const Body* body, std::uint32_t layerMask, bool hitTriggers) {
    return body != nullptr && (layerMask & (1u << body->layer)) != 0 && (hitTriggers || !body->trigger);
}

bool HitBefore(const RaycastHit& a, std::uint64_t aId, const RaycastHit& b, std::uint64_t bId) {
    if (a.distance != b.distance)
        return a.distance < b.distance;
    return aId < bId;
}

} // namespace

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    PairFilter filter;

    std::array<std::uint32_t, kLayerCount> matrix{};
    bool queriesHitTriggers = true;
    float contactOffset = 0.01f;

    struct Slot {
        std::unique_ptr<Body> body;
        std::uint32_t generation = 0;
    };
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::uint64_t nextCreationId = 1;
    std::size_t bodyCount = 0;

    std::vector<Touch> touches; // sorted by key
    std::vector<Touch> currentTouches;
    std::vector<ContactEvent> events;
    std::vector<ContactPoint> eventContacts;
    mutable std::vector<std::pair<RaycastHit, std::uint64_t>> hitScratch;
    mutable std::vector<std::pair<std::uint64_t, BodyId>> overlapScratch;

    Impl() {
        matrix.fill(kAllLayers);
        filter.matrix = &matrix;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
    }

    ~Impl() {
        for (auto& slot : slots)
            if (slot.body)
                world.removeRigidBody(slot.body->rigid.get());
    }

    [[nodiscard]] Body* Find(BodyId id) const {
        if (id.IsNull() || id.index == 0 || id.index > slots.size())
            return nullptr;
        const auto& slot = slots[id.index - 1];
        return slot.generation == id.generation ? slot.body.get() : nullptr;
    }

    // Builds the Bullet shape and body for the record's current settings and adds it; the pose and
    // velocities are kept across a rebuild.
    void Build(Body& body, const btTransform& pose, glm::vec3 velocity, glm::vec3 angularVelocity) {
        body.childShape = MakeShape(body.shape, body.scale);
        body.compound.reset();
        const glm::vec3 center = body.shape.center * body.scale;
        if (center != glm::vec3(0.0f)) {
            body.compound = std::make_unique<btCompoundShape>(false, 1);
            body.compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBullet(center)),
                                         body.childShape.get());
        }
        const bool dynamic = body.IsDynamic();
        const float mass = dynamic ? std::max(body.mass, 1e-6f) : 0.0f;
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        if (dynamic)
            body.RootShape()->calculateLocalInertia(mass, inertia);
        body.motion.setWorldTransform(pose);
        btRigidBody::btRigidBodyConstructionInfo info(mass, &body.motion, body.RootShape(), inertia);
        info.m_startWorldTransform = pose;
        info.m_friction = 0.6f;
        body.rigid = std::make_unique<btRigidBody>(info);
        body.rigid->setUserPointer(&body);
        int flags = body.rigid->getCollisionFlags();
        if (body.type == BodyType::Kinematic)
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        if (body.trigger)
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        body.rigid->setCollisionFlags(flags);
        if (body.type == BodyType::Kinematic)
            body.rigid->setActivationState(DISABLE_DEACTIVATION);
        if (!body.useGravity)
            body.rigid->setFlags(body.rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        world.addRigidBody(body.rigid.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
        if (!body.useGravity)
            body.rigid->setGravity(btVector3(0.0f, 0.0f, 0.0f));
        if (dynamic) {
            body.rigid->setLinearVelocity(ToBullet(velocity));
            body.rigid->setAngularVelocity(ToBullet(angularVelocity));
        }
    }

    void Rebuild(Body& body) {
        const btTransform pose = body.rigid->getWorldTransform();
        const glm::vec3 velocity = ToGlm(body.rigid->getLinearVelocity());
        const glm::vec3 angular = ToGlm(body.rigid->getAngularVelocity());
        Unbuild(body);
        Build(body, pose, velocity, angular);
    }

    void Unbuild(Body& body) {
        world.removeRigidBody(body.rigid.get());
        body.rigid.reset();
        body.compound.reset();
        body.childShape.reset();
    }

    void DropTouches(const Body& body) {
        std::erase_if(touches, [&](const Touch& t) {
            return t.key.first == body.creationId || t.key.second == body.creationId;
        });
    }

    void RefreshAllPairs() {
        for (auto& slot : slots)
            if (slot.body)
                world.refreshBroadphaseProxy(slot.body->rigid.get());
    }

    void ApplyPendingForces(Body& body, float dt) {
        btRigidBody& rigid = *body.rigid;
        const glm::vec3 dv = body.linearVelocityChange + body.linearAcceleration * dt;
        const glm::vec3 dw = body.angularVelocityChange + body.angularAcceleration * dt;
        if (dv != glm::vec3(0.0f))
            rigid.setLinearVelocity(rigid.getLinearVelocity() + ToBullet(dv));
        if (dw != glm::vec3(0.0f))
            rigid.setAngularVelocity(rigid.getAngularVelocity() + ToBullet(dw));
        if (dv != glm::vec3(0.0f) || dw != glm::vec3(0.0f))
            rigid.activate(true);
        body.linearAcceleration = body.linearVelocityChange = glm::vec3(0.0f);
        body.angularAcceleration = body.angularVelocityChange = glm::vec3(0.0f);
    }

    // A point's distance is measured before the step moved the bodies; a point the solver pushed
    // on touched during this step even when it was still a little apart at the start.
    [[nodiscard]] bool Touches(const btManifoldPoint& point) const {
        return point.getDistance() < contactOffset || point.getAppliedImpulse() > 0.0f;
    }

    void CollectEvents() {
        currentTouches.clear();
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
            const Body* a = BodyOf(manifold->getBody0());
            const Body* b = BodyOf(manifold->getBody1());
            if (a == nullptr || b == nullptr)
                continue;
            bool touching = false;
            for (int p = 0; p < manifold->getNumContacts() && !touching; ++p)
                touching = Touches(manifold->getContactPoint(p));
            if (!touching)
                continue;
            const bool trigger = a->trigger || b->trigger;
            if (!trigger && !a->IsDynamic() && !b->IsDynamic())
                continue;
            if (a->creationId > b->creationId)
                std::swap(a, b);
            currentTouches.push_back({{a->creationId, b->creationId}, a->id, b->id, trigger});
        }
        std::sort(currentTouches.begin(), currentTouches.end());
        currentTouches.erase(std::unique(currentTouches.begin(), currentTouches.end(),
                                         [](const Touch& x, const Touch& y) { return x.key == y.key; }),
                             currentTouches.end());

        events.clear();
        eventContacts.clear();
        auto previous = touches.begin();
        auto current = currentTouches.begin();
        while (previous != touches.end() || current != currentTouches.end()) {
            if (current == currentTouches.end() ||
                (previous != touches.end() && previous->key < current->key)) {
                AddEvent(*previous,
                         previous->trigger ? ContactEventType::TriggerExit : ContactEventType::CollisionExit);
                ++previous;
            } else if (previous == touches.end() || current->key < previous->key) {
                AddEvent(*current, current->trigger ? ContactEventType::TriggerEnter
                                                    : ContactEventType::CollisionEnter);
                ++current;
            } else if (previous->trigger != current->trigger) { // a collider became a trigger or back
                AddEvent(*previous,
                         previous->trigger ? ContactEventType::TriggerExit : ContactEventType::CollisionExit);
                AddEvent(*current, current->trigger ? ContactEventType::TriggerEnter
                                                    : ContactEventType::CollisionEnter);
                ++previous;
                ++current;
            } else {
                ++previous;
                ++current;
            }
        }
        touches.swap(currentTouches);
    }

    void AddEvent(const Touch& touch, ContactEventType type) {
        const Body* a = Find(touch.first);
        const Body* b = Find(touch.second);
        ContactEvent event;
        event.type = type;
        event.first = touch.first;
        event.second = touch.second;
        event.firstUserData = a->userData;
        event.secondUserData = b->userData;
        event.relativeVelocity = a->stepStartVelocity - b->stepStartVelocity;
        event.contactOffset = static_cast<std::uint32_t>(eventContacts.size());
        if (type == ContactEventType::CollisionEnter || type == ContactEventType::TriggerEnter)
            AppendContacts(*a, *b);
        event.contactCount = static_cast<std::uint32_t>(eventContacts.size()) - event.contactOffset;
        events.push_back(event);
    }

    void AppendContacts(const Body& a, const Body& b) {
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
            const Body* body0 = BodyOf(manifold->getBody0());
            const Body* body1 = BodyOf(manifold->getBody1());
            const bool straight = body0 == &a && body1 == &b;
            if (!straight && !(body0 == &b && body1 == &a))
                continue;
            for (int p = 0; p < manifold->getNumContacts(); ++p) {
                const btManifoldPoint& point = manifold->getContactPoint(p);
                if (!Touches(point))
                    continue;
                // Bullet's normal points from body 1 toward body 0.
                const glm::vec3 normal = ToGlm(point.m_normalWorldOnB);
                eventContacts.push_back(
                    {(ToGlm(point.getPositionWorldOnA()) + ToGlm(point.getPositionWorldOnB())) * 0.5f,
                     straight ? normal : -normal, point.getDistance()});
            }
        }
    }

    void SortHits(std::vector<std::pair<RaycastHit, std::uint64_t>>& hits) const {
        std::sort(hits.begin(), hits.end(), [](const auto& x, const auto& y) {
            return HitBefore(x.first, x.second, y.first, y.second);
        });
    }

    // Fills hitScratch with every hit of the sweep, sorted.
    void Sweep(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance,
               std::uint32_t layerMask, QueryTriggerInteraction triggers) const;
    // Fills overlapScratch with every body within the sphere, sorted by creation.
    void Overlap(glm::vec3 center, float radius, std::uint32_t layerMask,
                 QueryTriggerInteraction triggers) const;
};

namespace {

struct SweepCollector final : btCollisionWorld::ConvexResultCallback {
    std::uint32_t layerMask = 0;
    bool hitTriggers = true;
    float maxDistance = 0.0f;
    glm::vec3 direction{0.0f};
    const std::vector<std::pair<std::uint64_t, BodyId>>* skip = nullptr; // overlapping at start
    std::vector<std::pair<RaycastHit, std::uint64_t>>* hits = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Body* body = BodyOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!Accepts(body, layerMask, hitTriggers))
            return false;
        return std::none_of(skip->begin(), skip->end(),
                            [&](const auto& s) { return s.first == body->creationId; });
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const Body* body = BodyOf(result.m_hitCollisionObject);
        btVector3 normal = result.m_hitNormalLocal;
        if (!normalInWorldSpace)
            normal = result.m_hitCollisionObject->getWorldTransform().getBasis() * normal;
        RaycastHit hit{body->id, body->userData, ToGlm(result.m_hitPointLocal), glm::normalize(ToGlm(normal)),
                       result.m_hitFraction * maxDistance};
        // Several results for one body (compound children) keep only the nearest.
        auto same = std::find_if(hits->begin(), hits->end(),
                                 [&](const auto& h) { return h.second == body->creationId; });
        if (same == hits->end())
            hits->emplace_back(hit, body->creationId);
        else if (hit.distance < same->first.distance)
            same->first = hit;
        return m_closestHitFraction; // keep collecting: every hit counts, not only the nearest
    }
};

struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
    std::uint32_t layerMask = 0;
    bool hitTriggers = true;
    const btCollisionObject* probe = nullptr;
    std::vector<std::pair<std::uint64_t, BodyId>>* found = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Accepts(BodyOf(static_cast<btCollisionObject*>(proxy->m_clientObject)), layerMask,
                       hitTriggers);
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                             const btCollisionObjectWrapper* wrap1, int, int) override {
        if (point.getDistance() > 0.0f)
            return 0.0f;
        const btCollisionObject* other =
            wrap0->getCollisionObject() == probe ? wrap1->getCollisionObject() : wrap0->getCollisionObject();
        const Body* body = BodyOf(other);
        if (body == nullptr)
            return 0.0f;
        if (std::none_of(found->begin(), found->end(),
                         [&](const auto& f) { return f.first == body->creationId; }))
            found->emplace_back(body->creationId, body->id);
        return 0.0f;
    }
};

struct RayCollector final : btCollisionWorld::ClosestRayResultCallback {
    std::uint32_t layerMask = 0;
    bool hitTriggers = true;

    RayCollector(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Accepts(BodyOf(static_cast<btCollisionObject*>(proxy->m_clientObject)), layerMask,
                       hitTriggers);
    }
};

glm::vec3 Direction(glm::vec3 direction) {
    const float length = glm::length(direction);
    return length > 0.0f ? direction / length : glm::vec3(0.0f);
}

} // namespace

void PhysicsWorld::Impl::Overlap(glm::vec3 center, float radius, std::uint32_t layerMask,
                                 QueryTriggerInteraction triggers) const {
    overlapScratch.clear();
    btSphereShape sphere(std::max(radius, 0.0f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(center)));
    OverlapCollector collector;
    collector.layerMask = layerMask;
    collector.hitTriggers = HitsTriggers(triggers, queriesHitTriggers);
    collector.probe = &probe;
    collector.found = &overlapScratch;
    // contactTest is logically const: it only reads the world and the probe.
    const_cast<btDiscreteDynamicsWorld&>(world).contactTest(&probe, collector);
    std::sort(overlapScratch.begin(), overlapScratch.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
}

void PhysicsWorld::Impl::Sweep(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance,
                               std::uint32_t layerMask, QueryTriggerInteraction triggers) const {
    hitScratch.clear();
    const glm::vec3 unit = Direction(direction);
    Overlap(origin, radius, layerMask, triggers);
    for (const auto& [creationId, id] : overlapScratch) {
        const Body* body = Find(id);
        hitScratch.emplace_back(RaycastHit{id, body->userData, glm::vec3(0.0f), -unit, 0.0f}, creationId);
    }
    if (unit != glm::vec3(0.0f) && maxDistance > 0.0f) {
        const float distance = std::min(maxDistance, 1e6f);
        btSphereShape sphere(std::max(radius, 1e-4f));
        SweepCollector collector;
        collector.layerMask = layerMask;
        collector.hitTriggers = HitsTriggers(triggers, queriesHitTriggers);
        collector.maxDistance = distance;
        collector.direction = unit;
        collector.skip = &overlapScratch;
        collector.hits = &hitScratch;
        const btTransform from(btQuaternion::getIdentity(), ToBullet(origin));
        const btTransform to(btQuaternion::getIdentity(), ToBullet(origin + unit * distance));
        world.convexSweepTest(&sphere, from, to, collector);
    }
    SortHits(hitScratch);
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

glm::vec3 PhysicsWorld::Gravity() const {
    return ToGlm(impl_->world.getGravity());
}
void PhysicsWorld::SetGravity(glm::vec3 gravity) {
    impl_->world.setGravity(ToBullet(gravity));
    for (auto& slot : impl_->slots)
        if (slot.body && !slot.body->useGravity)
            slot.body->rigid->setGravity(btVector3(0.0f, 0.0f, 0.0f));
}
bool PhysicsWorld::QueriesHitTriggers() const {
    return impl_->queriesHitTriggers;
}
void PhysicsWorld::SetQueriesHitTriggers(bool hit) {
    impl_->queriesHitTriggers = hit;
}
float PhysicsWorld::ContactOffset() const {
    return impl_->contactOffset;
}
void PhysicsWorld::SetContactOffset(float offset) {
    impl_->contactOffset = std::max(offset, 0.0f);
}

bool PhysicsWorld::GetLayerCollision(int layerA, int layerB) const {
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount)
        return false;
    return (impl_->matrix[layerA] & (1u << layerB)) != 0;
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount ||
        GetLayerCollision(layerA, layerB) == collide)
        return;
    auto set = [&](int a, int b) {
        impl_->matrix[a] = collide ? impl_->matrix[a] | (1u << b) : impl_->matrix[a] & ~(1u << b);
    };
    set(layerA, layerB);
    set(layerB, layerA);
    impl_->RefreshAllPairs();
}

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
    std::uint32_t index;
    if (!impl_->freeSlots.empty()) {
        index = impl_->freeSlots.back();
        impl_->freeSlots.pop_back();
    } else {
        impl_->slots.emplace_back();
        index = static_cast<std::uint32_t>(impl_->slots.size() - 1);
    }
    auto& slot = impl_->slots[index];
    slot.generation = slot.generation + 1 == 0 ? 1 : slot.generation + 1;
    slot.body = std::make_unique<Body>();
    Body& body = *slot.body;
    body.id = BodyId{index + 1, slot.generation};
    body.creationId = impl_->nextCreationId++;
    body.userData = desc.userData;
    body.type = desc.type;
    body.shape = desc.shape;
    body.scale = desc.scale;
    body.layer = std::clamp(desc.layer, 0, kLayerCount - 1);
    body.trigger = desc.isTrigger;
    body.mass = desc.mass;
    body.drag = std::max(desc.drag, 0.0f);
    body.angularDrag = std::max(desc.angularDrag, 0.0f);
    body.useGravity = desc.useGravity;
    impl_->Build(body, btTransform(ToBullet(glm::normalize(desc.rotation)), ToBullet(desc.position)),
                 desc.velocity, desc.angularVelocity);
    ++impl_->bodyCount;
    return body.id;
}

void PhysicsWorld::DestroyBody(BodyId id) {
    Body* body = impl_->Find(id);
    if (body == nullptr)
        return;
    impl_->Unbuild(*body);
    impl_->DropTouches(*body);
    impl_->slots[id.index - 1].body.reset();
    impl_->freeSlots.push_back(id.index - 1);
    --impl_->bodyCount;
}

bool PhysicsWorld::IsValid(BodyId id) const {
    return impl_->Find(id) != nullptr;
}
std::size_t PhysicsWorld::BodyCount() const {
    return impl_->bodyCount;
}

std::uint64_t PhysicsWorld::CreationId(BodyId id) const {
    const Body* body = impl_->Find(id);
    return body ? body->creationId : 0;
}
std::uint64_t PhysicsWorld::UserData(BodyId id) const {
    const Body* body = impl_->Find(id);
    return body ? body->userData : 0;
}
void PhysicsWorld::SetUserData(BodyId id, std::uint64_t userData) {
    if (Body* body = impl_->Find(id))
        body->userData = userData;
}

BodyType PhysicsWorld::Type(BodyId id) const {
    const Body* body = impl_->Find(id);
    return body ? body->type : BodyType::Static;
}
void PhysicsWorld::SetType(BodyId id, BodyType type) {
    Body* body = impl_->Find(id);
    if (body == nullptr || body->type == type)
        return;
    body->type = type;
    impl_->Rebuild(*body);
}

ColliderShape PhysicsWorld::Shape(BodyId id) const {
    const Body* body = impl_->Find(id);
    return body ? body->shape : ColliderShape{};
}
void PhysicsWorld::SetShape(BodyId id, const ColliderShape& shape) {
    Body* body = impl_->Find(id);
    if (body == nullptr || body->shape == shape)
        return;
    body->shape = shape;
    impl_->Rebuild(*body);
}

glm::vec3 PhysicsWorld::Scale(BodyId id) const {
    const Body* body = impl_->Find(id);
    return body ? body->scale : glm::vec3(1.0f);
}
void PhysicsWorld::SetScale(BodyId id, glm::vec3 scale) {
    Body* body = impl_->Find(id);
    if (body == nullptr || body->scale == scale)
        return;
    body->scale = scale;
    impl_->Rebuild(*body);
}

int PhysicsWorld::Layer(BodyId id) const {
    const Body* body = impl_->Find(id);
    return body ? body->layer : 0;
}
void PhysicsWorld::SetLayer(BodyId id, int layer) {
    Body* body = impl_->Find(id);
    layer = std::clamp(layer, 0, kLayerCount - 1);
    if (body == nullptr || body->layer == layer)
        return;
    body->layer = layer;
    impl_->world.refreshBroadphaseProxy(body->rigid.get());
}

bool PhysicsWorld::IsTrigger(BodyId id) const {
    const Body* body = impl_->Find(id);
    return body && body->trigger;
}
void PhysicsWorld::SetTrigger(BodyId id, bool trigger) {
    Body* body = impl_->Find(id);
    if (body == nullptr || body->trigger == trigger)
        return;
    body->trigger = trigger;
    int flags = body->rigid->getCollisionFlags();
    flags = trigger ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE
                    : flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body->rigid->setCollisionFlags(flags);
    impl_->world.refreshBroadphaseProxy(body->rigid.get());
}

glm::vec3 PhysicsWorld::Position(BodyId id) const {
    const Body* body = impl_->Find(id);
    return body ? ToGlm(body->rigid->getWorldTransform().getOrigin()) : glm::vec3(0.0f);
}
glm::quat PhysicsWorld::Rotation(BodyId id) const {
    const Body* body = impl_->Find(id);
    return body ? ToGlm(body->rigid->getWorldTransform().getRotation()) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

void PhysicsWorld::Teleport(BodyId id, glm::vec3 position, glm::quat rotation) {
    Body* body = impl_->Find(id);
    if (body == nullptr)
        return;
    const btTransform pose(ToBullet(glm::normalize(rotation)), ToBullet(position));
    body->rigid->setWorldTransform(pose);
    body->rigid->setInterpolationWorldTransform(pose);
    body->motion.setWorldTransform(pose);
    impl_->world.updateSingleAabb(body->rigid.get());
    if (body->type != BodyType::Static)
        body->rigid->activate(true);
}

void PhysicsWorld::MoveKinematic(BodyId id, glm::vec3 position, glm::quat rotation) {
    Body* body = impl_->Find(id);
    if (body == nullptr)
        return;
    if (body->type != BodyType::Kinematic) {
        Teleport(id, position, rotation);
        return;
    }
    // Bullet reads the motion state at the step and derives the body's velocity from the move;
    // the world pose is set too, so queries before the step see the new place.
    const btTransform pose(ToBullet(glm::normalize(rotation)), ToBullet(position));
    body->motion.setWorldTransform(pose);
    body->rigid->setWorldTransform(pose);
    impl_->world.updateSingleAabb(body->rigid.get());
}

glm::vec3 PhysicsWorld::Velocity(BodyId id) const {
    const Body* body = impl_->Find(id);
    return body ? ToGlm(body->rigid->getLinearVelocity()) : glm::vec3(0.0f);
}
void PhysicsWorld::SetVelocity(BodyId id, glm::vec3 velocity) {
    Body* body = impl_->Find(id);
    if (body == nullptr || !body->IsDynamic())
        return;
    body->rigid->setLinearVelocity(ToBullet(velocity));
    body->rigid->activate(true);
}
glm::vec3 PhysicsWorld::AngularVelocity(BodyId id) const {
    const Body* body = impl_->Find(id);
    return body ? ToGlm(body->rigid->getAngularVelocity()) : glm::vec3(0.0f);
}
void PhysicsWorld::SetAngularVelocity(BodyId id, glm::vec3 angularVelocity) {
    Body* body = impl_->Find(id);
    if (body == nullptr || !body->IsDynamic())
        return;
    body->rigid->setAngularVelocity(ToBullet(angularVelocity));
    body->rigid->activate(true);
}

float PhysicsWorld::Mass(BodyId id) const {
    const Body* body = impl_->Find(id);
    return body ? body->mass : 0.0f;
}
void PhysicsWorld::SetMass(BodyId id, float mass) {
    Body* body = impl_->Find(id);
    mass = std::max(mass, 1e-6f);
    if (body == nullptr || body->mass == mass)
        return;
    body->mass = mass;
    if (body->IsDynamic()) {
        btVector3 inertia;
        body->RootShape()->calculateLocalInertia(mass, inertia);
        body->rigid->setMassProps(mass, inertia);
        body->rigid->updateInertiaTensor();
    }
}

float PhysicsWorld::Drag(BodyId id) const {
    const Body* body = impl_->Find(id);
    return body ? body->drag : 0.0f;
}
void PhysicsWorld::SetDrag(BodyId id, float drag) {
    if (Body* body = impl_->Find(id))
        body->drag = std::max(drag, 0.0f);
}
float PhysicsWorld::AngularDrag(BodyId id) const {
    const Body* body = impl_->Find(id);
    return body ? body->angularDrag : 0.0f;
}
void PhysicsWorld::SetAngularDrag(BodyId id, float drag) {
    if (Body* body = impl_->Find(id))
        body->angularDrag = std::max(drag, 0.0f);
}

bool PhysicsWorld::UsesGravity(BodyId id) const {
    const Body* body = impl_->Find(id);
    return body && body->useGravity;
}
void PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
    Body* body = impl_->Find(id);
    if (body == nullptr || body->useGravity == useGravity)
        return;
    body->useGravity = useGravity;
    btRigidBody& rigid = *body->rigid;
    rigid.setFlags(useGravity ? rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                              : rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rigid.setGravity(useGravity ? impl_->world.getGravity() : btVector3(0.0f, 0.0f, 0.0f));
    rigid.activate(true);
}

void PhysicsWorld::AddForce(BodyId id, glm::vec3 force, ForceMode mode) {
    Body* body = impl_->Find(id);
    if (body == nullptr || !body->IsDynamic())
        return;
    const float inverseMass = 1.0f / std::max(body->mass, 1e-6f);
    switch (mode) {
    case ForceMode::Force:
        body->linearAcceleration += force * inverseMass;
        break;
    case ForceMode::Acceleration:
        body->linearAcceleration += force;
        break;
    case ForceMode::Impulse:
        body->linearVelocityChange += force * inverseMass;
        break;
    case ForceMode::VelocityChange:
        body->linearVelocityChange += force;
        break;
    }
}

void PhysicsWorld::AddTorque(BodyId id, glm::vec3 torque, ForceMode mode) {
    Body* body = impl_->Find(id);
    if (body == nullptr || !body->IsDynamic())
        return;
    const glm::vec3 perInertia = ToGlm(body->rigid->getInvInertiaTensorWorld() * ToBullet(torque));
    switch (mode) {
    case ForceMode::Force:
        body->angularAcceleration += perInertia;
        break;
    case ForceMode::Acceleration:
        body->angularAcceleration += torque;
        break;
    case ForceMode::Impulse:
        body->angularVelocityChange += perInertia;
        break;
    case ForceMode::VelocityChange:
        body->angularVelocityChange += torque;
        break;
    }
}

void PhysicsWorld::Step(float dt) {
    if (!(dt > 0.0f)) {
        impl_->events.clear();
        impl_->eventContacts.clear();
        return;
    }
    for (auto& slot : impl_->slots) {
        if (!slot.body)
            continue;
        Body& body = *slot.body;
        if (body.IsDynamic()) {
            body.rigid->setDamping(DampingFor(body.drag, dt), DampingFor(body.angularDrag, dt));
            impl_->ApplyPendingForces(body, dt);
        }
        body.stepStartVelocity = ToGlm(body.rigid->getLinearVelocity());
    }
    impl_->world.stepSimulation(dt, 0, dt);
    impl_->CollectEvents();
}

const std::vector<ContactEvent>& PhysicsWorld::Events() const {
    return impl_->events;
}

std::span<const ContactPoint> PhysicsWorld::EventContacts(const ContactEvent& event) const {
    const auto& all = impl_->eventContacts;
    if (event.contactOffset > all.size() || event.contactCount > all.size() - event.contactOffset)
        return {};
    return {all.data() + event.contactOffset, event.contactCount};
}

std::optional<RaycastHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                std::uint32_t layerMask,
                                                QueryTriggerInteraction triggers) const {
    const glm::vec3 unit = Direction(direction);
    if (unit == glm::vec3(0.0f) || !(maxDistance > 0.0f))
        return std::nullopt;
    const float distance = std::min(maxDistance, 1e6f);
    const btVector3 from = ToBullet(origin);
    const btVector3 to = ToBullet(origin + unit * distance);
    RayCollector collector(from, to);
    collector.layerMask = layerMask;
    collector.hitTriggers = HitsTriggers(triggers, impl_->queriesHitTriggers);
    impl_->world.rayTest(from, to, collector);
    if (!collector.hasHit())
        return std::nullopt;
    const Body* body = BodyOf(collector.m_collisionObject);
    return RaycastHit{body->id, body->userData, ToGlm(collector.m_hitPointWorld),
                      glm::normalize(ToGlm(collector.m_hitNormalWorld)),
                      collector.m_closestHitFraction * distance};
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(glm::vec3 origin, float radius, glm::vec3 direction,
                                                    float maxDistance, std::uint32_t layerMask,
                                                    QueryTriggerInteraction triggers) const {
    impl_->Sweep(origin, radius, direction, maxDistance, layerMask, triggers);
    std::vector<RaycastHit> hits;
    hits.reserve(impl_->hitScratch.size());
    for (const auto& [hit, creationId] : impl_->hitScratch)
        hits.push_back(hit);
    return hits;
}

std::size_t PhysicsWorld::SphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                     std::span<RaycastHit> results, float maxDistance,
                                     std::uint32_t layerMask, QueryTriggerInteraction triggers) const {
    impl_->Sweep(origin, radius, direction, maxDistance, layerMask, triggers);
    const std::size_t count = std::min(results.size(), impl_->hitScratch.size());
    for (std::size_t i = 0; i < count; ++i)
        results[i] = impl_->hitScratch[i].first;
    return count;
}

std::vector<BodyId> PhysicsWorld::OverlapSphere(glm::vec3 center, float radius, std::uint32_t layerMask,
                                                QueryTriggerInteraction triggers) const {
    impl_->Overlap(center, radius, layerMask, triggers);
    std::vector<BodyId> bodies;
    bodies.reserve(impl_->overlapScratch.size());
    for (const auto& [creationId, id] : impl_->overlapScratch)
        bodies.push_back(id);
    return bodies;
}

std::size_t PhysicsWorld::OverlapSphere(glm::vec3 center, float radius, std::span<BodyId> results,
                                        std::uint32_t layerMask, QueryTriggerInteraction triggers) const {
    impl_->Overlap(center, radius, layerMask, triggers);
    const std::size_t count = std::min(results.size(), impl_->overlapScratch.size());
    for (std::size_t i = 0; i < count; ++i)
        results[i] = impl_->overlapScratch[i].second;
    return count;
}

} // namespace Runtime
