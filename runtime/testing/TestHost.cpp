/*
 * Drives an App over a headless backend from test code. The constructor builds the app and seeds
 * the global random source, the Run methods step whole frames, and the Pointer methods queue input
 * for them. Time, Input and Random are shared beyond one host, so the destructor resets them for
 * the next.
 */
#include "runtime/testing/TestHost.h"

#include "runtime/input/Input.h"
#include "runtime/time/Time.h"

namespace Runtime {

TestHost::TestHost(std::uint64_t seed) : app_(std::make_unique<App>(std::make_unique<HeadlessBackend>())) {
    Random::Global().Seed(seed);
}

TestHost::~TestHost() {
    // The app goes first, so its shutdown still sees the state reset below.
    app_.reset();
    Time::Reset();
    Input::Reset();
    Random::Global().Seed(Random::kDefaultSeed);
}

void TestHost::RunFrames(int count) {
    for (int i = 0; i < count; ++i)
        app_->RunFrame();
}

void TestHost::RunFor(double seconds) {
    // The small margin absorbs rounding: 0.5 s at 1/60 s a frame should take 30 frames, not 31.
    const double end = Time::realtimeSinceStartup() + seconds - 1e-9;
    while (Time::realtimeSinceStartup() < end)
        app_->RunFrame();
}

// A frame runs before the first check, even if the condition already holds.
bool TestHost::RunUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        app_->RunFrame();
        if (condition())
            return true;
    }
    return false;
}

void TestHost::PointerDown(glm::vec2 position, int pointerId) {
    Input::Queue(PointerEvent{PointerPhase::Down, pointerId, position, 0});
}
void TestHost::PointerMove(glm::vec2 position, int pointerId) {
    Input::Queue(PointerEvent{PointerPhase::Move, pointerId, position, 0});
}
void TestHost::PointerUp(glm::vec2 position, int pointerId) {
    Input::Queue(PointerEvent{PointerPhase::Up, pointerId, position, 0});
}

} // namespace Runtime
