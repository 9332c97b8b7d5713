/*
 * Keeps a list of watches and tests them once per frame, fulfilling those that have passed. The
 * static functions share one component through the reference held by Current(); Add reaches it
 * through Instance(), which creates it on demand, while ObservedCount and Deinitialize do nothing
 * to bring it into being.
 */
#include "audio/Supervisor.h"

#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"

namespace Velmora::Audio {

namespace {
Runtime::Ref<Supervisor>& Current() {
    static Runtime::Ref<Supervisor> supervisor;
    return supervisor;
}
} // namespace

Supervisor& Supervisor::Instance() {
    auto& current = Current();
    // A component already being destroyed is replaced too, since a request added to it would be
    // lost with it.
    if (!current || current->IsDestroying()) {
        auto& world = Runtime::World::Current();
        auto& object = world.CreateGameObject(SceneObjectName);
        world.DontDestroyOnLoad(object);
        current = &object.AddComponent<Supervisor>();
    }
    return *current;
}

void Supervisor::Add(std::unique_ptr<IObservationRequest> request) {
    Instance().observedObjects_.push_back(std::move(request));
}

void Supervisor::StopWatchingAll() {
    Instance().observedObjects_.clear();
}

void Supervisor::Deinitialize() {
    auto& current = Current();
    if (!current)
        return;
    // Pending requests are dropped without being fulfilled, so their callbacks do not run.
    current->observedObjects_.clear();
    Runtime::World::Current().Destroy(current->gameObject());
    current = nullptr;
}

std::size_t Supervisor::ObservedCount() {
    const auto& current = Current();
    return current ? current->observedObjects_.size() : 0;
}

void Supervisor::Update() {
    for (auto it = observedObjects_.begin(); it != observedObjects_.end();) {
        if ((*it)->IsCompleted()) {
            removeList_.push_back(std::move(*it));
            // Continues from the iterator erase returns, as the old one is no longer valid.
            it = observedObjects_.erase(it);
        } else {
            ++it;
        }
    }
    // Fulfilling may add requests or even tear the supervisor down; the taken ones are ours.
    auto fulfilled = std::move(removeList_);
    removeList_.clear();
    for (auto& request : fulfilled)
        request->ValidateConditionFulfilled();
}

} // namespace Velmora::Audio
