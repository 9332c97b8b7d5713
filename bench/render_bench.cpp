/*
 * Measures whole offscreen frames, from submitting a prepared scene to having its pixels in
 * memory. The scene is built once and rendered again unchanged in every iteration, so building it
 * costs nothing in the result. Both benchmarks share one runner; the second also lays out and
 * collects a list screen inside the timed loop, and the difference between the two is the price of
 * the interface. Without a renderer the run is skipped with the error text.
 */
#include "bench/ListScreen.h"
#include "runtime/render/RendererFactory.h"
#include "runtime/ui/UiDrawList.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <memory>
#include <string>

namespace {

constexpr glm::ivec2 kScreen{720, 1280};

// 1 000 lit primitives of every shape on a 40 x 25 grid, in fog.
Runtime::RenderFrame FrameOf1000LitPrimitives() {
    Runtime::RenderFrame frame;
    Runtime::CameraView camera;
    camera.position = {0, 0, -40};
    frame.cameras.push_back(camera);
    for (int i = 0; i < 1000; ++i) {
        Runtime::MeshDraw draw;
        draw.mesh = Runtime::GetPrimitiveMesh(static_cast<Runtime::PrimitiveType>(i % 4));
        // The grid is roughly centred on the origin: i = 999 lands at x = 19, y = 11.5, z = 5.
        // Depths run from 0 to 6, so the meshes are 40 to 46 units from the camera along z,
        // between the 30 and 60 given to the fog.
        const glm::vec3 position{static_cast<float>(i % 40) - 20.0f, static_cast<float>(i / 40) - 12.5f,
                                 static_cast<float>(i % 7)};
        draw.localToWorld = glm::scale(glm::translate(glm::mat4(1.0f), position), glm::vec3(0.8f));
        // Red takes five even steps, 0.2, 0.35, 0.5, 0.65 and 0.8.
        draw.color = {0.2f + 0.6f * static_cast<float>(i % 5) / 4.0f, 0.5f, 0.8f, 1.0f};
        frame.meshes.push_back(draw);
    }
    frame.settings.fog = {true, {0.5f, 0.6f, 0.7f, 1}, 30.0f, 60.0f};
    return frame;
}

// One headless frame (software GL) read back as a screenshot would be; with `uiElements`, a list
// screen of that many elements is laid out and drawn over the scene in the same frame.
void RunHeadlessFrames(benchmark::State& state, int uiElements) {
    std::string error;
    auto renderer = Runtime::CreateHeadlessRenderer(kScreen, &error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    Runtime::RenderFrame frame = FrameOf1000LitPrimitives();
    Runtime::World world;
    Runtime::UI::UiDrawList ui;
    if (uiElements > 0) {
        Bench::BuildListScreen(world, uiElements);
        // The frame keeps a pointer to the local list, so it is set once and sees what DrawAll
        // collects in each iteration.
        frame.ui = &ui;
    }
    for (auto _ : state) {
        if (uiElements > 0)
            Runtime::UI::Canvas::DrawAll(world, glm::vec2(kScreen), ui);
        renderer->Render(frame);
        // Reading back belongs in the timing: GL may queue its work, and the pixels can't be
        // returned until the drawing is done.
        auto pixels = renderer->ReadPixels();
        benchmark::DoNotOptimize(pixels);
    }
    state.counters["triangles"] = renderer->LastFrameStats().triangles;
}

void BM_HeadlessFrameOf1000LitPrimitives(benchmark::State& state) {
    RunHeadlessFrames(state, 0);
}
BENCHMARK(BM_HeadlessFrameOf1000LitPrimitives)->Unit(benchmark::kMillisecond);

void BM_HeadlessFrameOf1000LitPrimitivesAnd300UiElements(benchmark::State& state) {
    RunHeadlessFrames(state, 300);
}
BENCHMARK(BM_HeadlessFrameOf1000LitPrimitivesAnd300UiElements)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
