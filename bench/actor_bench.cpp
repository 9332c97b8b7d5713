// The player's physics-step work with the finger down: the aim sweep through a scene of 30
// colliders (enemy bodies along and beside the aim, road pieces, a drone-side body) and the turn
// and shot request of two gunners. With firing/0 their start delay holds their fire, so only the
// aim is measured; firing/1 adds a hit-scan shot of each every step. Heap allocations are counted
// per step; the aim reuses one buffer made at construction, so its count must be 0.
#include <array>

#include <benchmark/benchmark.h>

#include "bench/AllocationCount.h"
#include "game/GameLayers.h"
#include "game/IGameController.h"
#include "game/IGameInput.h"
#include "game/actors/PlayerController.h"
#include "game/actors/VehicleController.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"
#include "game/weapons/Gunner.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "runtime/render/Camera.h"
#include "runtime/testing/TestHost.h"

namespace {

using namespace Game;

class BenchGame final : public IGameController {
public:
    Game::SaveData save;
    PlayerConfig config;
    [[nodiscard]] GameState GetCurrentGameState() const override { return GameState::Playing; }
    void ActorVehicleDestroyed(ActorController&, VehicleController&) override {}
    void SkipEncounter() override {}
    [[nodiscard]] Game::SaveData* GetSaveData() override { return &save; }
    void SaveData() override {}
    [[nodiscard]] const PlayerConfig* GetPlayerConfig() const override { return &config; }
    void ReportMissionProgress(MissionType, int) override {}
    void ReportMissionWeaponProgress(MissionType, int, std::string_view) override {}
    [[nodiscard]] IGameplayHud* GetGameplayHud() override { return nullptr; }
    [[nodiscard]] CameraType GetCurrentCameraType() const override { return CameraType::Back; }
};

struct Scene {
    Runtime::TestHost host;
    Runtime::Physics physics;
    BenchGame game;
    NullGameInput input;
    Runtime::Camera* camera = nullptr;
    PlayerController* player = nullptr;

    void AddCollider(glm::vec3 position, glm::vec3 size, int layer) {
        Runtime::GameObject& object = host.world().CreateGameObject("Collider");
        object.transform().SetPosition(position);
        object.SetLayer(layer);
        object.AddComponent<Runtime::BoxCollider>().SetSize(size);
    }

    Scene() {
        ApplyLayerCollisions(physics);
        camera = &host.world().CreateGameObject("Camera").AddComponent<Runtime::Camera>();
        camera->transform().SetPosition({0, 6, -12});
        Runtime::GameObject& object = host.world().CreateGameObject("Player");
        player = &object.AddComponent<PlayerController>();
        player->useAllGunners = true;
        player->hitLayerMask = LayerBit(Layers::EnemyVehicle) | LayerBit(Layers::EnemyVehicleParts) |
                               LayerBit(Layers::Default) | LayerBit(Layers::Water);
        Runtime::GameObject& car = host.world().CreateGameObject("Car");
        car.transform().SetParent(&object.transform(), false);
        car.AddComponent<VehicleController>();
        for (int i = 0; i < 2; ++i) {
            Runtime::GameObject& gunnerObject = host.world().CreateGameObject("Gunner");
            gunnerObject.transform().SetParent(&car.transform(), false);
            auto& gunner = gunnerObject.AddComponent<Gunner>();
            gunner.weaponData.weaponId = i == 0 ? "ak" : "minigun";
            gunner.startFireDelay = 1e9f;
        }
        // 30 colliders: enemies ahead on the aim line and beside it, their parts, road and water.
        for (int i = 0; i < 12; ++i)
            AddCollider({static_cast<float>(i % 3) * 3.0f - 3.0f, 0.5f, 10.0f + 4.0f * static_cast<float>(i / 3)},
                        {2, 1, 3}, Layers::EnemyVehicle);
        for (int i = 0; i < 8; ++i)
            AddCollider({static_cast<float>(i % 2) * 3.0f - 1.5f, 1.5f, 11.0f + 5.0f * static_cast<float>(i / 2)},
                        {0.5f, 0.8f, 0.5f}, Layers::EnemyVehicleParts);
        for (int i = 0; i < 8; ++i)
            AddCollider({0, -0.5f, 40.0f * static_cast<float>(i) - 40.0f}, {20, 1, 40}, Layers::Default);
        AddCollider({15, -0.6f, 30}, {10, 0.2f, 200}, Layers::Water);
        AddCollider({2, 1, 0}, {1, 1, 1}, Layers::PlayerVehicle);

        player->Initialize(&game, false);
        player->SetReferences(&input, camera);
        // The start delay holds every gunner's fire.
        for (const auto& gunner : player->gunners)
            gunner->ResetDelayTime();
        input.currentPoint = camera->WorldToScreenPoint({0, 0.5f, 14});
        input.dragging = true;
        host.RunFrames(3);
    }
};

void BM_PlayerPhysicsStepAimAmong30Colliders(benchmark::State& state) {
    Scene scene;
    if (state.range(0) != 0) {
        // Firing too: hit-scan shots every physics step (no trail pool, no vibration).
        scene.game.save.vibrations = false;
        for (const auto& gunner : scene.player->gunners) {
            gunner->startFireDelay = 0.0f;
            gunner->ResetDelayTime();
            gunner->weaponData.rateOfFire = 0.0f;
        }
    }
    scene.player->PhysicsStep(); // the first sweep sizes the physics' own scratch space
    long long steps = 0;
    const long long before = Bench::Allocations();
    for (auto _ : state) {
        scene.player->PhysicsStep();
        benchmark::DoNotOptimize(scene.player->aimPoint());
        ++steps;
    }
    const long long allocated = Bench::Allocations() - before;
    state.counters["allocs/step"] = steps > 0 ? static_cast<double>(allocated) / static_cast<double>(steps) : 0.0;
    state.counters["aim_z"] = scene.player->aimPoint().z;
}
BENCHMARK(BM_PlayerPhysicsStepAimAmong30Colliders)->ArgName("firing")->Arg(0)->Arg(1);

// The sweep alone, as the step casts it, for comparison.
void BM_AimSweepAmong30Colliders(benchmark::State& state) {
    Scene scene;
    std::array<Runtime::PhysicsHit, PlayerController::kAimHits> hits{};
    const glm::vec3 screen = scene.input.GetCurrentPoint();
    const Runtime::Ray ray = scene.camera->ScreenPointToRay({screen.x, screen.y});
    (void)scene.physics.SphereCast(ray.origin, PlayerController::kAimRadius, ray.direction, hits,
                                   PlayerController::kAimDistance, scene.player->hitLayerMask,
                                   Runtime::QueryTriggerInteraction::Ignore);
    long long steps = 0;
    const long long before = Bench::Allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.physics.SphereCast(ray.origin, PlayerController::kAimRadius, ray.direction,
                                                          hits, PlayerController::kAimDistance,
                                                          scene.player->hitLayerMask,
                                                          Runtime::QueryTriggerInteraction::Ignore));
        ++steps;
    }
    const long long allocated = Bench::Allocations() - before;
    state.counters["allocs/step"] = steps > 0 ? static_cast<double>(allocated) / static_cast<double>(steps) : 0.0;
}
BENCHMARK(BM_AimSweepAmong30Colliders);

} // namespace

BENCHMARK_MAIN();
