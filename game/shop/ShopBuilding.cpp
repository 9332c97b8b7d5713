/*
 * Moves a shop's gate between two local positions, by a tween when an engine is there and the time
 * is above 0, otherwise at once.
 */
#include "game/shop/ShopBuilding.h"

#include "game/templates/NodePath.h"
#include "runtime/objects/Transform.h"
#include "runtime/tween/TransformTweens.h"
#include "runtime/tween/TweenEngine.h"

namespace Game {

void ShopBuilding::Awake() {
    // A gate set directly is kept; the path is a fallback.
    if (!gate)
        gate = FindNode(*this, gatePath);
}

void ShopBuilding::OpenGate(float time) { MoveGate(gateOpenPosition, time); }

void ShopBuilding::CloseGate(float time) { MoveGate(gateClosePosition, time); }

void ShopBuilding::MoveGate(glm::vec3 position, float time) {
    Runtime::Transform* moved = gate.Get();
    if (moved == nullptr)
        return;
    auto* engine = Runtime::TweenEngine::TryCurrent();
    if (engine == nullptr || !(time > 0.0f)) {
        // A running move is stopped here too, or it would go on writing the position after the
        // jump.
        if (engine != nullptr)
            engine->Kill(*moved);
        moved->SetLocalPosition(position);
        return;
    }
    engine->Kill(*moved);
    Runtime::TweenLocalMove(*moved, position, time)->SetEase(Runtime::Ease::OutCubic);
}

// A tween left running would keep moving a gate whose building is gone.
void ShopBuilding::OnDestroy() {
    if (auto* engine = Runtime::TweenEngine::TryCurrent())
        if (Runtime::Transform* moved = gate.Get())
            engine->Kill(*moved);
}

} // namespace Game
