/*
 * Runs the same random world twice from one seed and compares a hash of the outcome, then checks
 * that another seed gives a different one. RunField builds sixteen wandering objects, lets the app
 * run and hands the world to StateHash. Moving, spawning and dying draw on one global generator,
 * so a single extra draw changes what follows.
 */
#include "runtime/random/Random.h"
#include "runtime/testing/TestHost.h"
#include "runtime/time/Time.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

namespace {

using Runtime::Random;

// Wanders at a random speed, now and then spawns a copy of itself or dies.
struct Wanderer : Runtime::Cloneable<Wanderer> {
    glm::vec3 velocity{0.0f};
    void Start() override { velocity = Random::Global().onUnitSphere() * Random::Global().Range(0.5f, 2.0f); }
    void Update() override {
        transform().Translate(velocity * Runtime::Time::deltaTime());
        const int roll = Random::Global().Range(0, 400);
        // The cap keeps copies of copies from growing without limit; at 64 objects a roll of 0
        // does nothing.
        if (roll == 0 && gameObject().world().objectCount() < 64)
            Runtime::Instantiate(*this).transform().SetPosition(Random::Global().insideUnitSphere() * 10.0f);
        else if (roll == 1)
            Runtime::Destroy(&gameObject());
    }
};

std::uint64_t Mix(std::uint64_t hash, std::uint64_t value) {
    return (hash ^ value) * 0x100000001b3ULL;
}

std::uint64_t StateHash(Runtime::World& world) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const auto& object : world.gameObjects()) {
        for (char c : object->name())
            hash = Mix(hash, static_cast<unsigned char>(c));
        const glm::vec3 p = object->transform().position();
        for (float v : {p.x, p.y, p.z})
            hash = Mix(hash, std::bit_cast<std::uint32_t>(v));
    }
    // Takes one more number from the generator, so runs that drew different amounts differ even
    // when their objects match.
    return Mix(hash, Random::Global().NextUInt64());
}

std::uint64_t RunField(std::uint64_t seed) {
    Runtime::TestHost host(seed);
    const int scene = host.scenes().AddScene("Field", [](Runtime::World& world) {
        for (int i = 0; i < 16; ++i)
            world.CreateGameObject("W" + std::to_string(i)).AddComponent<Wanderer>();
    });
    host.scenes().LoadScene(scene);
    host.app().Run(600);
    // Clears out objects that are destroyed but not yet removed, before the hash walks the list.
    host.app().world().CollectDestroyed();
    return StateHash(host.world());
}

TEST(DeterminismTest, SameSeedGivesTheSameStateHash) {
    const std::uint64_t first = RunField(1234);
    EXPECT_EQ(first, RunField(1234));
    EXPECT_NE(first, RunField(1235));
}

} // namespace
