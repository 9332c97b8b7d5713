/*
 * Steps particle systems by hand with Simulate and checks emission, play state, lifetime and
 * repeatability. Each test gets a fresh World from the fixture; Add puts a system on a new object
 * there, and Run advances that one system in fixed steps. Systems start playing as soon as they
 * are added, so tests that need a clean start stop and clear them, then play again.
 */
#include "runtime/render/ParticleSystem.h"

#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"

#include <gtest/gtest.h>

namespace {

using namespace Runtime;

class ParticleSystemTests : public ::testing::Test {
protected:
    ParticleSystem& Add(const char* name, Transform* parent = nullptr) {
        GameObject& object = world_.CreateGameObject(name);
        if (parent)
            object.transform().SetParent(parent);
        auto& system = object.AddComponent<ParticleSystem>();
        return system;
    }
    // The small margin stops rounding in the summed steps from adding one more: 1 second at 0.1
    // must be 10 calls even if t ends just short of 1.
    static void Run(ParticleSystem& system, float seconds, float step = 0.1f) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += step)
            system.Simulate(step);
    }
    World world_;
};

TEST_F(ParticleSystemTests, PlaysOnAwakeAndEmitsAtItsRate) {
    auto& system = Add("Smoke");
    system.rateOverTime = 10.0f;
    EXPECT_TRUE(system.isPlaying());
    Run(system, 1.0f);
    EXPECT_EQ(system.particleCount(), 10);
    for (const auto& particle : system.particles())
        EXPECT_GT(particle.velocity.z, 0.0f); // launched along the forward axis
}

TEST_F(ParticleSystemTests, PlayStopAndIsPlayingIncludeChildren) {
    auto& parent = Add("Explosion");
    auto& child = Add("Sparks", &parent.transform());
    parent.Stop();
    EXPECT_FALSE(parent.IsPlaying());
    EXPECT_FALSE(child.isPlaying());

    // Passing false leaves the relatives out. isPlaying() reports the system alone, while
    // IsPlaying() also counts its children unless told not to.
    child.Play(false);
    EXPECT_FALSE(parent.isPlaying());
    EXPECT_TRUE(parent.IsPlaying()); // a child still plays
    EXPECT_FALSE(parent.IsPlaying(false));

    parent.Play();
    EXPECT_TRUE(parent.isPlaying());
    // Each system is stepped on its own so that both hold particles before the stop.
    Run(parent, 0.5f);
    Run(child, 0.5f);
    parent.Stop(true, ParticleSystemStopBehavior::StopEmitting);
    EXPECT_FALSE(parent.IsPlaying());
    EXPECT_TRUE(parent.IsAlive()); // its particles live on
    parent.Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(parent.IsAlive());
    EXPECT_EQ(child.particleCount(), 0);
}

TEST_F(ParticleSystemTests, OneShotStopsWhenItsLastParticleDies) {
    auto& system = Add("Hit");
    system.loop = false;
    system.duration = 0.5f;
    system.rateOverTime = 0.0f;
    // One burst of 5 at time 0, with the steady rate off.
    system.bursts = {{0.0f, 5}};
    system.startLifetime = 1.0f;
    system.Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
    system.Play(false);
    Run(system, 0.2f);
    EXPECT_EQ(system.particleCount(), 5);
    Run(system, 0.7f);
    // At 0.9 seconds emission has ended, at 0.5, but the particles live until about 1.0, so the
    // system still counts as playing. By 1.2 they are gone.
    EXPECT_TRUE(system.isPlaying());
    Run(system, 0.3f);
    EXPECT_EQ(system.particleCount(), 0);
    EXPECT_FALSE(system.isPlaying());
}

TEST_F(ParticleSystemTests, SameSeedSameParticles) {
    auto& a = Add("A");
    auto& b = Add("B");
    for (auto* system : {&a, &b}) {
        system->randomSeed = 42;
        system->gravityModifier = 1.0f;
        system->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
        system->Play(false);
        Run(*system, 1.0f);
    }
    ASSERT_EQ(a.particleCount(), b.particleCount());
    // Compared exactly: the same seed, settings and steps must give identical floats.
    for (int i = 0; i < a.particleCount(); ++i)
        EXPECT_EQ(a.particles()[i].position, b.particles()[i].position);
}

TEST_F(ParticleSystemTests, NeverMoreThanMaxParticles) {
    auto& system = Add("Fountain");
    system.maxParticles = 7;
    system.rateOverTime = 100.0f;
    Run(system, 1.0f);
    // The rate alone would give about 100 particles in this second.
    EXPECT_EQ(system.particleCount(), 7);
}

} // namespace
