/*
 * Resolves the target once in `Awake`, keeping one already assigned, then overwrites this node's
 * rotation in each `Update`; if either node is missing, nothing turns.
 */
#include "game/vehicles/RotateLikeTarget.h"

#include "game/templates/NodePath.h"
#include "runtime/objects/Transform.h"

namespace Game {

void RotateLikeTarget::Awake() {
    selfTransform_ = &transform();
    if (!target)
        target = FindNode(*this, targetPath);
}

void RotateLikeTarget::Update() {
    Runtime::Transform* self = selfTransform_.Get();
    const Runtime::Transform* followed = target.Get();
    if (self != nullptr && followed != nullptr)
        self->SetRotation(followed->rotation());
}

} // namespace Game
