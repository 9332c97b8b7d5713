/*
 * Keeps game objects and a PhysicsWorld in step by mapping each registered collider to one part of
 * one body. A collider holds a slot in colliders_, and the slot plus one travels through the world
 * as user data, so hits and events can be traced back to it. Register and Unregister build and
 * tear down bodies as colliders join and leave. Simulate relies on both, since a collider whose
 * owner changed is taken out and put back.
 */
#include "runtime/physics/Physics.h"

#include <algorithm>
#include <stdexcept>

#include "runtime/objects/GameObject.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/ContactListener.h"
#include "runtime/physics/Rigidbody.h"

namespace Runtime {

namespace {

Physics* current = nullptr;

// Calls `deliver` on every listening component of the collider's object and, when the rigidbody
// sits elsewhere, of the rigidbody's object. Handlers may destroy or deactivate anything; every
// step re-reads through handles.
template <typename Deliver> void Notify(const Ref<Collider>& collider, Deliver deliver) {
    std::vector<Ref<GameObject>> receivers;
    if (Collider* c = collider.Get()) {
        receivers.emplace_back(&c->gameObject());
        if (Rigidbody* rigidbody = c->attachedRigidbody();
            rigidbody && &rigidbody->gameObject() != &c->gameObject())
            receivers.emplace_back(&rigidbody->gameObject());
    }
    std::vector<Ref<Component>> components;
    for (const auto& receiver : receivers) {
        GameObject* object = receiver.Get();
        if (object == nullptr || object->IsDestroying() || !object->activeInHierarchy())
            continue;
        components.clear();
        for (const auto& component : object->components())
            components.emplace_back(component.get());
        for (const auto& ref : components) {
            Component* component = ref.Get();
            // The collider itself is checked again too, so once a handler destroys it the
            // remaining components hear nothing more of this touch.
            if (component == nullptr || component->IsDestroying() || collider.Get() == nullptr)
                continue;
            if (auto* listener = dynamic_cast<ContactListener*>(component))
                deliver(*listener);
        }
    }
}

// Describes the touch as `self` sees it. The event is stored from the first body's side, so for
// the second side velocity and normals are negated: (3, 0, 0) becomes (-3, 0, 0).
Collision MakeCollision(Collider& self, Collider& other, glm::vec3 relativeVelocity,
                        std::span<const ContactPoint> contacts, bool flip) {
    Collision collision;
    collision.collider = &other;
    collision.rigidbody = other.attachedRigidbody();
    collision.gameObject = &other.gameObject();
    collision.thisCollider = &self;
    collision.relativeVelocity = flip ? -relativeVelocity : relativeVelocity;
    collision.contacts.assign(contacts.begin(), contacts.end());
    if (flip)
        for (auto& contact : collision.contacts)
            contact.normal = -contact.normal;
    return collision;
}

} // namespace

// Becomes the current Physics and remembers the one before it, which the destructor makes current
// again if this one is still current then.
Physics::Physics() : previous_(current) {
    current = this;
}

Physics::~Physics() {
    // Colliders and Rigidbodies that outlive this object must lose their pointers to it, or a
    // later OnDisable would call into a destroyed Physics.
    for (auto& entry : colliders_)
        if (Collider* collider = entry.collider.Get()) {
            collider->physics_ = nullptr;
            collider->body_ = {};
        }
    for (auto& entry : bodies_)
        if (Rigidbody* rigidbody = entry.rigidbody.Get(); rigidbody && rigidbody->physics_ == this) {
            rigidbody->physics_ = nullptr;
            rigidbody->body_ = {};
        }
    if (current == this)
        current = previous_;
}

Physics& Physics::Current() {
    if (current == nullptr)
        throw std::logic_error("no Physics exists");
    return *current;
}

Physics* Physics::TryCurrent() {
    return current;
}

Rigidbody* Physics::OwnerOf(const Collider& collider) {
    return collider.attachedRigidbody();
}

// A part's place comes from the local values between the collider and its Rigidbody, so it does
// not drift while the body moves.
PartDesc Physics::PartFor(const Collider& collider, const Rigidbody* owner) const {
    PartDesc desc;
    const Transform& transform = collider.transform();
    desc.shape = collider.Shape();
    desc.scale = transform.lossyScale();
    desc.layer = collider.gameObject().layer();
    desc.isTrigger = collider.isTrigger();
    // The plus one keeps 0 free to mean no collider: slot 0 is sent as 1, and ColliderInSlot
    // subtracts the one again.
    desc.userData = std::uint64_t{collider.slot_} + 1;
    if (owner == nullptr)
        return desc;
    const Transform* top = &owner->transform();
    glm::vec3 position(0.0f);
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    // Climbs toward the Rigidbody, applying each level's scale, rotation and offset. A collider at
    // (1, 0, 0) under a parent at (0, 3, 0) with scale 2 and no rotation ends at (2, 3, 0). On the
    // Rigidbody's own object the loop does not run.
    for (const Transform* t = &transform; t != nullptr && t != top; t = t->parent()) {
        position = t->localPosition() + t->localRotation() * (t->localScale() * position);
        rotation = t->localRotation() * rotation;
    }
    // The body's frame carries no scale, so the Rigidbody's world scale is multiplied in here;
    // with scale 2, (2, 3, 0) becomes (4, 6, 0).
    desc.position = top->lossyScale() * position;
    desc.rotation = glm::normalize(rotation);
    return desc;
}

Collider* Physics::ColliderInSlot(std::uint64_t userData) const {
    if (userData == 0 || userData > colliders_.size())
        return nullptr;
    return colliders_[userData - 1].collider.Get();
}

// Slots are reused, so user data alone may lead to a newer collider. Comparing body and part as
// well turns a stale hit or event into nullptr instead of naming the wrong collider.
Collider* Physics::ColliderOfPart(BodyId body, PartId part, std::uint64_t userData) const {
    Collider* collider = ColliderInSlot(userData);
    return collider != nullptr && collider->body_ == body && collider->part_ == part ? collider : nullptr;
}

Collider* Physics::ColliderOf(BodyId body, PartId part) const {
    if (!world_.IsValid(body))
        return nullptr;
    // Part 0 is taken to mean the body's first remaining collider, because the collider that
    // created the body may have left while others stayed on.
    if (part == 0 && body.index <= bodies_.size() && !bodies_[body.index - 1].slots.empty())
        return ColliderInSlot(std::uint64_t{bodies_[body.index - 1].slots.front()} + 1);
    const auto desc = world_.Part(body, part);
    return desc ? ColliderInSlot(desc->userData) : nullptr;
}

void Physics::Register(Collider& collider) {
    if (collider.physics_ != nullptr)
        return;
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(colliders_.size());
        colliders_.emplace_back();
    }
    // The slot must be stored before PartFor runs, because PartFor derives the user data from it.
    collider.slot_ = slot;
    Rigidbody* owner = OwnerOf(collider);
    colliders_[slot] = {Ref<Collider>(collider), Ref<Rigidbody>(owner)};
    colliderOrder_.push_back(slot);
    const PartDesc part = PartFor(collider, owner);
    collider.physics_ = this;

    if (owner != nullptr && owner->physics_ == this && world_.IsValid(owner->body_)) {
        collider.body_ = owner->body_;
        collider.part_ = world_.AddPart(owner->body_, part);
        bodies_[owner->body_.index - 1].slots.push_back(slot);
        return;
    }
    const Transform& placed = owner != nullptr ? owner->transform() : collider.transform();
    BodyDesc desc;
    desc.type = owner != nullptr ? owner->WantedType() : BodyType::Static;
    desc.shape = part.shape;
    desc.scale = part.scale;
    desc.layer = part.layer;
    desc.isTrigger = part.isTrigger;
    desc.userData = part.userData;
    desc.position = placed.position();
    desc.rotation = placed.rotation();
    const BodyId body = world_.CreateBody(desc);
    // BodyDesc has no field for a part's place within the body, so part 0 is set again with the
    // full description.
    world_.SetPart(body, 0, part);
    collider.body_ = body;
    collider.part_ = 0;
    if (bodies_.size() < body.index)
        bodies_.resize(body.index);
    // Body index 1 uses entry 0. Storing the starting pose keeps the next Sync from moving the
    // body unless its transform has changed by then.
    bodies_[body.index - 1] = {body, Ref<Rigidbody>(owner), {slot}, desc.position, desc.rotation};
    order_.push_back(body.index);
    if (owner != nullptr) {
        owner->body_ = body;
        owner->physics_ = this;
        owner->Apply();
    }
}

void Physics::Unregister(Collider& collider) {
    if (collider.physics_ != this)
        return;
    const BodyId body = collider.body_;
    const PartId part = collider.part_;
    const std::uint32_t slot = collider.slot_;
    collider.physics_ = nullptr;
    collider.body_ = {};
    collider.part_ = 0;
    colliders_[slot] = {};
    freeSlots_.push_back(slot);
    std::erase(colliderOrder_, slot);
    if (!world_.IsValid(body))
        return;
    BodyEntry& entry = bodies_[body.index - 1];
    std::erase(entry.slots, slot);
    // The body lives on while another collider uses it; the last one to leave destroys it and
    // detaches the Rigidbody.
    if (!entry.slots.empty()) {
        world_.RemovePart(body, part);
        return;
    }
    if (Rigidbody* rigidbody = entry.rigidbody.Get(); rigidbody && rigidbody->body_ == body) {
        rigidbody->physics_ = nullptr;
        rigidbody->body_ = {};
    }
    world_.DestroyBody(body);
    entry = {};
    std::erase(order_, body.index);
}

void Physics::Refresh(Collider& collider) {
    if (collider.physics_ != this)
        return;
    // The recorded owner is used rather than looked up again, since the part still belongs to that
    // body until Simulate registers the collider anew.
    world_.SetPart(collider.body_, collider.part_, PartFor(collider, colliders_[collider.slot_].owner.Get()));
}

// Pushes the game-side state of one body into the world before a step. The entry must have at
// least one slot, because without a Rigidbody the front collider supplies the pose.
void Physics::Sync(BodyEntry& entry) {
    const BodyId body = entry.body;
    Rigidbody* rigidbody = entry.rigidbody.Get();
    for (const std::uint32_t slot : entry.slots)
        if (Collider* collider = colliders_[slot].collider.Get())
            world_.SetPart(body, collider->part_, PartFor(*collider, rigidbody));
    const Transform* placed = nullptr;
    BodyType type = BodyType::Static;
    if (rigidbody != nullptr) {
        placed = &rigidbody->transform();
        type = rigidbody->WantedType();
    } else if (Collider* lone = ColliderInSlot(std::uint64_t{entry.slots.front()} + 1)) {
        placed = &lone->transform();
    }
    if (placed == nullptr)
        return;
    world_.SetType(body, type);
    const glm::vec3 position = placed->position();
    const glm::quat rotation = placed->rotation();
    // Comparing with the last exchanged pose tells a move by game code from the body's own motion.
    // Without it each step would teleport dynamic bodies to where they already are.
    if (position == entry.position && rotation == entry.rotation)
        return;
    if (type == BodyType::Kinematic)
        world_.MoveKinematic(body, position, rotation);
    else
        world_.Teleport(body, position, rotation);
    entry.position = position;
    entry.rotation = rotation;
}

void Physics::Simulate(float dt) {
    // Colliders whose Rigidbody came, went or was destroyed join the body they now belong to.
    colliderOrderScratch_.assign(colliderOrder_.begin(), colliderOrder_.end());
    for (const std::uint32_t slot : colliderOrderScratch_) {
        const ColliderEntry& entry = colliders_[slot];
        Collider* collider = entry.collider.Get();
        if (collider == nullptr || collider->physics_ != this)
            continue;
        // Unregister puts the slot at the back of freeSlots_ and Register takes it from there, so
        // the collider keeps its slot but goes to the end of colliderOrder_.
        if (!(entry.owner == Ref<Rigidbody>(OwnerOf(*collider)))) {
            Unregister(*collider);
            Register(*collider);
        }
    }
    // Indices, not entries: a callback may register or unregister colliders.
    orderScratch_.assign(order_.begin(), order_.end());
    const std::vector<std::uint32_t>& order = orderScratch_;
    for (const std::uint32_t index : order)
        if (index <= bodies_.size() && !bodies_[index - 1].slots.empty())
            Sync(bodies_[index - 1]);

    world_.Step(dt);

    for (const std::uint32_t index : order) {
        if (index > bodies_.size())
            continue;
        BodyEntry& entry = bodies_[index - 1];
        Rigidbody* rigidbody = entry.rigidbody.Get();
        // Only dynamic bodies are written back; for the other types the transform leads. The index
        // test skips an entry whose Rigidbody now has a different body.
        if (rigidbody == nullptr || rigidbody->physics_ != this || rigidbody->body_.index != index ||
            world_.Type(rigidbody->body_) != BodyType::Dynamic)
            continue;
        Transform& transform = rigidbody->transform();
        transform.SetPositionAndRotation(world_.Position(rigidbody->body_), world_.Rotation(rigidbody->body_));
        // The pose is read back from the transform rather than taken from the world, because the
        // exact comparison in Sync would see a rounding difference from the parent conversion as a
        // move.
        entry.position = transform.position();
        entry.rotation = transform.rotation();
    }

    // Events go out after the poses are written back, so handlers see transforms as they are after
    // the step.
    eventScratch_.assign(world_.Events().begin(), world_.Events().end());
    for (const ContactEvent& event : eventScratch_)
        Deliver(event);
}

// Turns one event into callbacks for both sides, the first side first. An event is dropped when
// either collider is no longer the part it names, for instance after an earlier handler disabled
// it.
void Physics::Deliver(const ContactEvent& event) {
    const Ref<Collider> first(ColliderOfPart(event.first, event.firstPart, event.firstPartUserData));
    const Ref<Collider> second(ColliderOfPart(event.second, event.secondPart, event.secondPartUserData));
    if (!first || !second)
        return;
    const std::span<const ContactPoint> contacts = world_.EventContacts(event);
    auto collide = [&](const Ref<Collider>& self, const Ref<Collider>& other, bool flip, bool enter) {
        Collider* s = self.Get();
        Collider* o = other.Get();
        if (s == nullptr || o == nullptr)
            return;
        const Collision collision = MakeCollision(*s, *o, event.relativeVelocity, contacts, flip);
        Notify(self, [&](ContactListener& listener) {
            enter ? listener.OnCollisionEnter(collision) : listener.OnCollisionExit(collision);
        });
    };
    auto trigger = [&](const Ref<Collider>& self, const Ref<Collider>& other, bool enter) {
        Notify(self, [&](ContactListener& listener) {
            // Resolved for each listener, because an earlier one may have destroyed the other
            // collider.
            if (Collider* o = other.Get())
                enter ? listener.OnTriggerEnter(*o) : listener.OnTriggerExit(*o);
        });
    };
    switch (event.type) {
    case ContactEventType::CollisionEnter:
    case ContactEventType::CollisionExit: {
        const bool enter = event.type == ContactEventType::CollisionEnter;
        collide(first, second, false, enter);
        collide(second, first, true, enter);
        break;
    }
    case ContactEventType::TriggerEnter:
    case ContactEventType::TriggerExit: {
        const bool enter = event.type == ContactEventType::TriggerEnter;
        trigger(first, second, enter);
        trigger(second, first, enter);
        break;
    }
    }
}

// When the part no longer maps to a collider, the three pointers stay null but point, normal and
// distance are still filled in.
PhysicsHit Physics::ToHit(const RaycastHit& hit) const {
    PhysicsHit result;
    result.collider = ColliderOfPart(hit.body, hit.part, hit.partUserData);
    if (result.collider != nullptr) {
        result.rigidbody = result.collider->attachedRigidbody();
        result.transform = &result.collider->transform();
    }
    result.point = hit.point;
    result.normal = hit.normal;
    result.distance = hit.distance;
    return result;
}

bool Physics::Raycast(glm::vec3 origin, glm::vec3 direction, PhysicsHit& hit, float maxDistance,
                      std::uint32_t layerMask, QueryTriggerInteraction triggers) const {
    const auto found = world_.Raycast(origin, direction, maxDistance, layerMask, triggers);
    if (!found)
        return false;
    hit = ToHit(*found);
    return true;
}

std::size_t Physics::SphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                std::span<PhysicsHit> results, float maxDistance, std::uint32_t layerMask,
                                QueryTriggerInteraction triggers) const {
    // The scratch size caps how many hits the world can return, so `results` cannot be overrun.
    hitScratch_.resize(results.size());
    const std::size_t count =
        world_.SphereCast(origin, radius, direction, hitScratch_, maxDistance, layerMask, triggers);
    for (std::size_t i = 0; i < count; ++i)
        results[i] = ToHit(hitScratch_[i]);
    return count;
}

std::size_t Physics::OverlapSphere(glm::vec3 center, float radius, std::span<Collider*> results,
                                   std::uint32_t layerMask, QueryTriggerInteraction triggers) const {
    overlapScratch_.resize(results.size());
    const std::size_t count = world_.OverlapSphereParts(center, radius, overlapScratch_, layerMask, triggers);
    // An overlapped part with no matching collider is still counted, so an entry in `results` can
    // be nullptr.
    for (std::size_t i = 0; i < count; ++i)
        results[i] = ColliderOfPart(overlapScratch_[i].body, overlapScratch_[i].part, overlapScratch_[i].userData);
    return count;
}

} // namespace Runtime
