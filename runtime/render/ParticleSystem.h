#pragma once

#include "runtime/objects/Component.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace Runtime {

enum class ParticleSystemStopBehavior : int { StopEmittingAndClear = 0, StopEmitting = 1 };

// A simple emitter: particles leave the object's position in a cone around its forward axis,
// fall with gravity, shrink nothing and die after their lifetime; they live in world space. Every
// random number comes from the system's own seeded generator, so runs repeat exactly.
// Play, Stop and IsPlaying act on the child objects' systems too unless told otherwise.
class ParticleSystem final : public Cloneable<ParticleSystem> {
public:
    struct Particle {
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 1.0f;
        glm::vec4 color{1.0f};
    };
    struct Burst {
        float time = 0.0f;
        int count = 0;
    };

    float duration = 5.0f;
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 5.0f;
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    glm::vec4 startColor{1.0f};
    float gravityModifier = 0.0f; // times 9.81 m/s² downwards
    int maxParticles = 1000;
    float rateOverTime = 10.0f; // particles per second while emitting
    std::vector<Burst> bursts;
    float coneAngle = 25.0f; // degrees from the forward axis
    std::uint32_t randomSeed = 1;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    void Emit(int count);
    [[nodiscard]] bool IsPlaying(bool withChildren = true) const;
    [[nodiscard]] bool isPlaying() const { return playing_; }
    [[nodiscard]] bool IsAlive(bool withChildren = true) const;
    [[nodiscard]] int particleCount() const { return static_cast<int>(particles_.size()); }
    [[nodiscard]] const std::vector<Particle>& particles() const { return particles_; }
    [[nodiscard]] float time() const { return time_; }

    // Moves the simulation on by `deltaTime` seconds of game time (this system only).
    void Simulate(float deltaTime);

protected:
    void Awake() override;

private:
    template <typename F> void ForEach(bool withChildren, F&& action);
    template <typename F> [[nodiscard]] bool Any(bool withChildren, F&& test) const;
    [[nodiscard]] float Random01();
    void SpawnOne();

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    float time_ = 0.0f;
    float emitDebt_ = 0.0f;
    std::size_t nextBurst_ = 0;
    std::uint64_t randomState_ = 0;
};

} // namespace Runtime
