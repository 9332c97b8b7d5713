/*
 * Forwards a component's calls to its game object and that object's world, which handles enabling
 * and holds the routines. Calls that use gameObject_ unchecked need an attached component;
 * SetEnabled and isActiveAndEnabled also work before that.
 */
#include "runtime/objects/Component.h"

#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"

namespace Runtime {

Component::~Component() = default;

Transform& Component::transform() const {
    return gameObject_->transform();
}

const std::string& Component::name() const {
    return gameObject_->name();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    // In these cases only the flag changes. For a component not yet attached, GameObject::Attach
    // reads it later to decide whether to call World::Enable.
    if (IsDestroying() || gameObject_ == nullptr || !gameObject_->activeInHierarchy())
        return;
    if (enabled)
        gameObject_->world().Enable(*this);
    else
        gameObject_->world().Disable(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return gameObject_->world().routines().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle handle) {
    // Only this component's own routines.
    auto& routines = gameObject_->world().routines();
    if (routines.OwnerOf(handle) == this)
        routines.Stop(handle);
}

void Component::StopAllRoutines() {
    gameObject_->world().routines().StopOwnedBy(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ != nullptr && gameObject_->activeInHierarchy();
}

} // namespace Runtime
