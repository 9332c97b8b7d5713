/*
 * Supplies wall time in 100 ns ticks and holds the single installed clock that callers read. A
 * reference from `CurrentClock` is tied to the clock installed at that moment, so ask again after
 * a replacement.
 */
#include "runtime/time/Clock.h"

#include <chrono>
#include <ctime>

namespace Runtime {
namespace {

std::shared_ptr<const Clock>& Installed() {
    static std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

} // namespace

Ticks SystemClock::UtcNow() const {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return kUnixEpochTicks +
           std::chrono::duration_cast<std::chrono::duration<Ticks, std::ratio<1, 10'000'000>>>(sinceEpoch)
               .count();
}

Ticks SystemClock::LocalNow() const {
    const Ticks utc = UtcNow();
    const std::time_t seconds = static_cast<std::time_t>((utc - kUnixEpochTicks) / kTicksPerSecond);
    std::tm local{};
    localtime_r(&seconds, &local);
    // `tm_gmtoff` is seconds east of UTC, so UTC+2 adds 7200 * 10,000,000 ticks.
    return utc + static_cast<Ticks>(local.tm_gmtoff) * kTicksPerSecond;
}

const Clock& CurrentClock() {
    return *Installed();
}

void SetCurrentClock(std::shared_ptr<const Clock> clock) {
    Installed() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

} // namespace Runtime
