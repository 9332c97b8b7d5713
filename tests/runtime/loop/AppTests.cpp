/*
 * Checks the frame loop: the order of steps within a frame, when a run ends, how scaled time turns
 * into fixed steps, the virtual clock, and the path of OS notifications. Components and listeners
 * append to one shared list of strings, so a single comparison shows their order relative to each
 * other. Most tests use the test host; the last one builds an App on a scripted backend to control
 * what arrives in which frame.
 */
#include "runtime/loop/App.h"
#include "runtime/testing/TestHost.h"
#include "runtime/time/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Runtime::Time;

// Writes the name of each callback into a list it does not own. The pointer starts as null, so it
// must be set before the first frame, and the list must outlive the component, because OnDestroy
// writes to it as well.
struct Phases : Runtime::Cloneable<Phases> {
    std::vector<std::string>* order = nullptr;
    void FixedUpdate() override { order->push_back("FixedUpdate"); }
    void Update() override { order->push_back("Update"); }
    void LateUpdate() override { order->push_back("LateUpdate"); }
    void OnApplicationPause(bool paused) override { order->push_back(paused ? "Pause" : "Resume"); }
    void OnApplicationFocus(bool focused) override { order->push_back(focused ? "Focus" : "Blur"); }
    void OnApplicationQuit() override { order->push_back("Quit"); }
    void OnDestroy() override { order->push_back("OnDestroy"); }
};

TEST(AppTest, FrameRunsItsStepsInOrder) {
    Runtime::TestHost host;
    std::vector<std::string> order;
    // The step equals one frame, so each frame has exactly one fixed step and the expected list
    // stays predictable.
    Time::SetFixedDeltaTime(1.0f / 60.0f);
    auto& phases = host.world().CreateGameObject("P").AddComponent<Phases>();
    phases.order = &order;
    host.app().fixedStep.Add([&] { order.push_back("fixedStep dt=" + std::to_string(Time::deltaTime())); });
    host.app().render.Add([&] { order.push_back("render"); });
    Runtime::Input::pointerEvents().Add([&](const Runtime::PointerEvent&) { order.push_back("pointer"); });
    // Kept in a named variable because the coroutine reaches its captures through the lambda
    // object, which therefore has to live until the routine has finished.
    auto routine = [&]() -> Runtime::Routine {
        co_await Runtime::NextFrame{};
        order.push_back("routine");
        co_await Runtime::EndOfFrame{};
        order.push_back("endOfFrame");
        Runtime::Destroy(&phases.gameObject());
    };
    phases.StartRoutine(routine()); // before the first frame: "next frame" is frame 1
    host.PointerDown({1, 1});
    host.RunFrames(2);
    const std::string fixed = "fixedStep dt=" + std::to_string(1.0f / 60.0f);
    // The first frame runs up to OnDestroy, which comes after the end-of-frame routine that asked
    // for it. In the second frame the component is gone, so only the app's own listeners are left.
    EXPECT_EQ(order,
              (std::vector<std::string>{"pointer", "FixedUpdate", fixed, "Update", "routine", "LateUpdate",
                                        "render", "endOfFrame", "OnDestroy", fixed, "render"}));
}

// A component that asks for the end of the run in the Update of a given frame.
struct QuitIn : Runtime::Cloneable<QuitIn> {
    // The first frame is number 1, so the default 0 never matches and no quit is asked for.
    std::int64_t frame = 0;
    void Update() override {
        if (Time::frameCount() == frame)
            Runtime::App::Current()->Quit();
    }
};

TEST(AppTest, OnlyTheFrameARunEndsAfterIsItsLast) {
    struct Case {
        std::int64_t quitFrame; // 0: none
        std::vector<std::int64_t> lastFrames;
    };
    for (const Case& c : {Case{0, {5}}, Case{2, {2}}}) {
        Runtime::TestHost host;
        host.world().CreateGameObject("Q").AddComponent<QuitIn>().frame = c.quitFrame;
        std::vector<std::int64_t> last;
        // Render comes after Update in the same frame, so a quit asked for in Update of frame 2
        // must already count here.
        host.app().render.Add([&] {
            if (host.app().isLastFrame())
                last.push_back(Time::frameCount());
        });
        EXPECT_FALSE(host.app().isLastFrame()) << "no run yet";
        (void)host.app().Run(5);
        EXPECT_EQ(last, c.lastFrames) << "quit in frame " << c.quitFrame;
    }
}

TEST(AppTest, FixedStepsFollowGameTime) {
    struct Case {
        float timeScale, fixedStep;
        int frames, expectedSteps;
    };
    // Expected steps are frames / 60 * time scale / step: 30 frames at double speed are one second
    // of game time, and 1 / 0.02 gives 50.
    for (const Case& c : {Case{1.0f, 0.02f, 60, 50}, Case{0.0f, 0.02f, 60, 0}, Case{2.0f, 0.02f, 30, 50},
                          Case{1.0f, 1.0f / 60.0f, 60, 60}}) {
        SCOPED_TRACE(std::to_string(c.timeScale) + " x " + std::to_string(c.fixedStep));
        Runtime::TestHost host;
        int steps = 0;
        host.app().fixedStep.Add([&] { ++steps; });
        Time::SetTimeScale(c.timeScale);
        Time::SetFixedDeltaTime(c.fixedStep);
        host.RunFrames(c.frames);
        // Off by one is allowed, since rounding in the summed time can put the last step on either
        // side of the final frame.
        EXPECT_NEAR(steps, c.expectedSteps, 1);
        EXPECT_NEAR(Time::unscaledTime(), c.frames / 60.0, 1e-5);
        EXPECT_NEAR(Time::time(), c.frames / 60.0 * c.timeScale, 1e-4);
        EXPECT_EQ(Time::frameCount(), c.frames);
    }
}

TEST(AppTest, VirtualWallClockFollowsFramesAndCanBeMovedByDays) {
    Runtime::TestHost host;
    const auto start = Runtime::CurrentClock().UtcNow();
    EXPECT_EQ(start, Runtime::VirtualClock::kDefaultStart);
    host.RunFrames(60);
    EXPECT_NEAR(static_cast<double>(Runtime::CurrentClock().UtcNow() - start), Runtime::kTicksPerSecond,
                100.0);
    host.clock().AdvanceDays(2);
    // More than two days, because the 60 frames had already moved the clock by about a second.
    EXPECT_GT(Runtime::CurrentClock().UtcNow() - start, 2 * Runtime::kTicksPerDay);
}

// A backend that replays scripted OS events, one list per frame.
class ScriptedBackend final : public Runtime::AppBackend {
public:
    std::vector<std::function<void(Runtime::AppEventSink&)>> frames;
    [[nodiscard]] bool headless() const override { return true; }
    [[nodiscard]] double Realtime() const override { return now_; }
    // Moves its own clock on by one frame and returns that frame's length without waiting, so a
    // run takes no real time.
    [[nodiscard]] double WaitForNextFrame(int) override { return now_ += 1.0 / 60.0, 1.0 / 60.0; }
    void PollEvents(Runtime::AppEventSink& sink) override {
        // Frames beyond the script, or with an empty function, bring no events. The index advances
        // either way, which keeps the script in step with the frames.
        if (next_ < frames.size() && frames[next_])
            frames[next_](sink);
        ++next_;
    }

private:
    double now_ = 0.0;
    std::size_t next_ = 0;
};

TEST(AppTest, OsNotificationsReachComponentsThenListenersAndQuitShutsDown) {
    auto backend = std::make_unique<ScriptedBackend>();
    backend->frames = {
        [](auto& sink) { sink.OnFocus(false); },
        [](auto& sink) {
            sink.OnFocus(false); // repeated: reported once
            sink.OnPause(true);
        },
        [](auto& sink) { sink.OnPause(false); },
        [](auto& sink) { sink.OnQuitRequested(); },
    };
    // Declared outside the block below because OnDestroy still writes to it while the app is being
    // taken down.
    std::vector<std::string> order;
    {
        Runtime::App app(std::move(backend));
        app.world().CreateGameObject("P").AddComponent<Phases>().order = &order;
        app.applicationPause.Add([&](bool paused) { order.push_back(paused ? "app pause" : "app resume"); });
        app.applicationQuit.Add([&] { order.push_back("app quit"); });
        // The limit of 100 frames only keeps a missed quit from running on; the script asks for
        // the end in its fourth frame.
        EXPECT_EQ(app.Run(100), 0);
        EXPECT_EQ(Time::frameCount(), 4) << "the quit takes effect after its frame";
    }
    // Drops Update, FixedUpdate and LateUpdate in one go, leaving the notifications. For pause and
    // quit the component's entry must come before the app listener's.
    std::erase_if(order, [](const std::string& line) { return line.ends_with("Update"); });
    EXPECT_EQ(order, (std::vector<std::string>{"Blur", "Pause", "app pause", "Resume", "app resume", "Quit",
                                               "app quit", "OnDestroy"}));
}

} // namespace
