#pragma once

#include <string_view>

namespace Runtime {
class Component;
class Transform;
} // namespace Runtime

namespace Game {

// Templates name the nodes a component works with by path: below the component's own object
// first, then below the root of its hierarchy ("Vehicle/Driver"). An empty path names nothing
// (null, quietly); a path that names no node is an error naming the component's object, and null.
[[nodiscard]] Runtime::Transform* FindNode(const Runtime::Component& owner, std::string_view path);

} // namespace Game
