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
            if (component == nullptr || component->IsDestroying() || collider.Get() == nullptr)
                continue;
            if (auto* listener = dynamic_cast<ContactListener*>(component))
                deliver(*listener);
        }
    }
}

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

Physics::Physics() : previous_(current) {
    current = this;
}

Physics::~Physics() {
    for (auto& entry : entries_)
        if (Collider* collider = entry.collider.Get()) {
            collider->physics_ = nullptr;
            collider->body_ = {};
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

BodyType Physics::TypeFor(const Collider& collider) const {
    if (const Rigidbody* own = collider.gameObject().GetComponent<Rigidbody>()) {
        const Collider* primary = own->primaryCollider();
        if (primary == nullptr || primary == &collider)
            return own->WantedType();
        return BodyType::Kinematic;
    }
    return collider.attachedRigidbody() != nullptr ? BodyType::Kinematic : BodyType::Static;
}

Collider* Physics::ColliderOf(BodyId body) const {
    if (!world_.IsValid(body) || body.index > entries_.size())
        return nullptr;
    return entries_[body.index - 1].collider.Get();
}

void Physics::Register(Collider& collider) {
    if (collider.physics_ != nullptr)
        return;
    const Transform& transform = collider.transform();
    BodyDesc desc;
    desc.type = TypeFor(collider);
    desc.shape = collider.Shape();
    desc.position = transform.position();
    desc.rotation = transform.rotation();
    desc.scale = transform.lossyScale();
    desc.layer = collider.gameObject().layer();
    desc.isTrigger = collider.isTrigger();
    const BodyId body = world_.CreateBody(desc);
    collider.body_ = body;
    collider.physics_ = this;
    if (entries_.size() < body.index)
        entries_.resize(body.index);
    entries_[body.index - 1] = {Ref<Collider>(collider), desc.position, desc.rotation};
    order_.push_back(body.index);
    if (Rigidbody* own = collider.gameObject().GetComponent<Rigidbody>();
        own && own->primaryCollider() == &collider)
        own->Apply();
}

void Physics::Unregister(Collider& collider) {
    if (collider.physics_ != this)
        return;
    const BodyId body = collider.body_;
    collider.physics_ = nullptr;
    collider.body_ = {};
    world_.DestroyBody(body);
    entries_[body.index - 1] = {};
    std::erase(order_, body.index);
    // Another collider of the object may now carry its rigidbody.
    if (Rigidbody* own = collider.gameObject().GetComponent<Rigidbody>())
        own->Apply();
}

void Physics::Sync(Collider& collider, Entry& entry) {
    const BodyId body = collider.body_;
    const Transform& transform = collider.transform();
    const BodyType type = TypeFor(collider);
    world_.SetType(body, type);
    world_.SetShape(body, collider.Shape());
    world_.SetScale(body, transform.lossyScale());
    world_.SetLayer(body, collider.gameObject().layer());
    world_.SetTrigger(body, collider.isTrigger());
    const glm::vec3 position = transform.position();
    const glm::quat rotation = transform.rotation();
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
    // Indices, not entries: a callback may register or unregister colliders.
    const std::vector<std::uint32_t> order = order_;
    for (const std::uint32_t index : order)
        if (index <= entries_.size())
            if (Collider* collider = entries_[index - 1].collider.Get();
                collider && collider->physics_ == this)
                Sync(*collider, entries_[index - 1]);

    world_.Step(dt);

    for (const std::uint32_t index : order) {
        if (index > entries_.size())
            continue;
        Entry& entry = entries_[index - 1];
        Collider* collider = entry.collider.Get();
        if (collider == nullptr || collider->physics_ != this ||
            world_.Type(collider->body_) != BodyType::Dynamic)
            continue;
        Transform& transform = collider->transform();
        transform.SetPositionAndRotation(world_.Position(collider->body_), world_.Rotation(collider->body_));
        entry.position = transform.position();
        entry.rotation = transform.rotation();
    }

    eventScratch_.assign(world_.Events().begin(), world_.Events().end());
    for (const ContactEvent& event : eventScratch_)
        Deliver(event);
}

void Physics::Deliver(const ContactEvent& event) {
    const Ref<Collider> first(ColliderOf(event.first));
    const Ref<Collider> second(ColliderOf(event.second));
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

PhysicsHit Physics::ToHit(const RaycastHit& hit) const {
    PhysicsHit result;
    result.collider = ColliderOf(hit.body);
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
    const std::size_t count = world_.OverlapSphere(center, radius, overlapScratch_, layerMask, triggers);
    for (std::size_t i = 0; i < count; ++i)
        results[i] = ColliderOf(overlapScratch_[i]);
    return count;
}

} // namespace Runtime
