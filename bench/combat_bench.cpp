// One headless frame of a busy encounter in the combat sandbox: the shipped game with the player's
// car and drone, N enemies with rifles (their hit points, and the player's, so high the fight goes
// on), the player's finger held on the first enemy, and 20 missiles in flight above the road.
// "Frame" is the frame alone (input, fixed steps with physics, updates, routines, tweens,
// particles); "NullRenderer" adds the scene and interface collected for a renderer that draws
// nothing; "SoftwareGl" draws them by software GL at half the phone's size and reads the frame
// back. Heap allocations are counted inside the frames only: "allocs/frame" with the missiles kept
// at 20 (each one launched, between frames, is an object made), "fire_allocs/frame" in the steady
// hit-scan fire of the same fight without missiles.
#include <array>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/AllocationCount.h"
#include "core/engine/SceneObjectTemplates.h"
#include "game/actors/EnemyController.h"
#include "game/actors/PlayerController.h"
#include "game/actors/VehicleController.h"
#include "game/weapons/Missile.h"
#include "runtime/objects/Ref.h"
#include "runtime/objects/World.h"
#include "runtime/render/NullRenderer.h"
#include "runtime/render/RendererFactory.h"
#include "runtime/render/SceneRenderer.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/UiDrawList.h"
#include "tests/game/support/CombatSandbox.h"

namespace {

using GameTesting::CombatSandbox;

constexpr int kMissiles = 20;
constexpr glm::vec2 kDrawSize{540.0f, 960.0f};

enum class Drawing { None, Null, SoftwareGl };

std::unique_ptr<CombatSandbox> BusyFight(int enemies) {
    auto sandbox = std::make_unique<CombatSandbox>(GameTesting::BusyLevel(enemies), 7);
    return sandbox->StartEndlessFight() ? std::move(sandbox) : nullptr;
}

// Missiles launched from above the player along the road, high over everything, so each flies
// its five seconds; a new one where one has gone. How many were launched.
class MissilesInFlight {
public:
    int TopUp(CombatSandbox& sandbox) {
        if (template_ == nullptr) {
            const auto* found = Velmora::Engine::SceneObjectTemplates::Load("Prefabs/Projectiles/Missile");
            template_ = found != nullptr ? found->GetComponent<Game::Missile>() : nullptr;
            if (template_ == nullptr)
                return 0;
        }
        int launched = 0;
        for (std::size_t i = 0; i < missiles_.size(); ++i) {
            if (const Game::Missile* missile = missiles_[i].Get(); missile != nullptr && !missile->exploded)
                continue;
            const glm::vec3 car = sandbox.Player().FirstVehicle()->transform().position();
            const float lane = static_cast<float>(i);
            const glm::vec3 from = car + glm::vec3(0.0f, 40.0f + lane, -10.0f + lane);
            Game::Missile& made = Runtime::Instantiate(*template_);
            made.transform().SetPosition(from);
            made.SetData(10.0f, from + glm::vec3(-400.0f, 0.0f, 0.0f), Game::CameraType::Back,
                         Game::EncounterType::Normal);
            missiles_[i] = &made;
            ++launched;
        }
        return launched;
    }

private:
    const Game::Missile* template_ = nullptr;
    std::array<Runtime::Ref<Game::Missile>, kMissiles> missiles_;
};

void RunBusyFrames(benchmark::State& state, Drawing drawing, bool missiles) {
    const int enemies = static_cast<int>(state.range(0));
    auto sandbox = BusyFight(enemies);
    if (!sandbox) {
        state.SkipWithError("the sandbox did not start");
        return;
    }
    std::unique_ptr<Runtime::IRenderer> renderer;
    if (drawing == Drawing::Null)
        renderer = std::make_unique<Runtime::NullRenderer>(glm::ivec2(kDrawSize));
    if (drawing == Drawing::SoftwareGl) {
        std::string error;
        renderer = Runtime::CreateHeadlessRenderer(glm::ivec2(kDrawSize), &error);
        if (!renderer) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    Runtime::World& world = sandbox->game.host->world();
    Runtime::UI::UiDrawList ui;
    const auto frame = [&] {
        sandbox->game.host->app().RunFrame();
        if (renderer) {
            Runtime::UI::Canvas::DrawAll(world, kDrawSize, ui);
            Runtime::SceneRenderer(*renderer).Render(world, &ui);
            if (drawing == Drawing::SoftwareGl)
                benchmark::DoNotOptimize(renderer->ReadPixels());
        }
    };
    MissilesInFlight inFlight;
    for (int i = 0; i < 30; ++i) {
        if (missiles)
            (void)inFlight.TopUp(*sandbox);
        frame();
    }
    long long frames = 0;
    long long launched = 0;
    long long allocated = 0;
    for (auto _ : state) {
        if (missiles)
            launched += inFlight.TopUp(*sandbox);
        const long long before = Bench::Allocations();
        frame();
        allocated += Bench::Allocations() - before;
        ++frames;
    }
    const auto per = [frames](double value) { return frames > 0 ? value / static_cast<double>(frames) : 0.0; };
    state.counters[missiles ? "allocs/frame" : "fire_allocs/frame"] = per(static_cast<double>(allocated));
    state.counters["launches/frame"] = per(static_cast<double>(launched));
    state.counters["in_flight"] = sandbox->ProjectilesInFlight();
    int alive = 0;
    for (Game::EnemyController* enemy : sandbox->Controller().EncounterEnemies(0))
        alive += enemy != nullptr && !enemy->isDestroyed ? 1 : 0;
    state.counters["enemies_alive"] = alive;
    state.counters["playing"] = sandbox->Controller().currentGameState == Game::GameState::Playing ? 1.0 : 0.0;
}

void BM_BusyEncounterFrame(benchmark::State& state) { RunBusyFrames(state, Drawing::None, true); }
void BM_BusyEncounterFrameNullRenderer(benchmark::State& state) { RunBusyFrames(state, Drawing::Null, true); }
void BM_BusyEncounterFrameSoftwareGl(benchmark::State& state) { RunBusyFrames(state, Drawing::SoftwareGl, true); }
void BM_BusyEncounterSteadyFire(benchmark::State& state) { RunBusyFrames(state, Drawing::None, false); }

void EnemyCounts(benchmark::internal::Benchmark* bench) {
    bench->ArgName("enemies")->Arg(5)->Arg(10)->Arg(12)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_BusyEncounterFrame)->Apply(EnemyCounts);
BENCHMARK(BM_BusyEncounterFrameNullRenderer)->Apply(EnemyCounts);
BENCHMARK(BM_BusyEncounterFrameSoftwareGl)->Apply(EnemyCounts);
BENCHMARK(BM_BusyEncounterSteadyFire)->ArgName("enemies")->Arg(12)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
