#pragma once

#include <cstdint>
#include <memory>

namespace Runtime {

// Wall time as ticks of 100 ns since 0001-01-01 00:00:00 (the stored date format).
using Ticks = std::int64_t;
inline constexpr Ticks kTicksPerSecond = 10'000'000;
inline constexpr Ticks kTicksPerDay = 86'400 * kTicksPerSecond;
// 1970-01-01 00:00:00 UTC.
inline constexpr Ticks kUnixEpochTicks = 621'355'968'000'000'000;

// Where wall time comes from. Game code asks `CurrentClock()`, never the OS, so tests and
// headless runs can put the date where they need it.
class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual Ticks UtcNow() const = 0;
    // UTC plus the local zone's offset at that moment.
    [[nodiscard]] virtual Ticks LocalNow() const = 0;
};

// The operating system's clock and time zone.
class SystemClock final : public Clock {
public:
    [[nodiscard]] Ticks UtcNow() const override;
    [[nodiscard]] Ticks LocalNow() const override;
};

// A clock that moves only when told to. Starts at 2024-01-01 00:00:00 UTC unless given a time.
class VirtualClock final : public Clock {
public:
    static constexpr Ticks kDefaultStart = 638'396'640'000'000'000; // 2024-01-01 00:00:00 UTC

    explicit VirtualClock(Ticks utcNow = kDefaultStart, Ticks localOffset = 0)
        : utcNow_(utcNow), localOffset_(localOffset) {}

    [[nodiscard]] Ticks UtcNow() const override { return utcNow_; }
    [[nodiscard]] Ticks LocalNow() const override { return utcNow_ + localOffset_; }

    void Set(Ticks utcNow) { utcNow_ = utcNow; }
    void SetLocalOffset(Ticks offset) { localOffset_ = offset; }
    void Advance(Ticks ticks) { utcNow_ += ticks; }
    void AdvanceSeconds(double seconds) { utcNow_ += static_cast<Ticks>(seconds * kTicksPerSecond); }
    void AdvanceDays(double days) { utcNow_ += static_cast<Ticks>(days * kTicksPerDay); }

private:
    Ticks utcNow_;
    Ticks localOffset_;
};

// The clock of this run: the system clock unless one was set (nullptr restores it).
[[nodiscard]] const Clock& CurrentClock();
void SetCurrentClock(std::shared_ptr<const Clock> clock);

} // namespace Runtime
