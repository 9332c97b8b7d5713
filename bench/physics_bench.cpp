// The cost of one fixed physics step of a busy scene (200 bodies: falling boxes and balls on a
// ground with a few kinematic cars driving through), and of the aim sweep the player's gunners cast
// every step through it.
#include <memory>

#include <benchmark/benchmark.h>

#include "runtime/physics/PhysicsWorld.h"

namespace {

using namespace Runtime;

constexpr int kBodies = 200;
constexpr int kCars = 8;
constexpr float kStep = 1.0f / 50.0f;
constexpr int kStepsPerScene = 250; // a fresh scene before everything has come to rest

struct Scene {
    // The world is declared before the handles because the constructor body creates every body in
    // it and stores the cars' ids for Drive.
    PhysicsWorld world;
    BodyId cars[kCars];

    Scene() {
        BodyDesc ground;
        ground.shape = ColliderShape::Box({200, 1, 40});
        ground.position = {0, -0.5f, 0};
        (void)world.CreateBody(ground);
        for (int i = 0; i < kCars; ++i) {
            BodyDesc car;
            car.type = BodyType::Kinematic;
            car.shape = ColliderShape::Box({2, 1, 4});
            car.position = {-40.0f + 10.0f * static_cast<float>(i), 0.5f,
                            static_cast<float>(i % 3) * 4.0f - 4.0f};
            cars[i] = world.CreateBody(car);
        }
        // The remainder after the cars and the ground: 200 - 8 - 1 = 191 dynamic bodies, so the
        // total is kBodies exactly.
        for (int i = 0; i < kBodies - kCars - 1; ++i) {
            BodyDesc body;
            body.type = BodyType::Dynamic;
            body.shape = i % 3 == 0 ? ColliderShape::Sphere(0.4f) : ColliderShape::Box({0.8f, 0.8f, 0.8f});
            // Bodies fill layers of 12 along x by 3 along z, 36 to a layer, each layer 1.2 higher.
            // The last one, i = 190, is in column 10, row 0, layer 5, which puts it at x = 5.0, y
            // = 7.0, z = -1.1.
            body.position = {static_cast<float>(i % 12) * 1.1f - 6.0f,
                             1.0f + static_cast<float>(i / 36) * 1.2f,
                             static_cast<float>((i / 12) % 3) * 1.1f - 1.1f};
            body.layer = i % 4;
            (void)world.CreateBody(body);
        }
    }

    void Drive(int step) {
        for (int i = 0; i < kCars; ++i) {
            // The start position from the constructor plus 0.2 per step, which is 10 units a
            // second at 50 steps a second. Step 0 asks for the place where the car already is.
            const float x = -40.0f + 10.0f * static_cast<float>(i) + 0.2f * static_cast<float>(step);
            world.MoveKinematic(cars[i], {x, 0.5f, static_cast<float>(i % 3) * 4.0f - 4.0f},
                                glm::quat(1, 0, 0, 0));
        }
    }
};

void BM_PhysicsStep200Bodies(benchmark::State& state) {
    auto scene = std::make_unique<Scene>();
    int step = 0;
    for (auto _ : state) {
        if (step == kStepsPerScene) {
            state.PauseTiming();
            scene = std::make_unique<Scene>();
            // The counter goes back with the scene. Left at 250, the first Drive would ask the new
            // cars to jump 50 units in one step.
            step = 0;
            state.ResumeTiming();
        }
        scene->Drive(step++);
        scene->world.Step(kStep);
        benchmark::DoNotOptimize(scene->world.Events().size());
    }
    state.SetItemsProcessed(state.iterations() * kBodies);
}
BENCHMARK(BM_PhysicsStep200Bodies);

void BM_AimSweepThrough200Bodies(benchmark::State& state) {
    Scene scene;
    // Lets the pile fall for 0.6 s of simulated time. The timed loop takes no steps, so each sweep
    // meets the same arrangement.
    for (int i = 0; i < 30; ++i)
        scene.world.Step(kStep);
    RaycastHit hits[64];
    for (auto _ : state) {
        // The sweep starts left of the pile and sinks 0.02 per unit of x, so it is at height 1.1
        // when it passes x = 0.
        const std::size_t count = scene.world.SphereCast({-20, 1.5f, 0}, 0.1f, {1, -0.02f, 0}, hits, 200.0f);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_AimSweepThrough200Bodies);

} // namespace

BENCHMARK_MAIN();
