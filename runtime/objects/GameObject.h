#pragma once

#include "runtime/objects/Component.h"
#include "runtime/objects/Transform.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Runtime {

class World;

// A named node of the scene: a transform, a list of components, an active flag, a layer (0..31)
// and a tag. Created by `World::CreateGameObject` or `Instantiate`; owned by its world; gone
// at the end of the frame in which it (or a parent) was destroyed.
class GameObject final : public Object {
public:
    static constexpr int kLayerCount = 32;
    ~GameObject() override;

    [[nodiscard]] const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    [[nodiscard]] bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    [[nodiscard]] int layer() const { return layer_; }
    // Layers outside 0..31 are refused with an error line.
    void SetLayer(int layer);

    [[nodiscard]] bool activeSelf() const { return activeSelf_; }
    [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
    // Runs Awake/OnEnable or OnDisable on this object and the children whose state changes;
    // deactivating also ends the routines of those components.
    void SetActive(bool active);

    [[nodiscard]] Transform& transform() const { return *transform_; }
    [[nodiscard]] GameObject* parent() const;
    [[nodiscard]] World& world() const { return *world_; }
    // The handle of the scene this object belongs to (`World::kKeptSceneHandle` once kept).
    [[nodiscard]] int sceneHandle() const { return sceneHandle_; }

    // Attaches a new T. On an active object Awake and (if enabled) OnEnable run before this returns.
    template <typename T, typename... Args>
    requires std::is_base_of_v<Component, T> T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *component;
        Attach(std::move(component), true);
        return added;
    }

    // Lookups skip components whose destruction was requested.
    template <typename T> [[nodiscard]] T* GetComponent() const {
        for (const auto& component : components_)
            if (!component->IsDestroying())
                if (auto* found = dynamic_cast<T*>(component.get()))
                    return found;
        return nullptr;
    }
    template <typename T> [[nodiscard]] std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        CollectComponents(found);
        return found;
    }
    // This object first, then its children depth first; inactive ones only on request.
    template <typename T> [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_)
            return nullptr;
        if (auto* found = GetComponent<T>())
            return found;
        for (auto* child : transform_->children())
            if (auto* found = child->gameObject().GetComponentInChildren<T>(includeInactive))
                return found;
        return nullptr;
    }
    template <typename T>
    [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren(found, includeInactive);
        return found;
    }
    // This object first, then its parents up to the root; inactive ones only on request.
    template <typename T> [[nodiscard]] T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* object = this; object != nullptr; object = object->parent())
            if (includeInactive || object->activeInHierarchy_)
                if (auto* found = object->GetComponent<T>())
                    return found;
        return nullptr;
    }

    [[nodiscard]] std::span<const std::unique_ptr<Component>> components() const { return components_; }

private:
    friend class World;
    friend class Component;
    friend class Transform;

    GameObject(World& world, std::string name, int sceneHandle);
    void Attach(std::unique_ptr<Component> component, bool activate);

    template <typename T> void CollectComponents(std::vector<T*>& found) const {
        for (const auto& component : components_)
            if (!component->IsDestroying())
                if (auto* match = dynamic_cast<T*>(component.get()))
                    found.push_back(match);
    }
    template <typename T> void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_)
            return;
        CollectComponents(found);
        for (auto* child : transform_->children())
            child->gameObject().CollectInChildren(found, includeInactive);
    }

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    int sceneHandle_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false; // set once the world has placed and activated the object
    bool collected_ = false;         // OnDestroy has run; freed at the end of this collection
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace Runtime
