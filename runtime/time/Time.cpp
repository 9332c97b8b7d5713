/*
 * Holds the run's frame clock in one shared state that the loop writes and the rest of the game
 * reads. `BeginFrame` adds the frame to scaled and unscaled time, then `BeginFixedStep` is
 * repeated until it returns false, and `EndFixedSteps` closes the phase. Between those calls
 * `time` and `deltaTime` answer with fixed-step values.
 */
#include "runtime/time/Time.h"

#include "runtime/base/Log.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace Runtime {
namespace {

std::function<double()> SteadyClockSinceNow() {
    const auto start = std::chrono::steady_clock::now();
    return [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
}

struct TimeState {
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    double time = 0.0;
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    std::int64_t frameCount = 0;
    bool inFixedStep = false;
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int targetFrameRate = -1;
    bool runInBackground = false;
    std::function<double()> realtime = SteadyClockSinceNow();
};

TimeState& State() {
    static TimeState state;
    return state;
}

} // namespace

float Time::deltaTime() {
    const auto& s = State();
    return s.inFixedStep ? s.fixedDeltaTime : s.deltaTime;
}
float Time::unscaledDeltaTime() {
    return State().unscaledDeltaTime;
}
double Time::time() {
    const auto& s = State();
    return s.inFixedStep ? s.fixedTime : s.time;
}
double Time::unscaledTime() {
    return State().unscaledTime;
}
double Time::fixedTime() {
    return State().fixedTime;
}
double Time::realtimeSinceStartup() {
    return State().realtime();
}
std::int64_t Time::frameCount() {
    return State().frameCount;
}
bool Time::inFixedTimeStep() {
    return State().inFixedStep;
}

float Time::timeScale() {
    return State().timeScale;
}
void Time::SetTimeScale(float scale) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(scale >= 0.0f)) {
        WriteLog(LogLevel::Error, "Time scale must be 0 or more; " + std::to_string(scale) + " was refused.");
        return;
    }
    State().timeScale = scale;
}
float Time::fixedDeltaTime() {
    return State().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float seconds) {
    if (!(seconds > 0.0f)) {
        WriteLog(LogLevel::Error,
                 "The fixed time step must be positive; " + std::to_string(seconds) + " was refused.");
        return;
    }
    State().fixedDeltaTime = seconds;
}
float Time::maximumDeltaTime() {
    return State().maximumDeltaTime;
}
void Time::SetMaximumDeltaTime(float seconds) {
    if (seconds > 0.0f)
        State().maximumDeltaTime = seconds;
}
int Time::targetFrameRate() {
    return State().targetFrameRate;
}
void Time::SetTargetFrameRate(int framesPerSecond) {
    State().targetFrameRate = framesPerSecond;
}
bool Time::runInBackground() {
    return State().runInBackground;
}
void Time::SetRunInBackground(bool run) {
    State().runInBackground = run;
}

void Time::Reset() {
    // Also drops a custom real-time source: the new state counts from zero on the steady clock.
    State() = TimeState{};
}

void Time::BeginFrame(double unscaledSeconds) {
    auto& s = State();
    ++s.frameCount;
    s.unscaledDeltaTime = static_cast<float>(unscaledSeconds);
    s.unscaledTime += unscaledSeconds;
    // The cap comes before the scale: a 2 s stall at scale 0.5 with a cap of 1/3 s advances game
    // time by about 0.167 s, while unscaled time gets the full 2 s.
    s.deltaTime = std::min(s.unscaledDeltaTime, s.maximumDeltaTime) * s.timeScale;
    s.time += s.deltaTime;
}

bool Time::BeginFixedStep() {
    auto& s = State();
    // Fixed time never passes game time. With steps of 0.02 and game time at 0.05, steps run at
    // 0.02 and 0.04; 0.06 waits for a later frame.
    if (s.fixedTime + s.fixedDeltaTime > s.time)
        return false;
    s.fixedTime += s.fixedDeltaTime;
    // Stays set after a false return as well; only `EndFixedSteps` or `Reset` clears it.
    s.inFixedStep = true;
    return true;
}

void Time::EndFixedSteps() {
    State().inFixedStep = false;
}

void Time::SetRealtimeSource(std::function<double()> secondsSinceStartup) {
    // Due times of pending delays are readings of this source, so a new source should continue
    // from the old one's value while waits are pending.
    State().realtime = secondsSinceStartup ? std::move(secondsSinceStartup) : SteadyClockSinceNow();
}

} // namespace Runtime
