#pragma once

#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"

#include <string>

namespace Runtime {
class Transform;
}

namespace Game {

// Copies another node's world rotation every frame (a part that must not swing with its parent).
class RotateLikeTarget final : public Runtime::Cloneable<RotateLikeTarget> {
public:
    Runtime::Ref<Runtime::Transform> target;
    std::string targetPath; // template path of the target

protected:
    void Awake() override;
    void Update() override;

private:
    Runtime::Ref<Runtime::Transform> selfTransform_;
};

} // namespace Game
