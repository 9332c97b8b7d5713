/*
 * Builds a game object around its transform, attaches further components and reports changes of
 * the active flag to the world. components_ owns every component, the transform included, while
 * transform_ is a plain pointer to the first one.
 */
#include "runtime/objects/GameObject.h"

#include "runtime/base/Log.h"
#include "runtime/objects/World.h"

#include <string>

namespace Runtime {

GameObject::GameObject(World& world, std::string name, int sceneHandle)
    : world_(&world), name_(std::move(name)), sceneHandle_(sceneHandle) {
    auto transform = std::make_unique<Transform>();
    transform_ = transform.get();
    transform_->gameObject_ = this;
    components_.push_back(std::move(transform));
}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer >= kLayerCount) {
        WriteLog(LogLevel::Error, "A game object's layer must be in 0..31; '" + name_ + "' was given " +
                                      std::to_string(layer) + ".");
        return;
    }
    layer_ = layer;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active)
        return;
    activeSelf_ = active;
    if (!IsDestroying())
        world_->UpdateActiveInHierarchy(*this);
}

GameObject* GameObject::parent() const {
    return transform_->parent() != nullptr ? &transform_->parent()->gameObject() : nullptr;
}

void GameObject::Attach(std::unique_ptr<Component> component, bool activate) {
    // The component lives on the heap, so this reference survives the move below and any regrowth
    // of components_, for instance when Awake adds another component.
    Component& attached = *component;
    attached.gameObject_ = this;
    components_.push_back(std::move(component));
    world_->Register(attached);
    if (activate && activeInHierarchy_ && !IsDestroying()) {
        attached.awakened_ = true;
        world_->Invoke(attached, &Component::Awake);
        // Awake may have disabled the component or deactivated the object, so both flags are read
        // afresh here.
        if (attached.enabled_ && activeInHierarchy_)
            world_->Enable(attached);
    }
}

} // namespace Runtime
