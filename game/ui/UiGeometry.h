#pragma once

#include "runtime/tween/Tween.h"

#include <glm/vec2.hpp>

#include <memory>

namespace Runtime::UI {
class RectTransform;
}

// Where an interface object's pivot is on the screen, computed from its parent's last placement
// and its own layout, so a change made this frame reads back before the canvas lays it out again.
namespace Game::UI {

[[nodiscard]] glm::vec2 ScreenPointOf(const Runtime::UI::RectTransform& rect);
// Moves the object (its anchored position) so that its pivot lies on the screen point.
void PlaceAtScreenPoint(Runtime::UI::RectTransform& rect, glm::vec2 screenPoint);
// Tweens the rectangle's own scale, tied to it (it dies with the rectangle).
std::shared_ptr<Runtime::Tweener<glm::vec2>> TweenRectScale(Runtime::UI::RectTransform& rect, glm::vec2 end,
                                                            float duration);

} // namespace Game::UI

#include "runtime/objects/GameObject.h"
#include "runtime/objects/Ref.h"
#include "runtime/objects/Transform.h"

#include <string_view>

namespace Game::UI {

// The component of a child found by path below `root` ("Active/Ammo"), or an empty handle.
template <typename T> [[nodiscard]] Runtime::Ref<T> ChildPart(const Runtime::GameObject& root, std::string_view path) {
    Runtime::Transform* found = path.empty() ? &root.transform() : root.transform().Find(path);
    return found != nullptr ? Runtime::Ref<T>(found->gameObject().GetComponent<T>()) : Runtime::Ref<T>();
}
[[nodiscard]] inline Runtime::Ref<Runtime::GameObject> ChildObject(const Runtime::GameObject& root,
                                                                   std::string_view path) {
    Runtime::Transform* found = root.transform().Find(path);
    return found != nullptr ? Runtime::Ref<Runtime::GameObject>(&found->gameObject())
                            : Runtime::Ref<Runtime::GameObject>();
}

} // namespace Game::UI
