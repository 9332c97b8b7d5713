/*
 * Keeps a tree of transforms, each storing position, rotation and scale relative to its parent.
 * World values are not cached: reads recurse through parent_ up to the root, and the world setters
 * convert into the parent's space before storing. parent_ and the parent's children_ mirror each
 * other, so SetParent changes both before it has the world update the object's scene and active
 * state.
 */
#include "runtime/objects/Transform.h"

#include "runtime/base/Log.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace Runtime {
// An axis with zero scale cannot be undone; it yields 0 there instead of infinity or NaN.
glm::vec3 Transform::DivideByScale(const glm::vec3& value, const glm::vec3& scale) {
    glm::vec3 result(0.0f);
    for (int i = 0; i < 3; ++i)
        result[i] = scale[i] != 0.0f ? value[i] / scale[i] : 0.0f;
    return result;
}

glm::vec3 Transform::position() const {
    return parent_ != nullptr ? parent_->TransformPoint(localPosition_) : localPosition_;
}

glm::quat Transform::rotation() const {
    return parent_ != nullptr ? parent_->rotation() * localRotation_ : localRotation_;
}

glm::vec3 Transform::lossyScale() const {
    // Multiplies axis by axis and leaves rotation out, so below a rotated parent with uneven scale
    // the result is only an approximation.
    return parent_ != nullptr ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(const glm::vec3& position) {
    localPosition_ = parent_ != nullptr ? parent_->InverseTransformPoint(position) : position;
}

void Transform::SetRotation(const glm::quat& rotation) {
    SetLocalRotation(parent_ != nullptr ? glm::inverse(parent_->rotation()) * rotation : rotation);
}

void Transform::SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

glm::mat4 Transform::localToWorldMatrix() const {
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                            glm::scale(glm::mat4(1.0f), localScale_);
    return parent_ != nullptr ? parent_->localToWorldMatrix() * local : local;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& point) const {
    // Scale, then rotate, then move: with local position x = 1, scale 2 and no rotation, x = 3
    // becomes 1 + 2 * 3 = 7.
    const glm::vec3 inParent = localPosition_ + localRotation_ * (localScale_ * point);
    return parent_ != nullptr ? parent_->TransformPoint(inParent) : inParent;
}

glm::vec3 Transform::TransformVector(const glm::vec3& vector) const {
    const glm::vec3 inParent = localRotation_ * (localScale_ * vector);
    return parent_ != nullptr ? parent_->TransformVector(inParent) : inParent;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& point) const {
    // Undoes TransformPoint in reverse, starting at the root: the 7 from the example there gives
    // (7 - 1) / 2 = 3.
    const glm::vec3 inParent = parent_ != nullptr ? parent_->InverseTransformPoint(point) : point;
    return DivideByScale(glm::inverse(localRotation_) * (inParent - localPosition_), localScale_);
}

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& direction) const {
    // Only rotation is undone, so scale and position anywhere in the chain do not affect the
    // result.
    return glm::inverse(rotation()) * direction;
}

glm::vec3 Transform::InverseTransformVector(const glm::vec3& vector) const {
    const glm::vec3 inParent = parent_ != nullptr ? parent_->InverseTransformVector(vector) : vector;
    return DivideByScale(glm::inverse(localRotation_) * inParent, localScale_);
}

Transform& Transform::root() {
    Transform* top = this;
    while (top->parent_ != nullptr)
        top = top->parent_;
    return *top;
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject& object = gameObject();
    if (parent == parent_)
        return true;
    if (object.IsDestroying())
        return false;
    // IsChildOf also counts the transform itself, so this refuses self-parenting as well as
    // cycles, which would make the walks along parent_ endless.
    if (parent != nullptr && parent->IsChildOf(*this)) {
        WriteLog(LogLevel::Error,
                 "'" + object.name() + "' cannot become a child of itself or of one of its children.");
        return false;
    }
    if (parent != nullptr && &parent->gameObject().world() != &object.world()) {
        WriteLog(LogLevel::Error,
                 "'" + object.name() + "' cannot be parented to an object of another world.");
        return false;
    }
    // These must be read before relinking, since they are computed through the old parent_.
    const glm::vec3 worldPosition = position();
    const glm::quat worldRotation = rotation();
    const glm::vec3 worldScale = lossyScale();

    if (parent_ != nullptr)
        std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_ != nullptr)
        parent_->children_.push_back(this);

    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        // A world scale of 2 under a parent whose lossy scale is 4 becomes a local scale of 0.5.
        localScale_ = parent_ != nullptr ? DivideByScale(worldScale, parent_->lossyScale()) : worldScale;
    }

    World& world = object.world();
    if (parent_ != nullptr) {
        world.SetSceneOfTree(object, parent_->gameObject().sceneHandle());
        // An object joining a parent already marked for destruction has to go with it.
        if (parent_->gameObject().IsDestroying())
            world.Destroy(object);
    }
    if (!object.IsDestroying())
        world.UpdateActiveInHierarchy(object);
    return true;
}

std::size_t Transform::GetSiblingIndex() const {
    if (parent_ == nullptr)
        return 0;
    const auto& siblings = parent_->children_;
    return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(std::size_t index) {
    if (parent_ == nullptr)
        return;
    auto& siblings = parent_->children_;
    std::erase(siblings, this);
    // The index counts the siblings left after the erase: moving A to 1 in A, B, C gives B, A, C.
    // Larger values are clamped, which puts it last.
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(std::min(index, siblings.size())), this);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* at = this; at != nullptr; at = at->parent_)
        if (at == &ancestor)
            return true;
    return false;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        // For "Arm/Hand" this round looks for Arm and leaves "Hand" for the next; without a slash
        // nothing is left and the loop ends. An empty path returns this transform itself.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const auto found =
            std::find_if(at->children_.begin(), at->children_.end(),
                         [name](const Transform* child) { return child->gameObject().name() == name; });
        if (found == at->children_.end())
            return nullptr;
        at = *found;
    }
    return const_cast<Transform*>(at);
}

} // namespace Runtime
