/*
 * Simulates particles on the CPU, from emission to death. Play arms the clock and Simulate
 * advances it: it moves and removes the old particles first, then emits new ones by rate and by
 * burst through Emit and SpawnOne. Two flags carry the state: emitting_ ends when a non-looping
 * system's duration is over, while playing_ lasts until its final particle has died. The calls
 * that take withChildren go through ForEach or Any.
 */
#include "runtime/render/ParticleSystem.h"

#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"

#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace Runtime {

template <typename F> void ParticleSystem::ForEach(bool withChildren, F&& action) {
    if (!withChildren) {
        action(*this);
        return;
    }
    for (auto* system : gameObject().GetComponentsInChildren<ParticleSystem>(true))
        action(*system);
}

template <typename F> bool ParticleSystem::Any(bool withChildren, F&& test) const {
    if (!withChildren)
        return test(*this);
    for (const auto* system : gameObject().GetComponentsInChildren<ParticleSystem>(true))
        if (test(*system))
            return true;
    return false;
}

void ParticleSystem::Awake() {
    // Starts only itself, so a child system follows its own playOnAwake.
    if (playOnAwake)
        Play(false);
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& system) {
        // A system that has finished emitting but still has live particles passes this test and
        // starts over; those particles stay.
        if (system.playing_ && system.emitting_)
            return; // already playing: carry on
        system.time_ = 0.0f;
        system.emitDebt_ = 0.0f;
        system.nextBurst_ = 0;
        // The low bit is forced to 1 because xorshift can never leave a state of 0; seed 1 gives
        // 3. A replay does not reseed, so it continues the random sequence.
        if (system.randomState_ == 0)
            system.randomState_ = (static_cast<std::uint64_t>(system.randomSeed) << 1) | 1u;
        system.playing_ = true;
        system.emitting_ = true;
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForEach(withChildren, [behavior](ParticleSystem& system) {
        // IsPlaying turns false at once, but IsAlive stays true while particles remain.
        system.playing_ = false;
        system.emitting_ = false;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear)
            system.particles_.clear();
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& system) { system.particles_.clear(); });
}

bool ParticleSystem::IsPlaying(bool withChildren) const {
    return Any(withChildren, [](const ParticleSystem& system) { return system.playing_; });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    return Any(withChildren,
               [](const ParticleSystem& system) { return system.playing_ || !system.particles_.empty(); });
}

float ParticleSystem::Random01() {
    // Emit may be called before Play has seeded the generator.
    if (randomState_ == 0)
        randomState_ = (static_cast<std::uint64_t>(randomSeed) << 1) | 1u;
    // xorshift64*: small, fast and the same on every platform.
    randomState_ ^= randomState_ >> 12;
    randomState_ ^= randomState_ << 25;
    randomState_ ^= randomState_ >> 27;
    const std::uint64_t value = randomState_ * 2685821657736338717ull;
    // The top 24 bits divided by 2^24 fit a float exactly, so the result can be 0 but never 1.
    return static_cast<float>(value >> 40) / static_cast<float>(1u << 24);
}

void ParticleSystem::SpawnOne() {
    // A full system drops the particle before drawing random numbers, so maxParticles also affects
    // the later sequence.
    if (static_cast<int>(particles_.size()) >= maxParticles)
        return;
    // The square root spreads directions about evenly over the cone's cross-section instead of
    // crowding them at the axis: with 25 degrees, a draw of 0.25 gives 12.5.
    const float spread = glm::radians(coneAngle) * std::sqrt(Random01());
    const float around = glm::two_pi<float>() * Random01();
    const glm::vec3 local{std::sin(spread) * std::cos(around), std::sin(spread) * std::sin(around),
                          std::cos(spread)};
    Particle particle;
    particle.position = transform().position();
    particle.velocity = transform().rotation() * local * startSpeed;
    particle.lifetime = startLifetime;
    particle.size = startSize;
    particle.color = startColor;
    particles_.push_back(particle);
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i)
        SpawnOne();
}

void ParticleSystem::Simulate(float deltaTime) {
    if (deltaTime <= 0.0f)
        return;
    const glm::vec3 gravity{0.0f, -9.81f * gravityModifier, 0.0f};
    // Ageing and moving come before emission, so new particles begin at the emitter with age 0.
    for (auto& particle : particles_) {
        particle.age += deltaTime;
        particle.velocity += gravity * deltaTime;
        particle.position += particle.velocity * deltaTime;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (emitting_) {
        const float before = time_;
        time_ += deltaTime;
        // Without looping, time past the end does not count: with duration 5, a step from 4.9 to
        // 5.1 emits for only 0.1 seconds.
        const float emitUntil = loop ? time_ : std::min(time_, duration);
        emitDebt_ += std::max(0.0f, emitUntil - before) * rateOverTime;
        // The fraction is carried over, or low rates would never emit: 10 per second at 60 frames
        // adds about 0.17 a frame, one particle roughly every sixth frame.
        const int whole = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(whole);
        Emit(whole);
        while (nextBurst_ < bursts.size() &&
               bursts[nextBurst_].time <= std::fmod(time_, std::max(duration, 1e-3f)) &&
               bursts[nextBurst_].time >= 0.0f) {
            Emit(bursts[nextBurst_].count);
            ++nextBurst_;
        }
        if (time_ >= duration) {
            if (loop) {
                // The overshoot is kept, so 5.02 becomes 0.02 with duration 5 and the loop does
                // not drift. The lower limit avoids fmod by zero, which gives NaN.
                time_ = std::fmod(time_, std::max(duration, 1e-3f));
                nextBurst_ = 0;
            } else {
                emitting_ = false;
            }
        }
    }
    // A finished system that is not looping stops once its last particle is gone.
    if (playing_ && !emitting_ && particles_.empty())
        playing_ = false;
}

} // namespace Runtime
