#pragma once

#include "core/facade/IAudioService.h"
#include "game/weapons/Gunner.h"

#include <vector>

namespace Runtime {
class LineRenderer;
}

namespace Game {

// A lightning gun: a shot draws a jagged electric arc from the barrel to what it hit for one shot
// interval, walked again every frame. The walk takes at most `kMaxArcPoints` points; a step with
// no direction goes straight at its goal, and an `arcLength` of 0 or less draws a straight line.
class TeslaGunner final : public Runtime::Cloneable<TeslaGunner, Gunner> {
public:
    static constexpr int kMaxArcPoints = 64;

    Runtime::Ref<Runtime::LineRenderer> lineRenderer;
    Runtime::Ref<Runtime::ParticleSystem> hitParticles;
    float arcLength = 0.9f;
    float arcVariation = 0.9f;
    float inaccuracy = 0.4f;
    float zapTimer = 0.0f;
    Runtime::Ref<Runtime::Transform> source;
    Runtime::Ref<Runtime::Transform> target;
    glm::vec3 targetOffset{0.0f};
    Velmora::Audio::CoreAudioSourcePtr weaponAudioSource;
    std::string lineRendererPath;
    std::string hitParticlesPath;

    TeslaGunner() = default;
    TeslaGunner(const TeslaGunner& other)
        : Cloneable(other), lineRenderer(other.lineRenderer), hitParticles(other.hitParticles),
          arcLength(other.arcLength), arcVariation(other.arcVariation), inaccuracy(other.inaccuracy),
          lineRendererPath(other.lineRendererPath), hitParticlesPath(other.hitParticlesPath) {}

    void Initialize() override;
    void OnInputChanged(bool input) override;
    void CreateTrial(Runtime::Transform* startTransform, Runtime::Transform* targetTransform,
                     glm::vec3 targetLocalPosition) override;
    void DisableGunner() override;

    // One walk of the arc from `from` to `to` into `points` (cleared first).
    void WalkArc(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& points) const;

protected:
    void Update() override;

private:
    void StopSound(bool tail);
    std::vector<glm::vec3> points_;
};

} // namespace Game
