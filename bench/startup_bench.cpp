// Framework start-up to initialized and shut-down, headless, with the services the core module
// registers and the shipped configuration document; and whole headless runs of the rovanto
// program to its first frame, with and without a screenshot, with each run's peak memory.
#include "core/Core.h"
#include "core/reflection/CoreTypes.h"
#include "core/utility/ThreadUtility.h"
#include "runtime/base/Log.h"
#include "runtime/testing/TestHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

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

namespace fs = std::filesystem;

// The rovanto program of the same build: <build>/app/rovanto beside <build>/bench/.
fs::path ProgramPath() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return self.parent_path().parent_path() / "app" / "rovanto";
}

// One run to its end: its exit status, peak resident memory in KiB and processor time in seconds,
// or false if it could not run.
bool RunOnce(const std::vector<std::string>& args, int& status, long& peakKiB, double& cpuSeconds) {
    std::vector<char*> argv;
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    peakKiB = usage.ru_maxrss;
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return true;
}

// Argument: 1 with --screenshot (the only frame drawn, offscreen), 0 without (nothing drawn, no GL).
void HeadlessRunToFirstFrame(benchmark::State& state) {
    const bool screenshot = state.range(0) != 0;
    const fs::path program = ProgramPath();
    if (!fs::exists(program)) {
        state.SkipWithError("the rovanto program is not built");
        return;
    }
    const fs::path folder = fs::temp_directory_path() / ("rovanto_startup_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::vector<std::string> args{program.string(), "--headless",  "--frames", "1", "--log-level", "none",
                                  "--data-dir",     (folder / "data").string()};
    if (screenshot) {
        args.emplace_back("--screenshot");
        args.push_back((folder / "frame.png").string());
    }
    // The child's processor time is reported beside the wall time, which a busy machine inflates.
    long peakKiB = 0;
    double cpuSeconds = 0.0;
    for (auto _ : state) {
        int status = 0;
        long runPeak = 0;
        double runCpu = 0.0;
        if (!RunOnce(args, status, runPeak, runCpu) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the run failed");
            break;
        }
        peakKiB = std::max(peakKiB, runPeak);
        cpuSeconds += runCpu;
    }
    state.counters["peak_MB"] = static_cast<double>(peakKiB) / 1024.0;
    state.counters["cpu_ms"] = benchmark::Counter(cpuSeconds * 1000.0, benchmark::Counter::kAvgIterations);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
BENCHMARK(HeadlessRunToFirstFrame)->ArgName("screenshot")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
