/*
 * Resolves a template's node path against two starting points, nearest first.
 */
#include "game/templates/NodePath.h"

#include "core/logging/Log.h"
#include "runtime/objects/Component.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"

#include <string>

namespace Game {

Runtime::Transform* FindNode(const Runtime::Component& owner, std::string_view path) {
    if (path.empty())
        return nullptr;
    Runtime::Transform& self = owner.transform();
    if (Runtime::Transform* found = self.Find(path))
        return found;
    // Where both places hold the path, the owner's own node wins, since the root is searched only
    // after the first look fails.
    if (Runtime::Transform* found = self.root().Find(path))
        return found;
    Velmora::Log::Error("'" + owner.gameObject().name() + "' has no node '" + std::string(path) + "'.");
    return nullptr;
}

} // namespace Game
