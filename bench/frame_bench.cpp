// The cost of one headless frame: empty, and with objects whose components all have an Update.
#include "runtime/testing/TestHost.h"
#include "runtime/time/Time.h"

#include <benchmark/benchmark.h>

namespace {

struct Spinner : Runtime::Cloneable<Spinner> {
    void Update() override {
        transform().Rotate(glm::angleAxis(Runtime::Time::deltaTime(), glm::vec3(0, 1, 0)));
    }
};

void EmptyFrame(benchmark::State& state) {
    Runtime::TestHost host;
    for (auto _ : state)
        host.app().RunFrame();
}
BENCHMARK(EmptyFrame);

void FrameWithUpdatingObjects(benchmark::State& state) {
    Runtime::TestHost host;
    for (int i = 0; i < state.range(0); ++i)
        host.world().CreateGameObject("Spinner").AddComponent<Spinner>();
    for (auto _ : state)
        host.app().RunFrame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FrameWithUpdatingObjects)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
