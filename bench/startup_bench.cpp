// Framework start-up to initialized and shut-down, headless, with the services the core module
// registers and the shipped configuration document.
#include "core/Core.h"
#include "core/reflection/CoreTypes.h"
#include "core/utility/ThreadUtility.h"
#include "runtime/base/Log.h"
#include "runtime/testing/TestHost.h"

#include <benchmark/benchmark.h>

namespace {

void StartAndShutDown(benchmark::State& state) {
    Runtime::SetMinimumLogLevel(static_cast<int>(Runtime::LogLevel::Error) + 1);
    static Velmora::TypeRegistry types;
    static const bool registered = (Velmora::RegisterCoreTypes(types), true);
    (void)registered;
    Velmora::Utility::ThreadUtility::SetMainThreadId();
    Runtime::TestHost host;
    for (auto _ : state) {
        Velmora::Core::Reset(types);
        bool started = false;
        Velmora::Core::Initialize([&](bool succeeded) { started = succeeded; });
        Velmora::Core::Deinitialize();
        benchmark::DoNotOptimize(started);
    }
    Velmora::Core::Reset();
}
BENCHMARK(StartAndShutDown);

} // namespace

BENCHMARK_MAIN();
