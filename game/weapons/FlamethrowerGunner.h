#pragma once

#include "core/facade/IAudioService.h"
#include "game/weapons/Gunner.h"

namespace Game {

// A flamethrower: the flame burns while the finger is down, with a starting sound, a loop and a
// tail; a shot draws no trail but moves the `barrier` (the flame's end) to where it hit.
class FlamethrowerGunner final : public Runtime::Cloneable<FlamethrowerGunner, Gunner> {
public:
    Runtime::Ref<Runtime::ParticleSystem> flameParticles;
    Runtime::Ref<Runtime::Transform> barrier;
    Velmora::Audio::CoreAudioSourcePtr weaponAudioSource;
    std::string flameParticlesPath;
    std::string barrierPath;

    FlamethrowerGunner() = default;
    FlamethrowerGunner(const FlamethrowerGunner& other)
        : Cloneable(other), flameParticles(other.flameParticles), barrier(other.barrier),
          flameParticlesPath(other.flameParticlesPath), barrierPath(other.barrierPath) {}

    void Initialize() override;
    void OnInputChanged(bool input) override;
    void RotateBodyToTarget(glm::vec3 target) override;
    void CreateTrial(Runtime::Transform* startTransform, Runtime::Transform* targetTransform,
                     glm::vec3 targetLocalPosition) override;
    void DisableGunner() override;

private:
    void StopFlame();
};

} // namespace Game
