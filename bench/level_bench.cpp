// The level flow headless, on the shipped game: a frame of an encounter with six enemies in the
// combat sandbox (the frame alone, and with the scene and interface collected for a renderer that
// draws nothing); the worst single frame of each first-world level's start, from the menu's tap
// until the first encounter plays and a second beyond (the level's enemies are made one
// encounter per frame); and the level-flow bot's whole first world, as game time over wall time.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>

#include <benchmark/benchmark.h>

#include "runtime/objects/World.h"
#include "runtime/render/NullRenderer.h"
#include "runtime/render/SceneRenderer.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/UiDrawList.h"
#include "tests/bot/support/LevelBot.h"
#include "tests/game/support/CombatSandbox.h"
#include "tests/support/TempDir.h"

namespace {

using GameTesting::CombatSandbox;
using Clock = std::chrono::steady_clock;

constexpr glm::vec2 kDrawSize{540.0f, 960.0f};

void RunSixEnemyFrames(benchmark::State& state, bool collect) {
    CombatSandbox sandbox(GameTesting::BusyLevel(6), 7);
    if (!sandbox.StartEndlessFight()) {
        state.SkipWithError("the sandbox did not start");
        return;
    }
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
    state.counters["playing"] = sandbox.Controller().currentGameState == Game::GameState::Playing ? 1.0 : 0.0;
}

void BM_EncounterOfSixEnemiesFrame(benchmark::State& state) { RunSixEnemyFrames(state, false); }
void BM_EncounterOfSixEnemiesFrameNullRenderer(benchmark::State& state) { RunSixEnemyFrames(state, true); }

// The thread's processor time: on a shared machine a frame's wall time holds whatever else ran.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Each iteration: a new game at its menu on the shipped level (not timed), then the tap and every
// frame until its first encounter plays, and 60 more; the iteration's time is its slowest frame
// in processor time ("worst_wall_ms": the slowest in wall time).
void BM_LevelStartWorstFrame(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    double worstOfAll = 0.0;
    double worstWall = 0.0;
    double frames = 0.0;
    for (auto _ : state) {
        CombatSandbox sandbox(GameTesting::ShippedLevel(0, level), 7);
        if (!sandbox.ToMenu()) {
            state.SkipWithError("the game did not start");
            return;
        }
        sandbox.SetRecording(false);
        if (!sandbox.TapToPlay()) {
            state.SkipWithError("no tap to play");
            return;
        }
        double worst = 0.0;
        int count = 0;
        int afterPlaying = 0;
        while (afterPlaying < 60 && count < 1200) {
            const auto start = Clock::now();
            const double processor = ThreadSeconds();
            sandbox.game.host->app().RunFrame();
            worst = std::max(worst, ThreadSeconds() - processor);
            worstWall = std::max(worstWall, std::chrono::duration<double>(Clock::now() - start).count());
            ++count;
            if (sandbox.Controller().currentGameState == Game::GameState::Playing || afterPlaying > 0)
                ++afterPlaying;
        }
        if (afterPlaying == 0) {
            state.SkipWithError("the level never played");
            return;
        }
        state.SetIterationTime(worst);
        worstOfAll = std::max(worstOfAll, worst);
        frames += count - afterPlaying + 1;
    }
    state.counters["worst_ms"] = worstOfAll * 1000.0;
    state.counters["worst_wall_ms"] = worstWall * 1000.0;
    state.counters["frames_to_play"] =
        frames / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

// The bot from a new data folder through every level of the first world it can play; the time
// is the wall time of the whole run.
void BM_FirstWorldByBot(benchmark::State& state) {
    for (auto _ : state) {
        const Testing::TempDir data;
        const auto start = Clock::now();
        const Bot::WorldRun run = Bot::PlayFirstWorld(data.Path(), 7);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(wall);
        state.counters["game_s"] = run.gameSeconds;
        state.counters["wall_s"] = wall;
        state.counters["game_over_wall"] = wall > 0.0 ? run.gameSeconds / wall : 0.0;
        state.counters["levels"] = run.levels;
        state.counters["finished"] = run.ok ? 1.0 : 0.0;
        if (!run.ok)
            state.SetLabel("stopped: " + run.failure);
    }
}

BENCHMARK(BM_EncounterOfSixEnemiesFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncounterOfSixEnemiesFrameNullRenderer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelStartWorstFrame)
    ->ArgName("level")
    ->DenseRange(0, 11)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstWorldByBot)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
