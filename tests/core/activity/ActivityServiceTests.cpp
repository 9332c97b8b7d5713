/*
 * Drives ActivityService through hand-written collaborators and checks how many callers hold the
 * activity, what each callback receives and what is logged. The fakes hold requests open: a test
 * calls Enter or Exit, then plays the window's answer, the state switch or the touch signal, and
 * reads the Outcome objects that the callbacks filled. Collaborators left null make the service
 * take its shortcut paths, where entering and leaving complete inside the call. Fakes are declared
 * before the service that uses them, so the service is destroyed first and never outlives them.
 */
#include "core/activity/ActivityService.h"
#include "core/services/CoreService.h"
#include "tests/support/ConfigDocument.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace Velmora {
namespace {

// An activity window that answers when the test says so.
class ScriptedWindow final : public UI::IActivityWindow {
public:
    // Keeps both callbacks instead of calling one, so the request stays open until Answer. A
    // second request before the answer replaces the pair, and the first callbacks are dropped
    // uncalled.
    void Show(bool, std::function<void()> onSuccess, std::function<void()> onFailure) override {
        pending = {std::move(onSuccess), std::move(onFailure)};
        ++shows;
    }
    void Hide(bool, std::function<void()> onSuccess, std::function<void()> onFailure) override {
        pending = {std::move(onSuccess), std::move(onFailure)};
        ++hides;
    }
    // Ends the latest Show or Hide. With no request open the chosen function is empty and calling
    // it throws std::bad_function_call, so a test also fails here if the service never asked the
    // window.
    void Answer(bool success) {
        // The pair is taken out before the call, so a callback that shows or hides the window
        // again can store a new pair without overwriting the function that is running.
        auto answer = std::exchange(pending, {});
        (success ? answer.first : answer.second)();
    }

    // Success first, failure second; both are empty while no request is open.
    std::pair<std::function<void()>, std::function<void()>> pending;
    int shows = 0, hides = 0;
};

class FakeUI final : public CoreService, public UI::IUIService {
public:
    UI::IWindow* GetCurrentFocusedWindow() override { return nullptr; }
    UI::IActivityWindow* GetActivityWindow() override { return &window; }
    ScriptedWindow window;

protected:
    void OnInitialize() override {}
    void OnDeinitialize() override {}
};

class FakeState final : public States::IState {
public:
    explicit FakeState(std::string id) : id_(std::move(id)) {}
    // The view points into id_ and is valid only while this state lives.
    std::string_view Id() const override { return id_; }
    Event<States::IState&>& Exited() override { return exited_; }

private:
    std::string id_;
    Event<States::IState&> exited_;
};

// A state machine the test drives: switches end when the test raises them.
class FakeStates final : public CoreService, public States::IStateService {
public:
    // Starting does nothing; a test sets started and raises startSucceeded or startFailed itself.
    void StartUp() override {}
    void ShutDown(std::function<void()> callback) override { callback(); }
    void ProcessBackRequest() override {}
    bool IsStarted() const override { return started; }
    bool IsShuttingDown() const override { return false; }
    bool IsSwitchingStates() const override { return switching; }
    Event<const std::shared_ptr<States::IState>&, const std::shared_ptr<States::IState>&>&
    ActiveStateChanged() override {
        return activeStateChanged;
    }
    Event<>& StartSucceeded() override { return startSucceeded; }
    Event<>& StartFailed() override { return startFailed; }
    // Only records the request. The active state stays as it is until the test calls SwitchTo, and
    // in that gap a test can see an entry still waiting.
    void EnterState(std::string_view stateId) override { entered.emplace_back(stateId); }
    // Raises the state's own exit event inside the call, so leaving needs no further step from the
    // test. Neither current nor activeStateChanged is touched.
    void ExitState(States::IState& state) override {
        exited.emplace_back(state.Id());
        state.Exited().Raise(state);
    }

    // Ends a switch from the current state to `next`.
    void SwitchTo(std::shared_ptr<States::IState> next) {
        // current is already the new state when the handlers run, and previous keeps the old one
        // alive until they are done. The switching flag is not changed here, so a test that set it
        // clears it first.
        const auto previous = std::exchange(current, std::move(next));
        activeStateChanged.Raise(previous, current);
    }

    // The defaults describe a started machine at rest, where an entry goes straight to EnterState.
    bool started = true, switching = false;
    std::shared_ptr<States::IState> current = std::make_shared<FakeState>("menu");
    std::vector<std::string> entered, exited;
    Event<const std::shared_ptr<States::IState>&, const std::shared_ptr<States::IState>&> activeStateChanged;
    Event<> startSucceeded, startFailed;

protected:
    void OnInitialize() override {}
    void OnDeinitialize() override {}
};

class FakeSystem final : public Plugins::ISystem {
public:
    Event<>& DisableAllTouches() override { return disable; }
    Event<>& EnableAllTouches() override { return enable; }
    Event<> disable, enable;
};

class FakePlugins final : public CoreService, public Plugins::IPluginsService {
public:
    Event<>& Initialized() override { return initialized; }
    // Throwing makes a test fail at once if the service reaches for a part that these tests do not
    // provide.
    Plugins::IConfig& Config() override { throw std::logic_error("not used"); }
    Plugins::ITracking& Tracking() override { throw std::logic_error("not used"); }
    Plugins::ISystem& System() override { return system; }
    Event<> initialized;
    FakeSystem system;

protected:
    void OnInitialize() override {}
    void OnDeinitialize() override {}
};

// What one callback was called with, or nothing yet; counts calls so a second one shows.
struct Outcome {
    // Empty means never called, which must stay distinct from called with false.
    std::optional<bool> result;
    int calls = 0;
    std::function<void(bool)> Callback() {
        // The callback holds a pointer to this Outcome, so the object must keep its address for as
        // long as the callback can be called.
        return [this](bool value) {
            result = value;
            ++calls;
        };
    }
};

class ActivityServiceTest : public ::testing::Test {
protected:
    // A failed ASSERT in a helper leaves only the helper; the calling test marks a failure but
    // runs on.
    void Start(ActivityService& service) {
        service.Initialize();
        ASSERT_TRUE(service.IsInitialized());
    }

    // An empty document, so the service's config node has its defaults, among them the state key
    // "activity".
    Testing::ConfigDocument document{"{}"};
    Testing::LogCapture log;
};

TEST_F(ActivityServiceTest, WithoutStateMachineOrWindowEnteringAndLeavingCompleteAtOnce) {
    // The collaborators are the state machine, the UI and the plugins, in that order; here none is
    // given.
    ActivityService service(ActivityService::Collaborators{});
    Start(service);
    EXPECT_EQ(service.ConfigNode()->activityStateKey, "activity");
    // Drops what starting the service logged, because the list below is compared whole and in
    // order.
    log.Clear();

    Outcome entered, exited;
    service.Enter(entered.Callback());
    EXPECT_EQ(entered.result, true);
    EXPECT_TRUE(service.IsEntered());
    service.Exit(exited.Callback());
    EXPECT_EQ(exited.result, true);
    EXPECT_FALSE(service.IsEntered());
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                               "Activity Enter",
                               "Activity cannot show ActivityWindow. Reporting successful show anyways.",
                               "Activity finish entering with result 'True'",
                               "Activity Exit",
                               "Activity cannot hide ActivityWindow. Reporting successful hide anyways.",
                               "Hide Activity Window Success. Leaving ActivityState 'activity'",
                               "Activity call exit callback with result 'True'",
                           }));
}

// Each Enter adds one. Only the Exit that brings the count to 0 leaves the activity, and exits
// made before it wait for that result.
TEST_F(ActivityServiceTest, NestedCallersOnlyMoveTheCounterAndTheLastExitAnswersEveryExit) {
    // 'E' enters, 'X' exits; per step the count after it, and which exit callbacks hold true.
    struct Case {
        std::string steps;
        std::vector<int> counts;
        std::vector<std::optional<bool>> exits; // of the exits, in order
    };
    // In "EEX" the count goes 1, 2, 1 and the exit has no answer, since one caller is still
    // inside. In "EXX" the first exit reaches 0 and gets true; the second finds 0, gets false and
    // leaves the count at 0.
    const Case cases[] = {
        {"EEX", {1, 2, 1}, {std::nullopt}},
        {"EEXX", {1, 2, 1, 0}, {true, true}},
        {"EXEX", {1, 0, 1, 0}, {true, true}},
        {"EEEXXX", {1, 2, 3, 2, 1, 0}, {true, true, true}},
        {"X", {0}, {false}},
        {"EXX", {1, 0, 0}, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        ActivityService service(ActivityService::Collaborators{});
        Start(service);
        // Sized before any callback is made: the callbacks point at the elements, and a growing
        // vector would move them. Enters are indexed by step and exits by their order, so one slot
        // per step is enough for both.
        std::vector<Outcome> enters(c.steps.size()), exits(c.steps.size());
        std::vector<int> counts;
        std::vector<std::optional<bool>> exitResults;
        std::size_t exitCount = 0;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            if (c.steps[i] == 'E')
                service.Enter(enters[i].Callback());
            else
                service.Exit(exits[exitCount++].Callback());
            counts.push_back(service.EnteredCount());
        }
        // Read after the last step, because an exit may be answered by a later one. In "EEXX" the
        // exit at count 1 gets its true only when the next exit reaches 0.
        for (std::size_t i = 0; i < exitCount; ++i) {
            exitResults.push_back(exits[i].result);
            EXPECT_LE(exits[i].calls, 1);
        }
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            if (c.steps[i] == 'E') {
                EXPECT_EQ(enters[i].result, true);
            }
        }
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(exitResults, c.exits);
    }
}

// The count must not fall to -1. If it did, the next Enter would only bring it back to 0 and the
// service would not count as entered.
TEST_F(ActivityServiceTest, AnUnbalancedExitFailsAndIsReportedAsAnError) {
    ActivityService service(ActivityService::Collaborators{});
    Start(service);
    Outcome exited;
    service.Exit(exited.Callback());
    EXPECT_EQ(exited.result, false);
    EXPECT_EQ(service.EnteredCount(), 0);
    EXPECT_EQ(log.Count("Trying to exit Activity when it was not entered"), 1u);
    // The service is unharmed.
    Outcome entered;
    service.Enter(entered.Callback());
    EXPECT_EQ(entered.result, true);
    EXPECT_EQ(service.EnteredCount(), 1);
}

// Each raise counts like one call of Enter or Exit, so two disables need two enables before the
// activity is left.
TEST_F(ActivityServiceTest, TheNativeTouchSignalsEnterAndExitWhileTheServiceRuns) {
    FakePlugins plugins;
    ActivityService service(ActivityService::Collaborators{nullptr, nullptr, &plugins});
    Start(service);
    plugins.system.disable.Raise();
    plugins.system.disable.Raise();
    EXPECT_EQ(service.EnteredCount(), 2);
    plugins.system.enable.Raise();
    plugins.system.enable.Raise();
    EXPECT_FALSE(service.IsEntered());
    // The plugins live on and keep raising, so deinitializing has to end the subscriptions;
    // otherwise the next raise would bring the count to 1.
    service.Deinitialize();
    plugins.system.disable.Raise();
    EXPECT_FALSE(service.IsEntered());
}

// An Enter made while the window is still opening must not succeed ahead of it. It joins the first
// one and gets the same result, just as nested exits share the result of one hide.
TEST_F(ActivityServiceTest, TheWindowDecidesTheOutcomeAndCallersWaitingForTheFirstEntryShareIt) {
    struct Case {
        bool showSucceeds, hideSucceeds;
    };
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(testing::Message() << "show " << c.showSucceeds << ", hide " << c.hideSucceeds);
        FakeUI ui;
        ActivityService service(ActivityService::Collaborators{nullptr, &ui, nullptr});
        Start(service);
        // The log is shared by all cases, so the counts below start from zero for each.
        log.Clear();
        Outcome first, second, exitedFirst, exitedSecond;
        service.Enter(first.Callback());
        service.Enter(second.Callback()); // while the window is still on its way
        EXPECT_FALSE(first.result.has_value());
        EXPECT_FALSE(second.result.has_value());
        ui.window.Answer(c.showSucceeds);
        EXPECT_EQ(first.result, c.showSucceeds);
        EXPECT_EQ(second.result, c.showSucceeds);
        // One failed show is logged once, although two callers are told of it.
        EXPECT_EQ(log.Count("Something is interfering with ActivityWindow"), c.showSucceeds ? 0u : 1u);

        // Leaving works the same after a failed show: the two exits cause a single hide, and its
        // answer goes to both.
        service.Exit(exitedFirst.Callback());
        service.Exit(exitedSecond.Callback());
        EXPECT_EQ(ui.window.hides, 1);
        ui.window.Answer(c.hideSucceeds);
        EXPECT_EQ(exitedFirst.result, c.hideSucceeds);
        EXPECT_EQ(exitedSecond.result, c.hideSucceeds);
        EXPECT_EQ(log.Count("Hide Activity Window Fail."), c.hideSucceeds ? 0u : 1u);
    }
}

// The window still holds the callbacks from Show when the service is destroyed. They have to
// notice that the service is gone and neither touch it nor answer the caller.
TEST_F(ActivityServiceTest, AWindowAnsweringAfterTheServiceIsGoneIsIgnored) {
    FakeUI ui;
    Outcome entered;
    {
        ActivityService service(ActivityService::Collaborators{nullptr, &ui, nullptr});
        Start(service);
        service.Enter(entered.Callback());
    }
    ui.window.Answer(true);
    EXPECT_FALSE(entered.result.has_value());
}

TEST_F(ActivityServiceTest, WithAStateMachineTheActivityStateIsEnteredAndLeft) {
    FakeStates states;
    ActivityService service(ActivityService::Collaborators{&states, nullptr, nullptr});
    Start(service);
    Outcome entered, exited;
    service.Enter(entered.Callback());
    EXPECT_EQ(states.entered, std::vector<std::string>{"activity"});
    EXPECT_FALSE(entered.result.has_value()); // until the state is active
    // The new state carries the id that was asked for, and that completes the entry. The state
    // "menu", which the fake starts in, is passed as the previous one and named in the log.
    states.SwitchTo(std::make_shared<FakeState>("activity"));
    EXPECT_EQ(entered.result, true);
    EXPECT_TRUE(log.Contains("ActivityState became active over 'menu'"));

    service.Exit(exited.Callback());
    // The fake raises the exit event within ExitState, so the answer is there as soon as Exit
    // returns.
    EXPECT_EQ(exited.result, true);
    EXPECT_EQ(states.exited, std::vector<std::string>{"activity"});
    // This message stays away when the service itself asked for the exit.
    EXPECT_FALSE(log.Contains("ActivityState exited."));
}

// Both waits end through an event: startup through startSucceeded, a running switch through
// activeStateChanged. Until then the state machine must not be asked for anything.
TEST_F(ActivityServiceTest, AnEntryWaitsForTheStateMachineAndAnExitMeanwhileEndsIt) {
    struct Case {
        bool started, switching;
        const char* waitMessage;
        const char* exitMessage;
    };
    const Case cases[] = {
        {false, false, "Activity awaiting for state machine startup.",
         "Exit Activity during state during state machine startup wait"},
        {true, true, "Activity awaiting for end of state transition.",
         "Exit Activity during state transition wait"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waitMessage);
        log.Clear();
        // Resumed when the wait ends.
        {
            FakeStates states;
            states.started = c.started;
            states.switching = c.switching;
            ActivityService service(ActivityService::Collaborators{&states, nullptr, nullptr});
            Start(service);
            Outcome entered;
            service.Enter(entered.Callback());
            EXPECT_TRUE(log.Contains(c.waitMessage));
            EXPECT_TRUE(states.entered.empty());
            // The flags change before the event is raised, so a handler that looks at them again
            // finds the machine ready instead of waiting once more.
            states.started = true;
            states.switching = false;
            // The switch that stood in the way ends in "game", not in the activity; only after it
            // is "activity" requested, and a second switch completes the entry.
            if (c.started)
                states.SwitchTo(std::make_shared<FakeState>("game"));
            else
                states.startSucceeded.Raise();
            EXPECT_EQ(states.entered, std::vector<std::string>{"activity"});
            states.SwitchTo(std::make_shared<FakeState>("activity"));
            EXPECT_EQ(entered.result, true);
        }
        // Left before the wait ends.
        {
            FakeStates states;
            states.started = c.started;
            states.switching = c.switching;
            ActivityService service(ActivityService::Collaborators{&states, nullptr, nullptr});
            Start(service);
            Outcome entered, exited;
            service.Enter(entered.Callback());
            // Leaving during the wait gives up the entry, so its callback gets false, while the
            // exit itself counts as a success.
            service.Exit(exited.Callback());
            EXPECT_TRUE(log.Contains(c.exitMessage));
            EXPECT_EQ(entered.result, false);
            EXPECT_EQ(exited.result, true);
            EXPECT_FALSE(service.IsEntered());
        }
    }
}

TEST_F(ActivityServiceTest, AStateMachineThatFailsToStartEndsTheWaitingEntry) {
    FakeStates states;
    states.started = false;
    ActivityService service(ActivityService::Collaborators{&states, nullptr, nullptr});
    Start(service);
    Outcome entered;
    service.Enter(entered.Callback());
    // The failed start ends the wait, so the caller is not left without an answer and no state is
    // requested.
    states.startFailed.Raise();
    EXPECT_EQ(entered.result, false);
    EXPECT_TRUE(states.entered.empty());
}

TEST_F(ActivityServiceTest, WithoutAnActivityStateKeyTheEntryFails) {
    // Has to be in place before the service starts, as the state key comes from the config.
    const Testing::ConfigDocument configured(R"({"activityConfig": {"activityStateKey": ""}})");
    FakeStates states;
    ActivityService service(ActivityService::Collaborators{&states, nullptr, nullptr});
    Start(service);
    Outcome entered;
    service.Enter(entered.Callback());
    // The failure arrives within the call, before the state machine is asked for a state.
    EXPECT_EQ(entered.result, false);
    EXPECT_TRUE(log.Contains("Activity State in activity config is not configured. Check ActivityConfig."));
    EXPECT_TRUE(states.entered.empty());
}

} // namespace
} // namespace Velmora
