#pragma once

#include "runtime/base/Event.h"
#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"

#include <glm/vec3.hpp>

namespace Runtime {
class LineRenderer;
class Transform;
} // namespace Runtime

namespace Game {

// The tracer of one hit-scan shot: a five-point line from the barrel to where the shot went,
// tapering to nothing over `lifeTime` seconds of real time, then handed back to its pool.
class Trail final : public Runtime::Cloneable<Trail> {
public:
    Runtime::Ref<Runtime::LineRenderer> lineRenderer; // its own line when not set
    float lifeTime = 0.2f;
    // The line's full start width, read from the template's line once: every use starts from it.
    float startWidth = -1.0f;
    double spawnTime = 0.0;
    Runtime::Ref<Runtime::Transform> cachedStartTransform;
    Runtime::Ref<Runtime::Transform> cachedTargetTransform;
    glm::vec3 cachedTargetLocalPosition{0.0f};

    Runtime::Event<Trail&> destroyed;

    Trail() = default;
    // A copy keeps the settings, not the listeners.
    Trail(const Trail& other)
        : Cloneable(other), lineRenderer(other.lineRenderer), lifeTime(other.lifeTime),
          startWidth(other.startWidth) {}

    // The far end follows `targetTransform` (the start node when there is none) at `local` from it.
    void SetTrial(Runtime::Transform* startTransform, Runtime::Transform* targetTransform,
                  glm::vec3 targetLocalPosition);

protected:
    void Awake() override;
    void Update() override;

private:
    [[nodiscard]] Runtime::LineRenderer* Line();
    void Draw(float elapsed);
};

} // namespace Game
