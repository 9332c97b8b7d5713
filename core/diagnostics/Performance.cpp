/*
 * Keeps one stopwatch per string key in a map that lives as long as the program, and reports times
 * from it in 100-nanosecond ticks. StartExecution puts a fresh running stopwatch under the key,
 * EndExecution folds the running span into its total and logs it, and the two TryGet methods read
 * the total back, even while the stopwatch still runs. The map has no lock, so all calls must stay
 * on one thread.
 */
#include "core/diagnostics/Performance.h"

#include "core/logging/Log.h"
#include "core/text/Format.h"
#include "runtime/base/Log.h"

namespace Velmora::Diagnostics {

std::int64_t Performance::Stopwatch::Ticks() const {
    const auto total = running ? elapsed + (std::chrono::steady_clock::now() - started) : elapsed;
    // The cast cuts off what is below a tick: 1,250 ns gives 12, not 12.5.
    return std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(total)
        .count();
}

std::map<std::string, Performance::Stopwatch, std::less<>>& Performance::RegisteredExecutions() {
    static std::map<std::string, Stopwatch, std::less<>> executions;
    return executions;
}

void Performance::StartExecution(std::string_view key) {
    auto& executions = RegisteredExecutions();
    // The transparent comparator std::less<> lets the view be looked up directly; a string is
    // allocated only when a key is first inserted.
    auto found = executions.find(key);
    if (found == executions.end())
        found = executions.emplace(std::string(key), Stopwatch{}).first;
    // Replaces the whole stopwatch, so time from an earlier run of the key is dropped, not added
    // to.
    found->second = Stopwatch{std::chrono::steady_clock::now(), {}, true};
}

void Performance::EndExecution(std::string_view key) {
    auto& executions = RegisteredExecutions();
    const auto found = executions.find(key);
    if (found == executions.end()) {
        if (Log::IsCreated())
            Log::InfoFormat("{0} The key \"{1}\" not being currently measured. ignoring", preamble, key);
        return;
    }
    auto& watch = found->second;
    // A second end without a new start skips this and logs the same total again.
    if (watch.running) {
        watch.elapsed += std::chrono::steady_clock::now() - watch.started;
        watch.running = false;
    }
    const std::int64_t ticks = watch.Ticks();
    // 10,000 ticks make a millisecond and the remainder is dropped: 25,000 ticks log as 2 ms.
    const std::int64_t milliseconds = ticks / 10'000;
    // The logger's own construction may be what is being timed.
    if (!Log::IsCreated()) {
        Runtime::WriteLog(Runtime::LogLevel::Info, Format("{0} Execution of \"{1}\" took {2} ms ({3} ticks)",
                                                          preamble, key, milliseconds, ticks));
        return;
    }
    Log::InfoFormat("{0} Execution of \"{1}\" took {2} ms ({3} ticks)", preamble, key, milliseconds, ticks);
}

bool Performance::TryGetExecutionTimeTicks(std::string_view key, std::int64_t& ticks) {
    const auto& executions = RegisteredExecutions();
    const auto found = executions.find(key);
    if (found == executions.end()) {
        Log::InfoFormat("{0} The key \"{1}\" has not been measured", preamble, key);
        ticks = 0;
        return false;
    }
    ticks = found->second.Ticks();
    return true;
}

bool Performance::TryGetExecutionTimeSeconds(std::string_view key, float& seconds) {
    std::int64_t ticks = 0;
    if (!TryGetExecutionTimeTicks(key, ticks)) {
        seconds = 0.0F;
        return false;
    }
    seconds = static_cast<float>(static_cast<double>(ticks) / 10'000'000.0);
    return true;
}

} // namespace Velmora::Diagnostics
