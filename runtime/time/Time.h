#pragma once

#include <cstdint>
#include <functional>

namespace Runtime {

// Frame time of the run, main thread only. The app loop advances it (the functions under "Loop");
// everything else reads it. `Reset` gives the state of a fresh run (tests start from there).
//
// Scaled time (`time`, `deltaTime`) stops while `timeScale` is 0; unscaled and real time go on.
// Inside a fixed step `deltaTime` is `fixedDeltaTime` and `time` is the fixed step's time.
class Time {
public:
    [[nodiscard]] static float deltaTime();
    [[nodiscard]] static float unscaledDeltaTime();
    [[nodiscard]] static double time();
    [[nodiscard]] static double unscaledTime();
    [[nodiscard]] static double fixedTime();
    [[nodiscard]] static double realtimeSinceStartup();
    [[nodiscard]] static std::int64_t frameCount();
    [[nodiscard]] static bool inFixedTimeStep();

    [[nodiscard]] static float timeScale();
    // Negative scales are refused (error line); 0 stops game time.
    static void SetTimeScale(float scale);
    [[nodiscard]] static float fixedDeltaTime();
    // Must be positive.
    static void SetFixedDeltaTime(float seconds);
    // The longest a frame may count in game time, so a stall does not run hundreds of fixed steps.
    [[nodiscard]] static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    // Frames per second the loop aims at; 0 or less means the display's pace (vsync).
    [[nodiscard]] static int targetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);
    // Whether frames go on while the window has no focus.
    [[nodiscard]] static bool runInBackground();
    static void SetRunInBackground(bool run);

    static void Reset();

    // Loop: begins frame N+1 that took `unscaledSeconds` of real time.
    static void BeginFrame(double unscaledSeconds);
    // Loop: enters the next fixed step if game time has reached it; false when none is due.
    [[nodiscard]] static bool BeginFixedStep();
    static void EndFixedSteps();
    // Loop: where real time comes from (the backend's clock; virtual in headless runs).
    static void SetRealtimeSource(std::function<double()> secondsSinceStartup);
};

} // namespace Runtime
