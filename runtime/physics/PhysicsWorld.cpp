/*
 * Runs rigid body physics on top of Bullet for bodies that are named by handles and built from one
 * or more collider parts. Setters write the wanted state into the body and part records, and Build
 * turns those records into Bullet shapes and a btRigidBody, so most structural changes go through
 * a rebuild. Step first applies the forces collected since the last step, then lets Bullet
 * simulate, with trigger contacts taken out before the solver sees them, and finally compares the
 * touching part pairs with those of the previous step to produce enter and exit events. Queries
 * fill scratch vectors inside Impl even though they are const, so two queries on one world must
 * not run at the same time.
 */
#include "runtime/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <tuple>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

namespace Runtime {

namespace {

btVector3 ToBullet(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
// Bullet takes the scalar part last and glm takes it first, so the component order changes in both
// quaternion conversions.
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
    // Without drag there is nothing to damp, and a dt of zero would divide by zero in the exponent
    // below.
    if (drag <= 0.0f || dt <= 0.0f)
        return 0.0f;
    // Solves (1 - d)^dt = 1 / (1 + dt * drag) for d, so that Bullet's rule gives the drag rule's
    // factor after one step of dt. With drag 1 and dt 0.5 the wanted factor is 0.667, d becomes 1
    // - 0.667^2 = 0.556, and Bullet computes 0.444^0.5 = 0.667 again.
    return 1.0f - std::pow(1.0f / (1.0f + dt * drag), 1.0f / dt);
}

} // namespace

namespace {

// Lives on the heap behind a unique_ptr, so its address stays the same while the parts vector
// grows or loses entries. Shapes, contact lookups and trigger points all hold that address.
struct PartRecord {
    // The part made together with the body keeps 0; parts added later are numbered from 1.
    PartId id = 0;
    PartDesc desc;
    const std::uint32_t* matrix = nullptr;   // the world's layer matrix, for the child pair filter
    std::unique_ptr<btCollisionShape> shape; // its user pointer is this part

    // True when the shape can serve as the body's root shape directly, because its child pose in a
    // compound would be the identity. The comparison is exact: the quaternion (-1, 0, 0, 0) is the
    // same rotation but fails it, which only costs a compound and gives the same placement.
    [[nodiscard]] bool AtOrigin() const {
        return desc.position == glm::vec3(0.0f) && desc.rotation == glm::quat(1.0f, 0.0f, 0.0f, 0.0f) &&
               desc.shape.center == glm::vec3(0.0f);
    }
};

// Must not move in memory: the rigid body's user pointer is this object and its motion state is a
// member of it. Slot therefore holds it through a unique_ptr, so growing the slot vector moves
// only the pointer.
struct Body {
    BodyId id;
    // Counts up and is not reused, unlike the slot index, so it gives touches and query results a
    // stable order.
    std::uint64_t creationId = 0;
    std::uint64_t userData = 0;
    BodyType type = BodyType::Static;
    // Kept for static and kinematic bodies too, although Build hands Bullet a mass of 0 for them;
    // it counts once the body becomes dynamic.
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    glm::vec3 linearAcceleration{0.0f}; // forces of this step, as acceleration
    // Added to the velocity once, without a factor of dt, unlike the accelerations.
    glm::vec3 linearVelocityChange{0.0f};
    glm::vec3 angularAcceleration{0.0f};
    glm::vec3 angularVelocityChange{0.0f};
    glm::vec3 stepStartVelocity{0.0f}; // what a contact of this step met, before it was resolved

    // In compound child order. Parts sit in a compound unless the body is one part at its origin.
    std::vector<std::unique_ptr<PartRecord>> parts;
    PartId nextPartId = 1;
    std::uint32_t layerBits = 0; // the layers of its parts
    bool anyTrigger = false;
    bool allTrigger = false; // no part answers with a push
    bool anySolid = false;
    // Refers to the shapes owned by the parts and owns none of them.
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty; // the shape of a body without parts
    // Where a dynamic compound's solid parts weigh in, in the body's frame: Bullet's body sits
    // there, the body's own pose stays at its origin.
    glm::vec3 centerOfMass{0.0f};
    // Declared before the rigid body that points at it, so it is destroyed after it.
    btDefaultMotionState motion;
    std::unique_ptr<btRigidBody> rigid;

    // Picks the shape Bullet simulates: the compound if there is one, otherwise the lone part's
    // own shape, otherwise the empty shape. Gives a usable result only between Build and Unbuild.
    [[nodiscard]] btCollisionShape* RootShape() const {
        if (compound)
            return compound.get();
        if (!parts.empty())
            return parts.front()->shape.get();
        return empty.get();
    }
    [[nodiscard]] bool IsDynamic() const { return type == BodyType::Dynamic; }
    [[nodiscard]] PartRecord* FindPart(PartId part) const {
        for (const auto& p : parts)
            if (p->id == part)
                return p.get();
        return nullptr;
    }
    // The part behind a contact or hit index: a compound child index, or -1 for a lone shape.
    [[nodiscard]] const PartRecord* PartAt(int childIndex) const {
        if (parts.empty())
            return nullptr;
        if (compound && childIndex >= 0 && static_cast<std::size_t>(childIndex) < parts.size())
            return parts[static_cast<std::size_t>(childIndex)].get();
        // A lone shape has no child index, so whatever Bullet reports for it means the first part.
        // An index outside the compound's children ends here as well.
        return parts.front().get();
    }
    // Caches what the pair filter and the queries ask about the whole body, so it has to run again
    // after a change to the parts, their layers or their trigger flags. Parts on layers 0 and 3
    // give layerBits 1 | 8 = 9. A body without parts ends with layerBits 0, which keeps it out of
    // pairs and queries, and with allTrigger true.
    void Summarize() {
        layerBits = 0;
        anyTrigger = false;
        anySolid = false;
        for (const auto& p : parts) {
            layerBits |= 1u << p->desc.layer;
            anyTrigger = anyTrigger || p->desc.isTrigger;
            anySolid = anySolid || !p->desc.isTrigger;
        }
        allTrigger = !anySolid;
    }
};

// Null for objects that carry no user pointer, such as the probe of an overlap query.
Body* BodyOf(const btCollisionObject* object) {
    return static_cast<Body*>(object->getUserPointer());
}

// Bakes the scale into the shape's dimensions, since Bullet's rigid transforms carry none. The
// sign of the scale is dropped, so a mirrored part has the same size as an unmirrored one.
std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& shape, glm::vec3 scale) {
    const glm::vec3 s = glm::abs(scale);
    switch (shape.type) {
    case ShapeType::Sphere:
        // A sphere cannot be stretched along one axis, so the largest scale wins and the scaled
        // volume is covered.
        return std::make_unique<btSphereShape>(shape.radius * std::max({s.x, s.y, s.z}));
    case ShapeType::Capsule: {
        // The direction doubles as the index of the long axis in the scale vector; the other two
        // axes follow by wrapping around modulo 3.
        const int axis = static_cast<int>(shape.direction);
        const float axisScale = s[axis];
        const float radiusScale = MaxAbs(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        const float radius = shape.radius * radiusScale;
        // Bullet's capsule height is the distance between the cap centres, without the caps, while
        // shape.height runs from tip to tip. Height 4 and radius 0.5 with scale 2 along the axis
        // and 1 and 3 across give radius 1.5 and cylinder 4 * 2 - 2 * 1.5 = 5. When the caps alone
        // are longer than the height, the cylinder becomes 0 and a sphere remains.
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
    // Bullet wants half extents, hence the factor 0.5: size 1 at scale 2 gives 1. The lower bound
    // keeps a flat box from having no thickness at all on an axis.
    return std::make_unique<btBoxShape>(ToBullet(glm::max(shape.size * s * 0.5f, glm::vec3(1e-4f))));
}

// Inside compounds, child pairs whose layers the matrix keeps apart are skipped. Shapes that are no
// part (query probes) always collide.
bool ChildPairCollides(const btCollisionShape* shape0, const btCollisionShape* shape1) {
    const auto* a = static_cast<const PartRecord*>(shape0->getUserPointer());
    const auto* b = static_cast<const PartRecord*>(shape1->getUserPointer());
    if (a == nullptr || b == nullptr || a->matrix == nullptr)
        return true;
    return (a->matrix[a->desc.layer] & (1u << b->desc.layer)) != 0;
}

// A part's volume, its weight in the body's centre of mass (the scale as MakeShape applies it).
float Volume(const PartDesc& part) {
    const glm::vec3 s = glm::abs(part.scale);
    const ColliderShape& shape = part.shape;
    constexpr float kPi = 3.14159265f;
    switch (shape.type) {
    case ShapeType::Sphere: {
        const float r = shape.radius * std::max({s.x, s.y, s.z});
        return 4.0f / 3.0f * kPi * r * r * r;
    }
    case ShapeType::Capsule: {
        const int axis = static_cast<int>(shape.direction);
        const float r = shape.radius * MaxAbs(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        const float cylinder = std::max(0.0f, shape.height * s[axis] - 2.0f * r);
        // The two half caps together make one full sphere, added to the cylinder between them.
        return kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
    }
    case ShapeType::Box:
        break;
    }
    // The lower bound of MakeShape is not applied here, so a box with a zero side weighs nothing
    // in the centre of mass.
    const glm::vec3 size = shape.size * s;
    return size.x * size.y * size.z;
}

// Which pairs reach the narrow phase: layers the matrix lets collide, and only pairs that can
// produce an event or a push (a dynamic body or a trigger on a moving body takes part).
struct PairFilter final : btOverlapFilterCallback {
    const std::array<std::uint32_t, kLayerCount>* matrix = nullptr;

    // Bullet asks this when a pair is about to enter the pair cache, not on every step. A change
    // to the layers, the trigger flags or the matrix therefore reaches existing pairs only after
    // the broadphase proxies are refreshed or the body is rebuilt.
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
        const auto* a = BodyOf(static_cast<btCollisionObject*>(proxy0->m_clientObject));
        const auto* b = BodyOf(static_cast<btCollisionObject*>(proxy1->m_clientObject));
        if (a == nullptr || b == nullptr)
            return false;
        // One permitted combination of parts is enough to pass. With parts of a on layers 1 and 2
        // and b on layer 5, the pair goes on if row 1 or row 2 of the matrix has bit 5 set;
        // ChildPairCollides then sorts out the single children.
        bool layers = false;
        for (const auto& part : a->parts)
            layers = layers || ((*matrix)[part->desc.layer] & b->layerBits) != 0;
        if (!layers)
            return false;
        if (a->type == BodyType::Static && b->type == BodyType::Static)
            return false;
        // Two kinematic bodies, or a kinematic and a static one, cannot push each other, so they
        // matter only if one of them has a trigger part.
        return a->IsDynamic() || b->IsDynamic() || a->anyTrigger || b->anyTrigger;
    }
};

// Identifies a touching pair of parts. The defaulted comparison goes through the members in the
// order they are declared, which is also the order in which events are reported, so moving a
// member changes the event order.
struct TouchKey {
    std::uint64_t first = 0; // creation ids, first < second
    PartId firstPart = 0;
    std::uint64_t second = 0;
    PartId secondPart = 0;
    friend auto operator<=>(const TouchKey&, const TouchKey&) = default;
};

// The trigger flag is not part of the key, so CollectEvents recognises the same pair when it
// changes from a collision to a trigger touch.
struct Touch {
    TouchKey key;
    BodyId first;
    BodyId second;
    bool trigger = false;
    friend bool operator<(const Touch& a, const Touch& b) { return a.key < b.key; }
};

// An explicit choice in the query wins; the world's setting counts only for UseGlobal.
bool HitsTriggers(QueryTriggerInteraction triggers, bool global) {
    return triggers == QueryTriggerInteraction::Collide ||
           (triggers == QueryTriggerInteraction::UseGlobal && global);
}

// Whether any part of the body may answer the query; AcceptsPart then decides for each part.
bool Accepts(const Body* body, std::uint32_t layerMask, bool hitTriggers) {
    return body != nullptr && (layerMask & body->layerBits) != 0 && (hitTriggers || body->anySolid);
}

bool AcceptsPart(const PartRecord* part, std::uint32_t layerMask, bool hitTriggers) {
    return part != nullptr && (layerMask & (1u << part->desc.layer)) != 0 &&
           (hitTriggers || !part->desc.isTrigger);
}

// Breaks ties in distance by creation order and then by part id, so equal distances, such as
// several hits at 0, come out in the same order each time.
bool HitBefore(const RaycastHit& a, std::uint64_t aId, const RaycastHit& b, std::uint64_t bId) {
    if (a.distance != b.distance)
        return a.distance < b.distance;
    if (aId != bId)
        return aId < bId;
    return a.part < b.part;
}

// A touch of a trigger part, taken out of its manifold before the solver saw it.
struct TriggerPoint {
    const Body* a = nullptr; // the manifold's body 0
    const PartRecord* partA = nullptr;
    const Body* b = nullptr;
    const PartRecord* partB = nullptr;
    ContactPoint contact; // normal from b toward a
};

struct OverlapEntry {
    std::uint64_t creationId = 0;
    BodyPart part;
};

// Lets the world take trigger touches out between the narrow phase and the solver, so a trigger
// part of a solid body pushes nothing.
struct DynamicsWorld final : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    std::function<void()> afterNarrowPhase;
    // Bullet calls this inside its step, after velocities are predicted and before contacts are
    // solved. Contacts removed by the callback therefore receive no impulse.
    void performDiscreteCollisionDetection() override {
        btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
        if (afterNarrowPhase)
            afterNarrowPhase();
    }
};

} // namespace

// Member order matters: the configuration, dispatcher, broadphase and solver are declared before
// the world that points at them, so they are built first and destroyed last. Its address must stay
// fixed too, because the filter, the parts and the narrow phase callback point into it.
struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    PairFilter filter;

    // Bit b of row a says whether layers a and b collide. Both halves are kept equal.
    std::array<std::uint32_t, kLayerCount> matrix{};
    bool queriesHitTriggers = true;
    // The largest gap at which two parts still count as touching for events; it does not change
    // the margins Bullet uses to solve contacts.
    float contactOffset = 0.01f;

    // The generation outlives the body, which is how a handle to an earlier occupant of the slot
    // is recognised.
    struct Slot {
        std::unique_ptr<Body> body;
        std::uint32_t generation = 0;
    };
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    // Starts at 1 so that CreationId can return 0 for a handle that names no body.
    std::uint64_t nextCreationId = 1;
    std::size_t bodyCount = 0;

    std::vector<Touch> touches; // sorted by key
    std::vector<Touch> currentTouches;
    std::vector<ContactEvent> events;
    std::vector<ContactPoint> eventContacts;
    std::vector<TriggerPoint> triggerPoints; // of the last step
    // Reused between queries to save allocations; the next query overwrites the contents.
    mutable std::vector<std::pair<RaycastHit, std::uint64_t>> hitScratch;
    mutable std::vector<OverlapEntry> overlapScratch;

    Impl() {
        matrix.fill(kAllLayers);
        filter.matrix = &matrix;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        world.afterNarrowPhase = [this] { TakeTriggerPoints(); };
        // These two hooks are global variables in Bullet, shared by all worlds in the process.
        // ChildPairCollides needs no world of its own because each part carries a pointer to its
        // world's matrix.
        gCompoundChildShapePairCallback = ChildPairCollides;
        gCompoundCompoundChildShapePairCallback = ChildPairCollides;
    }

    // The slots are declared after the world and so are destroyed before it, while the destructor
    // of Bullet's world still walks the objects it contains. The bodies have to leave it first.
    ~Impl() {
        for (auto& slot : slots)
            if (slot.body)
                world.removeRigidBody(slot.body->rigid.get());
    }

    // Handle indices start at 1, so {3, 1} looks at slots[2] and expects generation 1. If that
    // body was destroyed the slot is empty, and if the slot was reused its generation is 2; both
    // cases give null.
    [[nodiscard]] Body* Find(BodyId id) const {
        if (id.IsNull() || id.index == 0 || id.index > slots.size())
            return nullptr;
        const auto& slot = slots[id.index - 1];
        return slot.generation == id.generation ? slot.body.get() : nullptr;
    }

    // Builds the Bullet shapes and body for the record's current settings and adds it; the pose and
    // velocities are kept across a rebuild.
    void Build(Body& body, const btTransform& pose, glm::vec3 velocity, glm::vec3 angularVelocity) {
        // Has to come first: the flags below read allTrigger, and adding the body to the world
        // makes the pair filter read layerBits and anyTrigger.
        body.Summarize();
        body.compound.reset();
        body.empty.reset();
        for (auto& part : body.parts) {
            part->matrix = matrix.data();
            part->shape = MakeShape(part->desc.shape, part->desc.scale);
            part->shape->setUserPointer(part.get());
        }
        // Stays zero for static and kinematic bodies and for a lone part at the origin, so for
        // them Bullet's pose and the body's own pose are the same.
        body.centerOfMass = glm::vec3(0.0f);
        if (body.parts.empty())
            body.empty = std::make_unique<btEmptyShape>();
        else if (body.parts.size() > 1 || !body.parts.front()->AtOrigin()) {
            // The first argument asks for a bounding box tree over the children, which is worth
            // its upkeep only with more than 8 parts; the second reserves room for them.
            body.compound = std::make_unique<btCompoundShape>(body.parts.size() > 8,
                                                              static_cast<int>(body.parts.size()));
            if (body.IsDynamic())
                body.centerOfMass = CenterOfMass(body);
            // Children go in following the order of the parts vector, because PartAt and SetPart
            // use a child index as an index into it. The centre of mass must be known by now,
            // since ChildPose subtracts it.
            for (auto& part : body.parts)
                body.compound->addChildShape(ChildPose(body, *part), part->shape.get());
        }
        const bool dynamic = body.IsDynamic();
        // Bullet treats mass 0 as immovable, so a dynamic body gets a tiny positive mass instead.
        const float mass = dynamic ? std::max(body.mass, 1e-6f) : 0.0f;
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        if (dynamic)
            body.RootShape()->calculateLocalInertia(mass, inertia);
        const btTransform massPose = MassPose(body, pose);
        body.motion.setWorldTransform(massPose);
        btRigidBody::btRigidBodyConstructionInfo info(mass, &body.motion, body.RootShape(), inertia);
        info.m_startWorldTransform = massPose;
        info.m_friction = 0.6f;
        body.rigid = std::make_unique<btRigidBody>(info);
        body.rigid->setUserPointer(&body);
        int flags = body.rigid->getCollisionFlags();
        if (body.type == BodyType::Kinematic)
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        // With no solid part the whole body can be kept out of contact resolution. A body that
        // mixes both kinds needs the removal of single points in TakeTriggerPoints instead.
        if (body.allTrigger)
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        body.rigid->setCollisionFlags(flags);
        // Bullet skips sleeping bodies when it reads kinematic motion states, so a kinematic body
        // that fell asleep would ignore later moves.
        if (body.type == BodyType::Kinematic)
            body.rigid->setActivationState(DISABLE_DEACTIVATION);
        // Set before the body is added, because addRigidBody gives it the world's gravity unless
        // this flag is present.
        if (!body.useGravity)
            body.rigid->setFlags(body.rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        // The filter callback replaces Bullet's group and mask test, so both are left fully open.
        world.addRigidBody(body.rigid.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
        if (!body.useGravity)
            body.rigid->setGravity(btVector3(0.0f, 0.0f, 0.0f));
        // Velocities are restored only here; Bullet derives a kinematic body's velocity from its
        // moves, and a static body has none.
        if (dynamic) {
            body.rigid->setLinearVelocity(ToBullet(velocity));
            body.rigid->setAngularVelocity(ToBullet(angularVelocity));
        }
    }

    // The pose is read first because OriginPose needs the centre of mass that the old Bullet body
    // was built with, and Build replaces it. With an unrotated body at Bullet position (5, 0, 0)
    // and old centre (1, 0, 0) the origin is (4, 0, 0); a new centre of (2, 0, 0) puts Bullet's
    // body at (6, 0, 0) and the origin stays. Touches are kept, so a contact that lasts through
    // the rebuild raises no second enter event.
    void Rebuild(Body& body) {
        const btTransform pose = OriginPose(body, body.rigid->getWorldTransform());
        const glm::vec3 velocity = ToGlm(body.rigid->getLinearVelocity());
        const glm::vec3 angular = ToGlm(body.rigid->getAngularVelocity());
        Unbuild(body);
        Build(body, pose, velocity, angular);
    }

    // The shape's own centre is scaled, then rotated, then moved. Position (1, 0, 0), no rotation,
    // centre (0, 1, 0) and scale 2 give (1, 2, 0).
    static glm::vec3 PartCenter(const PartDesc& d) { return d.position + d.rotation * (d.shape.center * d.scale); }

    // Averages the centres of the solid parts by volume: volume 1 at x = 0 and volume 3 at x = 4
    // give (0 + 12) / 4 = 3. Trigger parts carry no weight, and without any solid volume the
    // body's origin is used.
    static glm::vec3 CenterOfMass(const Body& body) {
        glm::vec3 weighted(0.0f);
        float total = 0.0f;
        for (const auto& part : body.parts)
            if (!part->desc.isTrigger) {
                const float volume = Volume(part->desc);
                weighted += PartCenter(part->desc) * volume;
                total += volume;
            }
        return total > 0.0f ? weighted / total : glm::vec3(0.0f);
    }

    // Bullet's body sits at the centre of mass, so a child's offset is measured from there. The
    // rotation is normalized because a caller may pass a quaternion of another length.
    static btTransform ChildPose(const Body& body, const PartRecord& part) {
        return btTransform(ToBullet(glm::normalize(part.desc.rotation)),
                           ToBullet(PartCenter(part.desc) - body.centerOfMass));
    }

    // Bullet's pose of the body (at its centre of mass) from the body's own pose, and back.
    static btTransform MassPose(const Body& body, const btTransform& pose) {
        // Multiplying on the right applies the offset in the body's frame, so it turns with the
        // body. Both frames have the same rotation.
        return pose * btTransform(btQuaternion::getIdentity(), ToBullet(body.centerOfMass));
    }
    static btTransform OriginPose(const Body& body, const btTransform& massPose) {
        return massPose * btTransform(btQuaternion::getIdentity(), ToBullet(-body.centerOfMass));
    }

    // Takes the body out of the world while its Bullet objects still exist, then frees the rigid
    // body before the shapes it points at. Afterwards the record has no rigid body, which other
    // methods use without a check, so a Build or the removal of the record has to follow directly.
    void Unbuild(Body& body) {
        world.removeRigidBody(body.rigid.get());
        body.rigid.reset();
        body.compound.reset();
        body.empty.reset();
        for (auto& part : body.parts)
            part->shape.reset();
    }

    // Forgets touches without raising exit events. AddEvent relies on this: an entry left over
    // from a destroyed body would make it look up a handle that no longer resolves. Erasing keeps
    // the rest in sorted order.
    void DropTouches(const Body& body) {
        std::erase_if(touches, [&](const Touch& t) {
            return t.key.first == body.creationId || t.key.second == body.creationId;
        });
    }

    void DropTouches(const Body& body, PartId part) {
        std::erase_if(touches, [&](const Touch& t) {
            return (t.key.first == body.creationId && t.key.firstPart == part) ||
                   (t.key.second == body.creationId && t.key.secondPart == part);
        });
    }

    // Moves the contact points of trigger parts from Bullet's manifolds into triggerPoints. Solid
    // points in the same manifold stay, so a body with a solid and a trigger part still collides
    // with its solid one.
    void TakeTriggerPoints() {
        triggerPoints.clear();
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
            const Body* a = BodyOf(manifold->getBody0());
            const Body* b = BodyOf(manifold->getBody1());
            if (a == nullptr || b == nullptr || (!a->anyTrigger && !b->anyTrigger))
                continue;
            // Runs backwards because removeContactPoint fills the gap with the last point. Going
            // down, the point moved in has already been looked at; going up, it would be skipped.
            for (int p = manifold->getNumContacts() - 1; p >= 0; --p) {
                const btManifoldPoint& point = manifold->getContactPoint(p);
                const PartRecord* partA = a->PartAt(point.m_index0);
                const PartRecord* partB = b->PartAt(point.m_index1);
                if (partA == nullptr || partB == nullptr || (!partA->desc.isTrigger && !partB->desc.isTrigger))
                    continue;
                // Only points close enough to touch are recorded, but the removal below happens at
                // any distance, since a point with a small gap could otherwise still get an
                // impulse.
                if (point.getDistance() < contactOffset)
                    triggerPoints.push_back(
                        {a, partA, b, partB,
                         {(ToGlm(point.getPositionWorldOnA()) + ToGlm(point.getPositionWorldOnB())) * 0.5f,
                          ToGlm(point.m_normalWorldOnB), point.getDistance()}});
                manifold->removeContactPoint(p);
            }
        }
    }

    // Makes Bullet create each body's broadphase proxy again, which drops its cached pairs and
    // asks the filter anew.
    void RefreshAllPairs() {
        for (auto& slot : slots)
            if (slot.body)
                world.refreshBroadphaseProxy(slot.body->rigid.get());
    }

    // Turns what AddForce and AddTorque collected into a velocity change and empties the
    // accumulators, so each call counts for one step. A force of 10 on mass 2 was stored as
    // acceleration 5 and adds 0.5 at dt 0.1, while an impulse of 10 adds 5 whatever dt is.
    void ApplyPendingForces(Body& body, float dt) {
        btRigidBody& rigid = *body.rigid;
        const glm::vec3 dv = body.linearVelocityChange + body.linearAcceleration * dt;
        const glm::vec3 dw = body.angularVelocityChange + body.angularAcceleration * dt;
        if (dv != glm::vec3(0.0f))
            rigid.setLinearVelocity(rigid.getLinearVelocity() + ToBullet(dv));
        if (dw != glm::vec3(0.0f))
            rigid.setAngularVelocity(rigid.getAngularVelocity() + ToBullet(dw));
        // Wakes the body only when something changed, so bodies without pending forces can stay
        // asleep.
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

    // Lists the part pairs that touch now, then walks that list and the previous one together to
    // find what began and what ended. Both have to be sorted by key. The events and contacts of
    // the step before are thrown away here.
    void CollectEvents() {
        currentTouches.clear();
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
            const Body* a = BodyOf(manifold->getBody0());
            const Body* b = BodyOf(manifold->getBody1());
            // The manifolds now hold only solid contacts, and these matter only if one side can be
            // pushed. Trigger touches between kinematic and static bodies arrive through
            // triggerPoints below.
            if (a == nullptr || b == nullptr || (!a->IsDynamic() && !b->IsDynamic()))
                continue;
            for (int p = 0; p < manifold->getNumContacts(); ++p) {
                const btManifoldPoint& point = manifold->getContactPoint(p);
                const PartRecord* partA = a->PartAt(point.m_index0);
                const PartRecord* partB = b->PartAt(point.m_index1);
                if (partA != nullptr && partB != nullptr && Touches(point))
                    AddTouch(*a, *partA, *b, *partB, false);
            }
        }
        for (const TriggerPoint& point : triggerPoints)
            AddTouch(*point.a, *point.partA, *point.b, *point.partB, true);
        // A pair of parts usually has several contact points, each of which added an entry; after
        // sorting, duplicates are neighbours and collapse into one.
        std::sort(currentTouches.begin(), currentTouches.end());
        currentTouches.erase(std::unique(currentTouches.begin(), currentTouches.end(),
                                         [](const Touch& x, const Touch& y) { return x.key == y.key; }),
                             currentTouches.end());

        events.clear();
        eventContacts.clear();
        auto previous = touches.begin();
        auto current = currentTouches.begin();
        // The smaller key moves ahead. With pairs P and Q before and Q and R now, in that order, P
        // is only in the old list and exits, Q is in both and stays silent, and R is only in the
        // new list and enters.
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
        // The current list becomes the reference for the next step, and swapping keeps both
        // buffers allocated.
        touches.swap(currentTouches);
    }

    // Puts the older body first, whichever one Bullet made body 0. A touch of bodies 7 and 4 is
    // stored as 4 and 7 on each step, so the pair keeps one key.
    void AddTouch(const Body& a, const PartRecord& partA, const Body& b, const PartRecord& partB, bool trigger) {
        if (a.creationId < b.creationId)
            currentTouches.push_back({{a.creationId, partA.id, b.creationId, partB.id}, a.id, b.id, trigger});
        else
            currentTouches.push_back({{b.creationId, partB.id, a.creationId, partA.id}, b.id, a.id, trigger});
    }

    void AddEvent(const Touch& touch, ContactEventType type) {
        // Both lookups succeed without a check because DestroyBody drops a body's touches before
        // its slot is emptied, and the current touches come from bodies in the world.
        const Body* a = Find(touch.first);
        const Body* b = Find(touch.second);
        ContactEvent event;
        event.type = type;
        event.first = touch.first;
        event.second = touch.second;
        event.firstUserData = a->userData;
        event.secondUserData = b->userData;
        event.firstPart = touch.key.firstPart;
        event.secondPart = touch.key.secondPart;
        if (const PartRecord* part = a->FindPart(touch.key.firstPart))
            event.firstPartUserData = part->desc.userData;
        if (const PartRecord* part = b->FindPart(touch.key.secondPart))
            event.secondPartUserData = part->desc.userData;
        // Uses the velocities from before the solver ran; afterwards the impact has already
        // changed them.
        event.relativeVelocity = a->stepStartVelocity - b->stepStartVelocity;
        // An index into eventContacts, not the distance of the same name in Impl. Exit events
        // append nothing and so end with a count of 0.
        event.contactOffset = static_cast<std::uint32_t>(eventContacts.size());
        if (type == ContactEventType::CollisionEnter || type == ContactEventType::TriggerEnter)
            AppendContacts(*a, touch.key.firstPart, *b, touch.key.secondPart);
        event.contactCount = static_cast<std::uint32_t>(eventContacts.size()) - event.contactOffset;
        events.push_back(event);
    }

    // Searches the trigger points and all manifolds for the given pair of parts and appends its
    // points, with normals pointing from the event's second body toward its first.
    void AppendContacts(const Body& a, PartId partA, const Body& b, PartId partB) {
        // Either side of a manifold or trigger point may be the event's first.
        auto orientation = [&](const Body* body0, const PartRecord* part0, const Body* body1, const PartRecord* part1) {
            if (part0 == nullptr || part1 == nullptr)
                return 0;
            if (body0 == &a && part0->id == partA && body1 == &b && part1->id == partB)
                return 1;
            if (body0 == &b && part0->id == partB && body1 == &a && part1->id == partA)
                return -1;
            return 0;
        };
        for (const TriggerPoint& point : triggerPoints)
            if (const int straight = orientation(point.a, point.partA, point.b, point.partB); straight != 0) {
                ContactPoint contact = point.contact;
                contact.normal *= static_cast<float>(straight);
                eventContacts.push_back(contact);
            }
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
            const Body* body0 = BodyOf(manifold->getBody0());
            const Body* body1 = BodyOf(manifold->getBody1());
            if (body0 == nullptr || body1 == nullptr)
                continue;
            for (int p = 0; p < manifold->getNumContacts(); ++p) {
                const btManifoldPoint& point = manifold->getContactPoint(p);
                const int straightness =
                    orientation(body0, body0->PartAt(point.m_index0), body1, body1->PartAt(point.m_index1));
                // Applies the same touch test as CollectEvents, so an event does not list points
                // that did not count as touching.
                if (straightness == 0 || !Touches(point))
                    continue;
                const bool straight = straightness > 0;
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

// Gathers every accepted part along the sweep instead of stopping at the nearest one.
struct SweepCollector final : btCollisionWorld::ConvexResultCallback {
    std::uint32_t layerMask = 0;
    bool hitTriggers = true;
    float maxDistance = 0.0f;
    glm::vec3 direction{0.0f};
    const std::vector<OverlapEntry>* skip = nullptr; // overlapping at start
    std::vector<std::pair<RaycastHit, std::uint64_t>>* hits = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Accepts(BodyOf(static_cast<btCollisionObject*>(proxy->m_clientObject)), layerMask, hitTriggers);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const Body* body = BodyOf(result.m_hitCollisionObject);
        // For a compound Bullet reports the child index in the triangle index field; a lone shape
        // has no shape info, which becomes -1 and selects its only part.
        const PartRecord* part =
            body->PartAt(result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1);
        // Parts that already overlap the sphere at its start are in the hit list with distance 0,
        // so the sweep must not add them again.
        if (!AcceptsPart(part, layerMask, hitTriggers) ||
            std::any_of(skip->begin(), skip->end(), [&](const OverlapEntry& s) {
                return s.creationId == body->creationId && s.part.part == part->id;
            }))
            return m_closestHitFraction;
        btVector3 normal = result.m_hitNormalLocal;
        if (!normalInWorldSpace)
            normal = result.m_hitCollisionObject->getWorldTransform().getBasis() * normal;
        // Despite its name, m_hitPointLocal holds a world position in a convex sweep. The fraction
        // times the length gives the distance: 0.25 of a 40 unit sweep is 10.
        RaycastHit hit{body->id,
                       body->userData,
                       part->id,
                       part->desc.userData,
                       ToGlm(result.m_hitPointLocal),
                       glm::normalize(ToGlm(normal)),
                       result.m_hitFraction * maxDistance};
        // Several results for one part keep only the nearest.
        auto same = std::find_if(hits->begin(), hits->end(), [&](const auto& h) {
            return h.second == body->creationId && h.first.part == part->id;
        });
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
    std::vector<OverlapEntry>* found = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Accepts(BodyOf(static_cast<btCollisionObject*>(proxy->m_clientObject)), layerMask,
                       hitTriggers);
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int index0,
                             const btCollisionObjectWrapper* wrap1, int, int index1) override {
        // Contact tests can also report points that are still apart; only touching or penetrating
        // ones count as overlap.
        if (point.getDistance() > 0.0f)
            return 0.0f;
        // Bullet may pass the probe as either object, so the other side and its child index are
        // chosen by comparing pointers.
        const bool probeFirst = wrap0->getCollisionObject() == probe;
        const Body* body = BodyOf(probeFirst ? wrap1->getCollisionObject() : wrap0->getCollisionObject());
        if (body == nullptr)
            return 0.0f;
        const PartRecord* part = body->PartAt(probeFirst ? index1 : index0);
        if (!AcceptsPart(part, layerMask, hitTriggers))
            return 0.0f;
        // One part can produce several contact points, but it is listed once.
        if (std::none_of(found->begin(), found->end(), [&](const OverlapEntry& f) {
                return f.creationId == body->creationId && f.part.part == part->id;
            }))
            found->push_back({body->creationId, {body->id, part->id, part->desc.userData}});
        return 0.0f;
    }
};

struct RayCollector final : btCollisionWorld::ClosestRayResultCallback {
    std::uint32_t layerMask = 0;
    bool hitTriggers = true;
    // Set together with the base class's hit fields, so once hasHit is true it names the part of
    // that hit.
    const PartRecord* part = nullptr; // of the nearest hit

    RayCollector(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Accepts(BodyOf(static_cast<btCollisionObject*>(proxy->m_clientObject)), layerMask,
                       hitTriggers);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const PartRecord* hit = BodyOf(result.m_collisionObject)
                              ->PartAt(result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex
                                                                          : -1);
        // Returning the unchanged fraction makes the ray go on past a rejected part to what lies
        // behind it. A farther result is turned away too, because the base class expects hits that
        // are no farther than the current one.
        if (!AcceptsPart(hit, layerMask, hitTriggers) || result.m_hitFraction > m_closestHitFraction)
            return m_closestHitFraction;
        part = hit;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
};

// Gives the zero vector for a zero input instead of dividing by zero; callers take it to mean that
// there is nothing to cast.
glm::vec3 Direction(glm::vec3 direction) {
    const float length = glm::length(direction);
    return length > 0.0f ? direction / length : glm::vec3(0.0f);
}

} // namespace

// Tests a temporary sphere against the world. The probe and its shape carry no user pointer, so
// ChildPairCollides lets it meet parts on all layers and the collector alone applies the layer
// mask.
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
    const_cast<DynamicsWorld&>(world).contactTest(&probe, collector);
    // Entries of one body become neighbours, which both OverlapSphere versions need to list a body
    // once.
    std::sort(overlapScratch.begin(), overlapScratch.end(), [](const OverlapEntry& x, const OverlapEntry& y) {
        return x.creationId != y.creationId ? x.creationId < y.creationId : x.part.part < y.part.part;
    });
}

// Replaces the contents of overlapScratch as well as hitScratch, since it starts with an overlap
// test at the origin.
void PhysicsWorld::Impl::Sweep(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance,
                               std::uint32_t layerMask, QueryTriggerInteraction triggers) const {
    hitScratch.clear();
    const glm::vec3 unit = Direction(direction);
    Overlap(origin, radius, layerMask, triggers);
    // Parts touched at the start come first, as hits at distance 0. No real contact point or
    // surface normal exists for them, so the point is zero and the normal faces against the sweep.
    for (const OverlapEntry& entry : overlapScratch) {
        const Body* body = Find(entry.part.body);
        hitScratch.emplace_back(RaycastHit{entry.part.body, body->userData, entry.part.part, entry.part.userData,
                                           glm::vec3(0.0f), -unit, 0.0f},
                                entry.creationId);
    }
    // With no direction or no length, only the parts overlapping at the start are returned.
    if (unit != glm::vec3(0.0f) && maxDistance > 0.0f) {
        // The cap turns an infinite maxDistance into a finite end point.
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
    // Bodies that opted out of gravity stay at zero whatever the world's new value is.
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
// With 0, only points that penetrate or received an impulse count as touching. A new value is used
// from the next step on.
void PhysicsWorld::SetContactOffset(float offset) {
    impl_->contactOffset = std::max(offset, 0.0f);
}

bool PhysicsWorld::GetLayerCollision(int layerA, int layerB) const {
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount)
        return false;
    return (impl_->matrix[layerA] & (1u << layerB)) != 0;
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    // Stopping when nothing changes avoids refreshing the proxies of all bodies for no reason.
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount ||
        GetLayerCollision(layerA, layerB) == collide)
        return;
    // Writes both halves of the matrix, because the filters look up a pair from one side only.
    auto set = [&](int a, int b) {
        impl_->matrix[a] = collide ? impl_->matrix[a] | (1u << b) : impl_->matrix[a] & ~(1u << b);
    };
    set(layerA, layerB);
    set(layerB, layerA);
    impl_->RefreshAllPairs();
}

// Reuses the slot freed last, or appends a new one. The collider in the description becomes part
// 0, the one that the single-shape accessors such as Shape and SetLayer address.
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
    // A new generation makes old handles to this slot stale. The value 0 is skipped when the
    // counter wraps around, so a slot in use has at least generation 1.
    slot.generation = slot.generation + 1 == 0 ? 1 : slot.generation + 1;
    slot.body = std::make_unique<Body>();
    Body& body = *slot.body;
    // The index is stored plus one, which leaves 0 to mean no body.
    body.id = BodyId{index + 1, slot.generation};
    body.creationId = impl_->nextCreationId++;
    body.userData = desc.userData;
    body.type = desc.type;
    auto first = std::make_unique<PartRecord>();
    first->desc.shape = desc.shape;
    first->desc.scale = desc.scale;
    first->desc.layer = std::clamp(desc.layer, 0, kLayerCount - 1);
    first->desc.isTrigger = desc.isTrigger;
    first->desc.userData = desc.userData;
    body.parts.push_back(std::move(first));
    body.mass = desc.mass;
    body.drag = std::max(desc.drag, 0.0f);
    body.angularDrag = std::max(desc.angularDrag, 0.0f);
    body.useGravity = desc.useGravity;
    impl_->Build(body, btTransform(ToBullet(glm::normalize(desc.rotation)), ToBullet(desc.position)),
                 desc.velocity, desc.angularVelocity);
    ++impl_->bodyCount;
    return body.id;
}

// Raises no exit events for contacts the body still had. The record is emptied last because taking
// it out of the world and dropping its touches both need it. The generation changes only when the
// slot is used again; until then the empty slot makes the handle invalid.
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
    // Mass, collision flags and centre of mass all depend on the type. A body that becomes dynamic
    // starts with the velocity Bullet last held for it.
    impl_->Rebuild(*body);
}

ColliderShape PhysicsWorld::Shape(BodyId id) const {
    // This and the accessors below, down to SetTrigger, work on part 0. If that part has been
    // removed, the getters return defaults and the setters do nothing.
    const auto part = Part(id, 0);
    return part ? part->shape : ColliderShape{};
}
void PhysicsWorld::SetShape(BodyId id, const ColliderShape& shape) {
    if (auto part = Part(id, 0)) {
        part->shape = shape;
        SetPart(id, 0, *part);
    }
}

glm::vec3 PhysicsWorld::Scale(BodyId id) const {
    const auto part = Part(id, 0);
    return part ? part->scale : glm::vec3(1.0f);
}
void PhysicsWorld::SetScale(BodyId id, glm::vec3 scale) {
    if (auto part = Part(id, 0)) {
        part->scale = scale;
        SetPart(id, 0, *part);
    }
}

int PhysicsWorld::Layer(BodyId id) const {
    const auto part = Part(id, 0);
    return part ? part->layer : 0;
}
void PhysicsWorld::SetLayer(BodyId id, int layer) {
    if (auto part = Part(id, 0)) {
        part->layer = layer;
        SetPart(id, 0, *part);
    }
}

bool PhysicsWorld::IsTrigger(BodyId id) const {
    const auto part = Part(id, 0);
    return part && part->isTrigger;
}
void PhysicsWorld::SetTrigger(BodyId id, bool trigger) {
    if (auto part = Part(id, 0)) {
        part->isTrigger = trigger;
        SetPart(id, 0, *part);
    }
}

// Returns ids from 1 upward that are not reused within the body, and 0 when the handle is stale.
// The whole body is rebuilt, since a second part needs a compound and may shift the centre of
// mass.
PartId PhysicsWorld::AddPart(BodyId id, const PartDesc& desc) {
    Body* body = impl_->Find(id);
    if (body == nullptr)
        return 0;
    auto part = std::make_unique<PartRecord>();
    part->id = body->nextPartId++;
    part->desc = desc;
    part->desc.layer = std::clamp(desc.layer, 0, kLayerCount - 1);
    const PartId added = part->id;
    body->parts.push_back(std::move(part));
    impl_->Rebuild(*body);
    return added;
}

// Takes the cheapest way to apply a change: moving a child inside the compound, refreshing the
// broadphase proxy, or a full rebuild.
void PhysicsWorld::SetPart(BodyId id, PartId partId, const PartDesc& desc) {
    Body* body = impl_->Find(id);
    PartRecord* part = body ? body->FindPart(partId) : nullptr;
    if (part == nullptr)
        return;
    PartDesc wanted = desc;
    // Clamped before the comparison, so an out-of-range layer that ends at the current one counts
    // as no change.
    wanted.layer = std::clamp(desc.layer, 0, kLayerCount - 1);
    if (part->desc == wanted)
        return;
    // The current description with only the new place filled in. If it equals the wanted one,
    // nothing but position and rotation changed. A lone part without a compound cannot take this
    // path, because its shape is the body's root and has no child pose.
    PartDesc moved = part->desc;
    moved.position = wanted.position;
    moved.rotation = wanted.rotation;
    const bool placeOnly = moved == wanted && body->compound != nullptr;
    const bool flagsOnly = !placeOnly && moved == part->desc &&
                           std::tie(wanted.shape, wanted.scale) == std::tie(part->desc.shape, part->desc.scale);
    part->desc = wanted;
    if (placeOnly) {
        const auto index = std::find_if(body->parts.begin(), body->parts.end(),
                                        [&](const auto& p) { return p.get() == part; }) -
                           body->parts.begin();
        // The centre of mass stays where the last rebuild put it.
        body->compound->updateChildTransform(static_cast<int>(index), Impl::ChildPose(*body, *part), true);
        // Lets queries find the part at its new place before the next step.
        impl_->world.updateSingleAabb(body->rigid.get());
        return;
    }
    // Both flags match only when the part's trigger state did not change, so the collision flags
    // and the centre of mass still hold. A solid-only body has false and false and passes with
    // isTrigger false; a mixed body has true and false, matches neither value and is rebuilt even
    // for a new layer.
    if (flagsOnly && body->anyTrigger == wanted.isTrigger && body->allTrigger == wanted.isTrigger) {
        // A lone part's layer or a change within an all-trigger or all-solid body: no new shapes.
        body->Summarize();
        // The pair filter has to be asked again with the new layer bits.
        impl_->world.refreshBroadphaseProxy(body->rigid.get());
        return;
    }
    impl_->Rebuild(*body);
}

void PhysicsWorld::RemovePart(BodyId id, PartId partId) {
    Body* body = impl_->Find(id);
    if (body == nullptr || body->FindPart(partId) == nullptr)
        return;
    // The part's contacts end without exit events, as they do for a destroyed body.
    impl_->DropTouches(*body, partId);
    std::erase_if(body->parts, [&](const auto& p) { return p->id == partId; });
    impl_->Rebuild(*body);
}

std::optional<PartDesc> PhysicsWorld::Part(BodyId id, PartId partId) const {
    const Body* body = impl_->Find(id);
    const PartRecord* part = body ? body->FindPart(partId) : nullptr;
    if (part == nullptr)
        return std::nullopt;
    return part->desc;
}

std::size_t PhysicsWorld::PartCount(BodyId id) const {
    const Body* body = impl_->Find(id);
    return body ? body->parts.size() : 0;
}

glm::vec3 PhysicsWorld::Position(BodyId id) const {
    const Body* body = impl_->Find(id);
    // Bullet stores the pose of the centre of mass, so the offset has to be taken off again to get
    // the body's own origin.
    return body ? ToGlm(Impl::OriginPose(*body, body->rigid->getWorldTransform()).getOrigin()) : glm::vec3(0.0f);
}
glm::quat PhysicsWorld::Rotation(BodyId id) const {
    const Body* body = impl_->Find(id);
    return body ? ToGlm(body->rigid->getWorldTransform().getRotation()) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}
glm::vec3 PhysicsWorld::WorldCenterOfMass(BodyId id) const {
    const Body* body = impl_->Find(id);
    return body ? ToGlm(body->rigid->getWorldTransform().getOrigin()) : glm::vec3(0.0f);
}

// Moves the body at once and keeps its velocity.
void PhysicsWorld::Teleport(BodyId id, glm::vec3 position, glm::quat rotation) {
    Body* body = impl_->Find(id);
    if (body == nullptr)
        return;
    const btTransform pose =
        Impl::MassPose(*body, btTransform(ToBullet(glm::normalize(rotation)), ToBullet(position)));
    body->rigid->setWorldTransform(pose);
    // Bullet derives a kinematic body's velocity from the difference to this transform; without
    // the update, the jump would count as a very fast move.
    body->rigid->setInterpolationWorldTransform(pose);
    body->motion.setWorldTransform(pose);
    impl_->world.updateSingleAabb(body->rigid.get());
    // The new place may offer no support, so a sleeping body has to be woken.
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
    // The interpolation transform is left alone on purpose: it still holds the old pose, from
    // which the step works out the velocity. A move of 0.1 within a dt of 0.02 gives a speed of 5.
    body->rigid->setWorldTransform(pose);
    impl_->world.updateSingleAabb(body->rigid.get());
}

glm::vec3 PhysicsWorld::Velocity(BodyId id) const {
    const Body* body = impl_->Find(id);
    return body ? ToGlm(body->rigid->getLinearVelocity()) : glm::vec3(0.0f);
}
// Takes effect at once, while AddForce waits for the next step. Static and kinematic bodies ignore
// it.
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
    // Raised to the minimum before the comparison, so repeated calls with zero or a negative value
    // do no further work.
    mass = std::max(mass, 1e-6f);
    if (body == nullptr || body->mass == mass)
        return;
    body->mass = mass;
    if (body->IsDynamic()) {
        btVector3 inertia;
        body->RootShape()->calculateLocalInertia(mass, inertia);
        body->rigid->setMassProps(mass, inertia);
        // setMassProps changes only the local inertia; AddTorque reads the world tensor, which
        // must follow before the next step.
        body->rigid->updateInertiaTensor();
    }
}

float PhysicsWorld::Drag(BodyId id) const {
    const Body* body = impl_->Find(id);
    return body ? body->drag : 0.0f;
}
// Only stored here. Step turns it into Bullet's damping, because the conversion depends on dt.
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
    // The flag keeps later changes of the world's gravity away from the body, while setGravity
    // replaces the value it already holds. Both have to change together.
    rigid.setFlags(useGravity ? rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                              : rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rigid.setGravity(useGravity ? impl_->world.getGravity() : btVector3(0.0f, 0.0f, 0.0f));
    // A sleeping body would otherwise hang in place after its gravity is switched on.
    rigid.activate(true);
}

// Collects the push until the next Step, so several calls add up. Force and Impulse are divided by
// the mass; Force and Acceleration are multiplied by dt later, the other two are not.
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
    // Uses the inertia for the body's orientation at the time of the call; turning the body before
    // the step does not change what was collected.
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
    // Written as a negation so that NaN is caught along with zero and negative values. The events
    // are cleared so that old ones are not handled twice, while the touches stay, so contacts do
    // not enter again at the next real step.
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
            // Set anew on each step because the damping that matches a given drag changes with dt.
            body.rigid->setDamping(DampingFor(body.drag, dt), DampingFor(body.angularDrag, dt));
            impl_->ApplyPendingForces(body, dt);
        }
        // Read after the pending forces are applied and before Bullet resolves contacts, so the
        // events report the speed at which the bodies met.
        body.stepStartVelocity = ToGlm(body.rigid->getLinearVelocity());
    }
    // With 0 as the maximum number of substeps, Bullet makes one step of dt instead of collecting
    // time into fixed steps, so CollectEvents sees one set of contacts.
    impl_->world.stepSimulation(dt, 0, dt);
    impl_->CollectEvents();
}

// The list is replaced by the next Step, so a caller has to read or copy it before then.
const std::vector<ContactEvent>& PhysicsWorld::Events() const {
    return impl_->events;
}

std::span<const ContactPoint> PhysicsWorld::EventContacts(const ContactEvent& event) const {
    const auto& all = impl_->eventContacts;
    // Subtracting instead of adding offset and count keeps the check from overflowing. With 5
    // contacts, offset 4 and count 3, 3 > 1 gives an empty span. The indices are meaningful only
    // for events of the latest step.
    if (event.contactOffset > all.size() || event.contactCount > all.size() - event.contactOffset)
        return {};
    return {all.data() + event.contactOffset, event.contactCount};
}

std::optional<RaycastHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                std::uint32_t layerMask,
                                                QueryTriggerInteraction triggers) const {
    const glm::vec3 unit = Direction(direction);
    // The negated comparison also rejects a NaN distance.
    if (unit == glm::vec3(0.0f) || !(maxDistance > 0.0f))
        return std::nullopt;
    // The cap keeps the end point finite, and the hit fraction is scaled by this shortened length,
    // not by the caller's maxDistance.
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
    return RaycastHit{body->id, body->userData, collector.part->id, collector.part->desc.userData,
                      ToGlm(collector.m_hitPointWorld),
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

// Writes the nearest hits that fit into the span and returns how many were written, not how many
// were found.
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
    for (const OverlapEntry& entry : impl_->overlapScratch) // sorted, so a body's parts are neighbours
        if (bodies.empty() || !(bodies.back() == entry.part.body))
            bodies.push_back(entry.part.body);
    return bodies;
}

std::size_t PhysicsWorld::OverlapSphere(glm::vec3 center, float radius, std::span<BodyId> results,
                                        std::uint32_t layerMask, QueryTriggerInteraction triggers) const {
    impl_->Overlap(center, radius, layerMask, triggers);
    std::size_t count = 0;
    for (const OverlapEntry& entry : impl_->overlapScratch) {
        // Skips further parts of the body just written; comparing with the last result is enough
        // because the entries are sorted by body.
        if (count > 0 && results[count - 1] == entry.part.body)
            continue;
        if (count == results.size())
            break;
        results[count++] = entry.part.body;
    }
    return count;
}

// Unlike OverlapSphere, lists each overlapping part, so one body can appear several times. When
// the span is too small, the bodies created first are kept.
std::size_t PhysicsWorld::OverlapSphereParts(glm::vec3 center, float radius, std::span<BodyPart> results,
                                             std::uint32_t layerMask, QueryTriggerInteraction triggers) const {
    impl_->Overlap(center, radius, layerMask, triggers);
    const std::size_t count = std::min(results.size(), impl_->overlapScratch.size());
    for (std::size_t i = 0; i < count; ++i)
        results[i] = impl_->overlapScratch[i].part;
    return count;
}

} // namespace Runtime
