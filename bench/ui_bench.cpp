/*
 * Times the interface code on the processor with a list screen of 500 elements and no renderer.
 * The three benchmarks cover growing parts of the work: layout alone, layout with collecting the
 * draw list, and pointer input. Each builds its world once before the loop, so the cost of
 * creating objects is left out.
 */
#include "bench/ListScreen.h"
#include "runtime/objects/World.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Runtime::UI;

void BM_LayoutOf500Elements(benchmark::State& state) {
    Runtime::World world;
    Canvas& canvas = Bench::BuildListScreen(world, 500);
    // The canvas's first child; reading its matrix after each layout keeps the result in use.
    const RectTransform& column = RectOf(canvas.transform().GetChild(0).gameObject());
    for (auto _ : state) {
        canvas.UpdateLayout();
        benchmark::DoNotOptimize(column.WorldMatrix());
    }
}
BENCHMARK(BM_LayoutOf500Elements);

void BM_LayoutAndDrawOf500Elements(benchmark::State& state) {
    Runtime::World world;
    Bench::BuildListScreen(world, 500);
    UiDrawList list;
    for (auto _ : state) {
        Canvas::DrawAll(world, {1080, 2340}, list);
        benchmark::DoNotOptimize(list.Vertices().data());
    }
}
BENCHMARK(BM_LayoutAndDrawOf500Elements);

// Each pointer event lays the canvas out before its hit test, so a tap is two layouts and two
// raycasts.
void BM_TapOn500Elements(benchmark::State& state) {
    Runtime::World world;
    Bench::BuildListScreen(world, 500);
    auto& events = world.CreateGameObject("EventSystem").AddComponent<EventSystem>();
    for (auto _ : state) {
        // Down and up share one pointer id and one position, so every iteration is a complete tap
        // and leaves no press open for the next.
        events.Pointer(Runtime::PointerPhase::Down, 0, {540, 1170});
        events.Pointer(Runtime::PointerPhase::Up, 0, {540, 1170});
    }
}
BENCHMARK(BM_TapOn500Elements);

} // namespace

BENCHMARK_MAIN();
