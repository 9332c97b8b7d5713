/*
 * Starts and stops tweens of scale, rotation, colour and alpha on interface parts. The starters
 * share one shape: look for an engine, wrap the part in a `Ref`, read and write through it, then
 * tie the tween to the part. Callers must expect a null result when there is no engine.
 */
#include "game/ui/UiTweens.h"

#include "runtime/tween/TweenEngine.h"

namespace Game::UI {

std::shared_ptr<Runtime::Tweener<glm::vec2>> TweenUiScale(Runtime::UI::RectTransform& rect, glm::vec2 end,
                                                          float duration) {
    auto* engine = Runtime::TweenEngine::TryCurrent();
    if (engine == nullptr) {
        rect.scale = end;
        return nullptr;
    }
    // The lambdas keep this handle, not the reference, and look it up on every read and write.
    // Once the part is gone, a read gives a neutral value and a write does nothing.
    Runtime::Ref<Runtime::UI::RectTransform> target(&rect);
    auto tween = engine->To<glm::vec2>(
        [target] { return target.Get() != nullptr ? target.Get()->scale : glm::vec2(1.0f); },
        [target](const glm::vec2& value) {
            if (auto* live = target.Get())
                live->scale = value;
        },
        end, duration);
    tween->SetTarget(rect);
    return tween;
}

std::shared_ptr<Runtime::Tweener<float>> TweenUiRotation(Runtime::UI::RectTransform& rect, float degrees,
                                                         float duration) {
    auto* engine = Runtime::TweenEngine::TryCurrent();
    if (engine == nullptr)
        return nullptr;
    Runtime::Ref<Runtime::UI::RectTransform> target(&rect);
    auto tween = engine->To<float>(
        [target] { return target.Get() != nullptr ? target.Get()->rotationZ : 0.0f; },
        [target](const float& value) {
            if (auto* live = target.Get())
                live->rotationZ = value;
        },
        degrees, duration);
    // Makes `degrees` an amount to turn by and not a final angle: from 30, a value of 90 ends at
    // 120.
    tween->SetRelative();
    tween->SetTarget(rect);
    return tween;
}

void StopUiTweens(Runtime::UI::RectTransform& rect) {
    // With no engine there is nothing to stop.
    if (auto* engine = Runtime::TweenEngine::TryCurrent())
        engine->Kill(rect);
}

std::shared_ptr<Runtime::Tweener<glm::vec4>> TweenUiColour(Runtime::UI::Graphic& graphic, glm::vec4 end,
                                                          float duration) {
    auto* engine = Runtime::TweenEngine::TryCurrent();
    if (engine == nullptr) {
        graphic.colour = end;
        return nullptr;
    }
    Runtime::Ref<Runtime::UI::Graphic> target(&graphic);
    auto tween = engine->To<glm::vec4>(
        [target] { return target.Get() != nullptr ? target.Get()->colour : glm::vec4(1.0f); },
        [target](const glm::vec4& value) {
            if (auto* live = target.Get())
                live->colour = value;
        },
        end, duration);
    tween->SetTarget(graphic);
    return tween;
}

std::shared_ptr<Runtime::Tweener<float>> TweenUiAlpha(Runtime::UI::CanvasGroup& group, float end, float duration) {
    auto* engine = Runtime::TweenEngine::TryCurrent();
    if (engine == nullptr) {
        group.alpha = end;
        return nullptr;
    }
    Runtime::Ref<Runtime::UI::CanvasGroup> target(&group);
    auto tween = engine->To<float>(
        [target] { return target.Get() != nullptr ? target.Get()->alpha : 1.0f; },
        [target](const float& value) {
            if (auto* live = target.Get())
                live->alpha = value;
        },
        end, duration);
    // Alpha is set to change at an even rate; the other starters leave the ease as the engine
    // gives it.
    tween->SetEase(Runtime::Ease::Linear).SetTarget(group);
    return tween;
}

// Takes graphics and canvas groups, the targets used by `TweenUiColour` and `TweenUiAlpha`.
void StopUiTweens(const Runtime::Object& target) {
    if (auto* engine = Runtime::TweenEngine::TryCurrent())
        engine->Kill(target);
}

} // namespace Game::UI
