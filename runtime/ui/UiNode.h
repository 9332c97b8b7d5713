#pragma once

#include "runtime/ui/RectMath.h"

#include <glm/mat3x3.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime::UI {

class UiNode;

// A behaviour attached to one interface node (image, text, button, group, ...). Pointer
// handlers are the interfaces of EventHandlers.h, implemented next to this base.
class UiComponent {
public:
    virtual ~UiComponent() = default;
    UiComponent() = default;
    UiComponent(const UiComponent&) = delete;
    UiComponent& operator=(const UiComponent&) = delete;

    [[nodiscard]] UiNode& Node() const { return *node_; }
    [[nodiscard]] bool IsActiveAndEnabled() const;
    // The name shown by the tree dump ("Image", "Button", ...).
    [[nodiscard]] virtual std::string_view TypeName() const = 0;
    // Once per frame, after layout, for components that move on their own (scroll inertia).
    virtual void Update(float /*unscaledDeltaTime*/) {}

    bool enabled = true;

private:
    friend class UiNode;
    UiNode* node_ = nullptr;
};

// The rectangle of a node in its parent, with its scale and turn about the pivot.
struct RectTransform {
    RectLayout layout;
    glm::vec2 scale{1.0f};
    float rotationZ = 0.0f; // degrees, counter-clockwise
};

// One node of the interface tree: a name, an active flag, a rectangle, components and ordered
// children (later siblings draw on top and are hit first). Nodes are shared so that the event
// system can hold them weakly across frames; a node is owned by its parent, a root by its caller.
class UiNode : public std::enable_shared_from_this<UiNode> {
public:
    [[nodiscard]] static std::shared_ptr<UiNode> Create(std::string name);
    ~UiNode();
    UiNode(const UiNode&) = delete;
    UiNode& operator=(const UiNode&) = delete;

    // A new last child.
    UiNode& AddChild(std::string name);
    // Takes the node out of its parent (it goes away unless someone else still holds it).
    void Destroy();

    [[nodiscard]] const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    [[nodiscard]] UiNode* Parent() const { return parent_; }
    [[nodiscard]] const std::vector<std::shared_ptr<UiNode>>& Children() const { return children_; }
    [[nodiscard]] UiNode* Child(std::string_view name) const;
    // A descendant by a path of child names ("Menu/StartButton"); nothing when any step is missing.
    [[nodiscard]] UiNode* Find(std::string_view path) const;
    // The names from the root down to this node, joined by "/".
    [[nodiscard]] std::string Path() const;
    [[nodiscard]] UiNode& Root();

    [[nodiscard]] int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }

    [[nodiscard]] bool ActiveSelf() const { return active_; }
    [[nodiscard]] bool ActiveInHierarchy() const;
    void SetActive(bool active) { active_ = active; }

    RectTransform rect;

    template <typename T, typename... Args> T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& result = *component;
        Attach(std::move(component));
        return result;
    }
    // The first component of this node that is (or derives from) T.
    template <typename T> [[nodiscard]] T* GetComponent() const {
        for (const auto& component : components_)
            if (auto* found = dynamic_cast<T*>(component.get()))
                return found;
        return nullptr;
    }
    // The first T on this node or its nearest ancestor that has one.
    template <typename T> [[nodiscard]] T* GetComponentInParent() const {
        for (const UiNode* node = this; node; node = node->parent_)
            if (auto* found = node->GetComponent<T>())
                return found;
        return nullptr;
    }
    // Every T on this node and below it, depth first in sibling order.
    template <typename T>
    [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectComponents<T>(found, includeInactive);
        return found;
    }
    [[nodiscard]] const std::vector<std::unique_ptr<UiComponent>>& Components() const { return components_; }

    // Where the canvas last placed the node: the local rectangle (pivot at the origin) and the
    // matrix to screen pixels.
    [[nodiscard]] const Rect& LocalRectangle() const { return localRect_; }
    [[nodiscard]] const glm::mat3& WorldMatrix() const { return world_; }
    [[nodiscard]] glm::vec2 WorldCenter() const { return TransformPoint(world_, localRect_.Center()); }
    // The screen rectangle that holds the turned and scaled node.
    [[nodiscard]] Rect WorldBounds() const;
    // A local point of this node's rectangle from a screen point; false when the node's matrix is singular.
    [[nodiscard]] bool ScreenToLocal(glm::vec2 screenPoint, glm::vec2& local) const;
    // Set by the canvas's layout pass.
    void SetPlacement(const Rect& localRect, const glm::mat3& world) {
        localRect_ = localRect;
        world_ = world;
    }

private:
    explicit UiNode(std::string name) : name_(std::move(name)) {}
    void Attach(std::unique_ptr<UiComponent> component);
    template <typename T> void CollectComponents(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !active_)
            return;
        for (const auto& component : components_)
            if (auto* match = dynamic_cast<T*>(component.get()))
                found.push_back(match);
        for (const auto& child : children_)
            child->CollectComponents<T>(found, includeInactive);
    }

    std::string name_;
    bool active_ = true;
    UiNode* parent_ = nullptr;
    std::vector<std::shared_ptr<UiNode>> children_;
    std::vector<std::unique_ptr<UiComponent>> components_;
    Rect localRect_;
    glm::mat3 world_{1.0f};
};

} // namespace Runtime::UI
