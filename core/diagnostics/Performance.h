#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace Velmora::Diagnostics {

// Times named sections of code and logs how long they took. Main thread.
class Performance {
public:
    static constexpr std::string_view preamble = "Performance:";

    // Restarts the key's stopwatch, or starts a new one.
    static void StartExecution(std::string_view key);
    // Stops the key's stopwatch (it stays registered) and logs the elapsed time.
    static void EndExecution(std::string_view key);
    // Elapsed time in 100-nanosecond ticks; false (with a log line) for a key never started.
    [[nodiscard]] static bool TryGetExecutionTimeTicks(std::string_view key, std::int64_t& ticks);
    [[nodiscard]] static bool TryGetExecutionTimeSeconds(std::string_view key, float& seconds);

private:
    struct Stopwatch {
        std::chrono::steady_clock::time_point started;
        std::chrono::steady_clock::duration elapsed{};
        bool running = false;
        [[nodiscard]] std::int64_t Ticks() const;
    };
    static std::map<std::string, Stopwatch, std::less<>>& RegisteredExecutions();
};

} // namespace Velmora::Diagnostics
