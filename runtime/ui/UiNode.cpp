/*
 * Keeps a tree of named nodes that carry components, a rectangle and a transform. A parent shares
 * ownership of its children while a child holds a plain pointer back, so each change to the tree
 * must keep both sides in step. Activity is worked out by walking up the parents, and paths are
 * resolved by walking down by name.
 */
#include "runtime/ui/UiNode.h"

#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

namespace Runtime::UI {

bool UiComponent::IsActiveAndEnabled() const {
    return enabled && node_ && node_->ActiveInHierarchy();
}

std::shared_ptr<UiNode> UiNode::Create(std::string name) {
    return std::shared_ptr<UiNode>(new UiNode(std::move(name)));
}

UiNode::~UiNode() {
    // Children are shared and can outlive this node, so their back pointers are cleared rather
    // than left dangling.
    for (auto& child : children_)
        child->parent_ = nullptr;
}

UiNode& UiNode::AddChild(std::string name) {
    auto child = Create(std::move(name));
    child->parent_ = this;
    children_.push_back(child);
    return *child;
}

void UiNode::Destroy() {
    if (!parent_)
        return;
    auto& siblings = parent_->children_;
    const auto self =
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    parent_ = nullptr;
    if (self != siblings.end()) {
        // Holding the pointer here delays a possible destructor until the sibling list is
        // consistent again. Nothing may touch this node after the block, as it may be gone. If
        // someone else shares it, it lives on as a root.
        auto keep = std::move(*self); // the node may be destroying itself from its own handler
        siblings.erase(self);
    }
}

UiNode* UiNode::Child(std::string_view name) const {
    for (const auto& child : children_)
        if (child->name_ == name)
            return child.get();
    return nullptr;
}

// The path starts below this node and an empty one returns the node itself. Path() begins with the
// root's name, so its result does not fit Root().Find as it stands.
UiNode* UiNode::Find(std::string_view path) const {
    const UiNode* node = this;
    while (!path.empty() && node) {
        const auto slash = path.find('/');
        node = node->Child(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<UiNode*>(node);
}

std::string UiNode::Path() const {
    return parent_ ? parent_->Path() + "/" + name_ : name_;
}

UiNode& UiNode::Root() {
    UiNode* node = this;
    while (node->parent_)
        node = node->parent_;
    return *node;
}

int UiNode::SiblingIndex() const {
    if (!parent_)
        return 0;
    const auto& siblings = parent_->children_;
    const auto found =
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    return static_cast<int>(found - siblings.begin());
}

void UiNode::SetSiblingIndex(int index) {
    if (!parent_)
        return;
    auto& siblings = parent_->children_;
    const auto from = static_cast<std::size_t>(SiblingIndex());
    // The index is the position in the finished list. Moving A to 2 in A, B, C leaves B, C after
    // the erase, and the insert gives B, C, A.
    const auto to = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(siblings.size()) - 1));
    auto self = std::move(siblings[from]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(to), std::move(self));
}

void UiNode::SetAsLastSibling() {
    if (parent_)
        SetSiblingIndex(static_cast<int>(parent_->children_.size()) - 1);
}

bool UiNode::ActiveInHierarchy() const {
    for (const UiNode* node = this; node; node = node->parent_)
        if (!node->active_)
            return false;
    return true;
}

// The component must not be null. It gets its node before it is stored, and IsActiveAndEnabled
// depends on that link.
void UiNode::Attach(std::unique_ptr<UiComponent> component) {
    component->node_ = this;
    components_.push_back(std::move(component));
}

Rect UiNode::WorldBounds() const {
    const glm::vec2 corners[] = {localRect_.min,
                                 {localRect_.max.x, localRect_.min.y},
                                 localRect_.max,
                                 {localRect_.min.x, localRect_.max.y}};
    // The inverted start lets the first corner set both limits. All four corners are needed
    // because of rotation: a 100 by 20 rectangle turned by 90 degrees has bounds of 20 by 100.
    Rect bounds{glm::vec2(INFINITY), glm::vec2(-INFINITY)};
    for (const auto& corner : corners) {
        const glm::vec2 p = TransformPoint(world_, corner);
        bounds.min = glm::min(bounds.min, p);
        bounds.max = glm::max(bounds.max, p);
    }
    return bounds;
}

bool UiNode::ScreenToLocal(glm::vec2 screenPoint, glm::vec2& local) const {
    // A node scaled to zero on an axis has a determinant of zero and no inverse. In that case
    // `local` is left as it was.
    const float det = world_[0][0] * world_[1][1] - world_[1][0] * world_[0][1];
    if (std::abs(det) < 1e-12f)
        return false;
    local = TransformPoint(glm::inverse(world_), screenPoint);
    return true;
}

} // namespace Runtime::UI
