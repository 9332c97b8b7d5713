#pragma once

#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"

#include <string>

namespace Runtime {
class GameObject;
class ParticleSystem;
} // namespace Runtime

namespace Game {

// An electric hit on a figure: for 1.5 seconds of game time from the last hit, the figure flickers
// between its normal mesh and its skeleton every 0.1 seconds, with sparks.
class ElectricShockEffect final : public Runtime::Cloneable<ElectricShockEffect> {
public:
    static constexpr float kDuration = 1.5f;
    static constexpr float kSwapInterval = 0.1f;

    Runtime::Ref<Runtime::GameObject> mainMesh;
    Runtime::Ref<Runtime::GameObject> skeletonMesh;
    Runtime::Ref<Runtime::ParticleSystem> shockParticles;
    bool isPlaying = false;
    float lastSwapTime = 0.0f;
    float effectStartTime = 0.0f;
    // Template paths of the references.
    std::string mainMeshPath;
    std::string skeletonMeshPath;
    std::string shockParticlesPath;

    ElectricShockEffect() = default;
    ElectricShockEffect(const ElectricShockEffect& other)
        : Cloneable(other), mainMesh(other.mainMesh), skeletonMesh(other.skeletonMesh),
          shockParticles(other.shockParticles), mainMeshPath(other.mainMeshPath),
          skeletonMeshPath(other.skeletonMeshPath), shockParticlesPath(other.shockParticlesPath) {}

    // A new shock while one runs only extends it.
    void PlayEffect();

protected:
    void Awake() override;
    void Update() override;
};

} // namespace Game
