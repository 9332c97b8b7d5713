#pragma once

#include "runtime/loop/App.h"
#include "runtime/random/Random.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Runtime {

// A headless app for tests: frames of 1/60 s on virtual clocks, a fresh time, input and random
// state (seeded with `seed`), and a wall clock the test moves on purpose (`clock()`). Nothing
// runs unless the test asks for frames. On destruction the run shuts down like a quit.
class TestHost {
public:
    explicit TestHost(std::uint64_t seed = Random::kDefaultSeed);
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    [[nodiscard]] App& app() { return *app_; }
    [[nodiscard]] World& world() { return app_->world(); }
    [[nodiscard]] SceneManager& scenes() { return app_->scenes(); }
    [[nodiscard]] VirtualClock& clock() { return *app_->virtualClock(); }

    void RunFrames(int count = 1);
    // Frames until `seconds` of real (unscaled) time have passed.
    void RunFor(double seconds);
    // Frames until the condition holds (checked after each frame); false if it did not within
    // `maxFrames`.
    [[nodiscard]] bool RunUntil(const std::function<bool()>& condition, int maxFrames = 600);

    // Scripted pointer input, delivered at the start of the next frame.
    void PointerDown(glm::vec2 position, int pointerId = 0);
    void PointerMove(glm::vec2 position, int pointerId = 0);
    void PointerUp(glm::vec2 position, int pointerId = 0);

private:
    std::unique_ptr<App> app_;
};

} // namespace Runtime
