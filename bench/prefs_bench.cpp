// Cost of making N changed preferences durable, beside the least any durable write can cost: the
// same bytes written to one file and fsync'ed once.
#include "runtime/prefs/PreferencesStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Owns a fresh folder for one benchmark run. Both benchmarks declare it first, so it is destroyed
// last, after the store that was opened in it.
class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rovanto-bench-XXXXXX").string();
        // mkdtemp creates the folder and writes its real name over the X's in place. It therefore
        // needs a mutable buffer, and the path is taken from that buffer afterwards.
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path_ = pattern;
    }
    ~BenchFolder() {
        // With the error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::vector<std::string> Keys(std::int64_t count) {
    std::vector<std::string> keys;
    for (std::int64_t i = 0; i < count; ++i)
        keys.push_back("Game-Property-" + std::to_string(i));
    return keys;
}

// What a Save of these keys carries: each key with its kind and value.
std::string Payload(const std::vector<std::string>& keys, int value) {
    // One record is key, separator byte, decimal value and newline. "Game-Property-0" with the
    // value 7 takes 15 + 1 + 1 + 1 = 18 bytes.
    std::string bytes;
    const std::string text = std::to_string(value);
    for (const auto& key : keys)
        bytes.append(key).append("\x01").append(text).push_back('\n');
    return bytes;
}

void BM_PreferencesSave(benchmark::State& state) {
    BenchFolder folder;
    Runtime::PreferencesStore store;
    if (!store.Open(folder.Path())) {
        state.SkipWithError("cannot open the store");
        return;
    }
    const auto keys = Keys(state.range(0));
    int generation = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new number each iteration makes every key differ from what the last iteration saved.
        // Setting the values is kept out of the timing, which covers Save alone.
        ++generation;
        for (const auto& key : keys)
            store.SetInt(key, generation);
        state.ResumeTiming();
        if (!store.Save()) {
            state.SkipWithError("Save failed");
            return;
        }
    }
    // The size of the last generation stands for all iterations. Earlier payloads can be a little
    // shorter: going from 9 to 10 adds one byte per key.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Payload(keys, generation).size()));
}

void BM_RawFileWriteWithFsync(benchmark::State& state) {
    BenchFolder folder;
    const int fd = ::open((folder.Path() / "raw").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        state.SkipWithError("cannot open the file");
        return;
    }
    const auto keys = Keys(state.range(0));
    int generation = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string payload = Payload(keys, ++generation);
        bytes = payload.size();
        state.ResumeTiming();
        // Each iteration rewrites the file from offset 0, and the truncation drops any tail beyond
        // the payload. fsync comes last so that it covers both the data and the length; a short
        // write counts as a failure.
        if (::pwrite(fd, payload.data(), payload.size(), 0) != static_cast<ssize_t>(payload.size()) ||
            ::ftruncate(fd, static_cast<off_t>(payload.size())) != 0 || ::fsync(fd) != 0) {
            state.SkipWithError("write failed");
            // Leaves the loop rather than the function, so the descriptor is still closed below.
            break;
        }
    }
    ::close(fd);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

// Wall time is what counts here, since a thread waiting for the disk uses hardly any processor
// time.
BENCHMARK(BM_PreferencesSave)->Arg(1)->Arg(100)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawFileWriteWithFsync)
    ->Arg(1)
    ->Arg(100)
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
