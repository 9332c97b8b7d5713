/*
 * Stretches a five-point line between a shot's start node and its far end, and thins its start
 * width as real time passes. SetTrial stores both ends and draws at once; Update then redraws from
 * the nodes' current positions. When the lifetime is over or the start node is gone, it raises
 * `destroyed` instead of drawing.
 */
#include "game/weapons/Trail.h"

#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/render/LineRenderer.h"
#include "runtime/time/Time.h"

#include <glm/glm.hpp>

namespace Game {

Runtime::LineRenderer* Trail::Line() {
    if (!lineRenderer)
        lineRenderer = gameObject().GetComponent<Runtime::LineRenderer>();
    return lineRenderer.Get();
}

void Trail::Awake() {
    if (auto* line = Line()) {
        if (startWidth < 0.0f)
            startWidth = line->startWidth;
        line->useWorldSpace = true;
        line->SetPositionCount(5);
    }
}

void Trail::SetTrial(Runtime::Transform* startTransform, Runtime::Transform* targetTransform,
                     glm::vec3 targetLocalPosition) {
    spawnTime = Runtime::Time::realtimeSinceStartup();
    cachedStartTransform = startTransform;
    cachedTargetTransform = targetTransform;
    cachedTargetLocalPosition = targetLocalPosition;
    // A width below zero means it has not been read yet. It must be taken before Draw, which
    // overwrites the line's own start width.
    if (auto* line = Line(); line != nullptr && startWidth < 0.0f)
        startWidth = line->startWidth;
    Draw(0.0f);
}

void Trail::Update() {
    const auto elapsed = static_cast<float>(Runtime::Time::realtimeSinceStartup() - spawnTime);
    // A shot whose barrel went away (its gunner destroyed) has nothing to draw from.
    if (elapsed >= lifeTime || !cachedStartTransform) {
        destroyed.Raise(*this);
        return;
    }
    Draw(elapsed);
}

void Trail::Draw(float elapsed) {
    auto* line = Line();
    const Runtime::Transform* start = cachedStartTransform.Get();
    if (line == nullptr || start == nullptr)
        return;
    // With a lifeTime of 0.2 and 0.05 elapsed the ratio is 0.25, leaving three quarters of the
    // width. A lifeTime of zero or less skips the division and gives width 0.
    line->startWidth = glm::mix(startWidth, 0.0f, lifeTime > 0.0f ? glm::clamp(elapsed / lifeTime, 0.0f, 1.0f) : 1.0f);
    const glm::vec3 a = start->position();
    const Runtime::Transform* target = cachedTargetTransform ? cachedTargetTransform.Get() : start;
    const glm::vec3 b = target->position() + cachedTargetLocalPosition;
    line->SetPositionCount(5);
    line->SetPosition(0, b);
    line->SetPosition(1, glm::mix(b, a, 0.25f));
    line->SetPosition(2, glm::mix(b, a, 0.5f));
    line->SetPosition(3, glm::mix(b, a, 0.75f));
    line->SetPosition(4, a);
}

} // namespace Game
