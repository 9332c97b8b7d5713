// The level flow headless: a frame of an encounter with six enemies (the frame alone, and with the
// scene and interface collected for a renderer that draws nothing), and the worst single frame
// of a level start, from the menu's tap until the first encounter plays (the level's enemies are
// made one encounter per frame). Each run is the shipped game in the combat sandbox.
#include <algorithm>
#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>

#include "game/actors/EnemyController.h"
#include "game/actors/VehicleController.h"
#include "runtime/objects/World.h"
#include "runtime/render/NullRenderer.h"
#include "runtime/render/SceneRenderer.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/UiDrawList.h"
#include "runtime/ui/UiDriver.h"
#include "tests/game/support/CombatSandbox.h"

namespace {

using GameTesting::CombatSandbox;
using Clock = std::chrono::steady_clock;

constexpr glm::vec2 kDrawSize{540.0f, 960.0f};

void RunSixEnemyFrames(benchmark::State& state, bool collect) {
    CombatSandbox sandbox(GameTesting::BusyLevel(6), 7);
    if (!sandbox.Start()) {
        state.SkipWithError("the sandbox did not start");
        return;
    }
    sandbox.FingerDown({CombatSandbox::kScreen.x * 0.5f, CombatSandbox::kScreen.y * 0.6f});
    if (Game::EnemyController* first = sandbox.Controller().EncounterEnemies(0).at(0))
        (void)sandbox.DragCrosshairTo(first->FirstVehicle()->GetShootingTarget()->position(), 20);
    sandbox.SetRecording(false);
    sandbox.Frames(60);
    Runtime::NullRenderer renderer{glm::ivec2(kDrawSize)};
    Runtime::UI::UiDrawList ui;
    Runtime::World& world = sandbox.game.host->world();
    for (auto _ : state) {
        sandbox.game.host->app().RunFrame();
        if (collect) {
            Runtime::UI::Canvas::DrawAll(world, kDrawSize, ui);
            Runtime::SceneRenderer(renderer).Render(world, &ui);
        }
    }
    state.counters["in_state_playing"] =
        sandbox.Controller().currentGameState == Game::GameState::Playing ? 1.0 : 0.0;
}

void BM_EncounterOfSixEnemiesFrame(benchmark::State& state) { RunSixEnemyFrames(state, false); }
void BM_EncounterOfSixEnemiesFrameNullRenderer(benchmark::State& state) { RunSixEnemyFrames(state, true); }

// Each iteration: a new game at its menu (not timed), then the tap and every frame until the
// first encounter plays; the iteration's time is its slowest frame.
void BM_LevelStartWorstFrame(benchmark::State& state) {
    double worstOfAll = 0.0;
    double frames = 0.0;
    for (auto _ : state) {
        CombatSandbox sandbox(GameTesting::EveryKindLevel(), 7);
        if (!sandbox.game.Start()) {
            state.SkipWithError("the game did not start");
            return;
        }
        sandbox.SetRecording(false);
        auto* events = sandbox.game.host->world().FindObjectOfType<Runtime::UI::EventSystem>();
        (void)Runtime::UI::Canvas::LayoutAll(sandbox.game.host->world(), CombatSandbox::kScreen);
        if (events == nullptr || !Runtime::UI::UiDriver(*events).Click("Canvas/MenuHud/TapToPlay")) {
            state.SkipWithError("no tap to play");
            return;
        }
        double worst = 0.0;
        int count = 0;
        while (sandbox.Controller().currentGameState != Game::GameState::Playing && count < 1200) {
            const auto start = Clock::now();
            sandbox.game.host->app().RunFrame();
            worst = std::max(worst, std::chrono::duration<double>(Clock::now() - start).count());
            ++count;
        }
        state.SetIterationTime(worst);
        worstOfAll = std::max(worstOfAll, worst);
        frames += count;
    }
    state.counters["worst_ms"] = worstOfAll * 1000.0;
    state.counters["frames_to_play"] = frames / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

BENCHMARK(BM_EncounterOfSixEnemiesFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncounterOfSixEnemiesFrameNullRenderer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelStartWorstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
