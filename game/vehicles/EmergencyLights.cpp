/*
 * Drives two flare tints from one endless tween that runs between enabling and disabling. `Awake`
 * finds the renderers, `OnEnable` sets the starting tints and starts the tween, and `SetFlare`
 * records each value even when a flare has no renderer.
 */
#include "game/vehicles/EmergencyLights.h"

#include "game/templates/NodePath.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/tween/TweenEngine.h"

namespace Game {

void EmergencyLights::Awake() {
    // A flare that is already assigned wins over its path.
    for (std::size_t i = 0; i < flares.size() && i < flarePaths.size(); ++i)
        if (!flares[i] && !flarePaths[i].empty())
            if (Runtime::Transform* node = FindNode(*this, flarePaths[i]))
                flares[i] = node->gameObject().GetComponent<Runtime::MeshRenderer>();
}

void EmergencyLights::SetFlare(std::size_t flare, float value) {
    flareBrightness_[flare] = value;
    if (Runtime::MeshRenderer* renderer = flares[flare].Get())
        renderer->SetTint({value, value, value, 1.0f});
}

void EmergencyLights::OnEnable() {
    SetFlare(0, 0.0f);
    SetFlare(1, brightness);
    Runtime::TweenEngine* engine = Runtime::TweenEngine::TryCurrent();
    if (engine == nullptr)
        return;
    // An earlier tween is stopped first, or two would write the same flares.
    if (sequence_)
        sequence_->Kill();
    // The two values always add up to `brightness`: at 0.25 of 1 the other flare gets 0.75.
    auto tween = engine->Value(0.0f, brightness, animationTime, [this](float value) {
        SetFlare(0, value);
        SetFlare(1, brightness - value);
    });
    tween->SetEase(Runtime::Ease::Linear).SetLoops(-1, Runtime::LoopType::Yoyo).SetAutoKill(false).SetTarget(*this);
    sequence_ = std::move(tween);
}

void EmergencyLights::OnDisable() {
    // The tween's callback holds `this`, so it must be stopped before the component goes;
    // `OnDestroy` relies on this too.
    if (sequence_)
        sequence_->Kill();
    sequence_.reset();
}

void EmergencyLights::OnDestroy() { OnDisable(); }

} // namespace Game
