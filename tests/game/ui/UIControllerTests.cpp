/*
 * Runs a real UIController on a test host and checks how it decides which window may appear, using
 * small windows whose blocking flags each test picks. The queue rules run as a table of steps, and
 * after each step the visible windows, the waiting windows and the block count are compared. Other
 * tests cover windows that refuse or undo their own showing, pausing through the time-scale
 * arbiter, session counters after an absence, icon lookup and the advert windows. The fixture
 * hands over its arbiter and then initializes the controller, and it clears the registered
 * templates after each test.
 */
#include "game/ui/UIController.h"

#include "game/TimeScaleArbiter.h"
#include "game/ui/EmbeddedSquareAdPlayer.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/Modals.h"
#include "game/ui/ResultWindow.h"
#include "game/ui/UIWindow.h"
#include "runtime/objects/World.h"
#include "runtime/testing/TestHost.h"
#include "runtime/time/Time.h"
#include "runtime/ui/RectTransform.h"
#include "tests/game/support/GameFixture.h"
#include "tests/game/support/WindowTemplates.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Game::UI {
namespace {

// A window that declines to appear (as the social-login offer does in review mode).
class DecliningWindow final : public Runtime::Cloneable<DecliningWindow, UIWindow> {
public:
    // The base Show is not called, so the window stays invisible and has no later hide that could
    // move the queue on.
    void Show() override { ++asked; }
    int asked = 0;
};

// A window whose showing hides it again at once.
class SelfHidingWindow final : public Runtime::Cloneable<SelfHidingWindow, UIWindow> {
public:
    // Hide runs inside Show, so with the trigger flag set the controller is asked for the next
    // queued window while it is still busy showing this one.
    void Show() override {
        ++shown;
        UIWindow::Show();
        Hide();
    }
    int shown = 0;
};

class UIControllerTest : public ::testing::Test {
protected:
    // Created fills the template registry and builds the canvas in one call, since ui is a
    // reference and must be bound here.
    UIControllerTest() : ui(Created(host)) {
        // The controller works with this fixture's own arbiter, so a test can count holders
        // without meeting holds from elsewhere.
        ui.timeScaleArbiter = &arbiter;
        ui.Initialize(nullptr);
    }
    // Templates sit in static state that outlives the fixture, so they are dropped here before the
    // next test registers its own.
    ~UIControllerTest() override { Velmora::Engine::SceneObjectTemplates::Clear(); }

    // Blockable means TryShow may make the window wait, blocking means it counts in the semaphore
    // while visible, and trigger means its hide asks for the next queued window. The flags are set
    // before Initialize links the window to the controller. The new game object owns the
    // component, so the returned reference needs no cleanup.
    template <typename W = UIWindow> W& Add(const std::string& name, bool blockable, bool blocking, bool trigger) {
        auto& window = Runtime::UI::CreateUiObject(ui.gameObject(), name).AddComponent<W>();
        window.canBeBlocked = blockable;
        window.blockOtherWindows = blocking;
        window.triggerNextWindowFromQueueOnHide = trigger;
        window.Initialize(&ui);
        return window;
    }

    // The canvas with the windows that shipped templates lay out.
    static UIController& Created(Runtime::TestHost& host) {
        GameTesting::RegisterTypesOnce();
        Game::TemplateLoader loader;
        Game::RegisterTemplateComponents(loader);
        GameTesting::RegisterWindowTemplates(loader);
        // The canvas is laid out from the templates, so they have to be registered by now.
        return UIController::Create(host.world());
    }

    // The host has to stay declared above ui, because members are built in this order and ui is
    // created in the host's world.
    Runtime::TestHost host;
    TimeScaleArbiter arbiter{0.02f};
    UIController& ui;
};

// Each step acts on a named window; after it, the shown windows, the queue and the count.
struct QueueStep {
    std::string action; // "try", "show", "hide", "drain"
    // Empty for a drain, which acts on the controller and not on a window.
    std::string window;
    std::string shown;  // visible windows, in name order, joined by ","
    std::string queue;  // queued windows, in order
    // Counts the blocks held, not the windows visible: with only A showing it is 0.
    int semaphore = 0;
};

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct QueueCase {
    std::string name;
    std::vector<QueueStep> steps;
};

// Each case gets a fresh fixture, so no queue or count carries over from the case before.
class QueueRulesTest : public UIControllerTest, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(QueueRulesTest, FollowsTheQueueRules) {
    std::map<std::string, UIWindow*> windows;
    // Blocker: blocks others and drains on hide; A, B: wait while blocked; Free: never waits.
    windows["Blocker"] = &Add("Blocker", false, true, true);
    windows["A"] = &Add("A", true, false, false);
    // B both waits and blocks: shown from the queue, it raises the count again and holds back
    // whatever stands behind it.
    windows["B"] = &Add("B", true, true, true);
    // C has the same flags as A, which gives the cases a second plain waiter to place behind B.
    windows["C"] = &Add("C", true, false, false);
    windows["Free"] = &Add("Free", false, false, false);
    for (const auto& step : GetParam().steps) {
        // A name that is not in the map makes at() throw, so a mistyped step fails at once.
        UIWindow* window = step.window.empty() ? nullptr : windows.at(step.window);
        // TryShow obeys the queue rules, while Show bypasses them: a direct show of A succeeds
        // with the semaphore still at 1.
        if (step.action == "try")
            window->TryShow();
        else if (step.action == "show")
            window->Show();
        else if (step.action == "hide")
            window->Hide();
        else
            ui.TryShowWindowFromQueue();
        std::string shown;
        // The map iterates by name, so the result reads "A,Blocker" even when Blocker opened
        // first.
        for (const auto& [name, each] : windows)
            if (each->isVisible)
                shown += (shown.empty() ? "" : ",") + name;
        std::string queue;
        for (const UIWindow* each : ui.windowQueue())
            queue += (queue.empty() ? "" : ",") + each->gameObject().name();
        const std::string where = step.action + " " + step.window;
        EXPECT_EQ(shown, step.shown) << where;
        EXPECT_EQ(queue, step.queue) << where;
        EXPECT_EQ(ui.blockSemaphore, step.semaphore) << where;
    }
}

// In the second case, hiding Blocker drops the count from 1 to 0 and shows A alone, as one hide
// hands over one window. C then queues behind B although nothing blocks, so a newcomer cannot
// overtake. In FirstComeFirstShownOneAtATime the count is 1 after Blocker hides because B, now
// visible, blocks in its turn. Hiding a window that is not visible must leave the count alone, or
// the last case would let A through beside B.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueueRulesTest,
    ::testing::Values(
        QueueCase{"ABlockableWindowWaitsForTheBlockerAndShowsWhenItHides",
                  {{"show", "Blocker", "Blocker", "", 1},
                   {"try", "A", "Blocker", "A", 1},
                   {"hide", "Blocker", "A", "", 0}}},
        QueueCase{"AWindowAskedWhileOthersWaitWaitsEvenWithNothingOpen",
                  {{"show", "Blocker", "Blocker", "", 1},
                   {"try", "A", "Blocker", "A", 1},
                   {"try", "B", "Blocker", "A,B", 1},
                   {"hide", "Blocker", "A", "B", 0},
                   {"try", "C", "A", "B,C", 0},
                   {"show", "Free", "A,Free", "B,C", 0}}},
        QueueCase{"AskingTwiceQueuesOnce",
                  {{"show", "Blocker", "Blocker", "", 1},
                   {"try", "A", "Blocker", "A", 1},
                   {"try", "A", "Blocker", "A", 1}}},
        QueueCase{"DrainingWhileBlockedLeavesTheQueue",
                  {{"show", "Blocker", "Blocker", "", 1},
                   {"try", "A", "Blocker", "A", 1},
                   {"drain", "", "Blocker", "A", 1}}},
        QueueCase{"ADirectShowAlwaysShows",
                  {{"show", "Blocker", "Blocker", "", 1}, {"show", "A", "A,Blocker", "", 1}}},
        QueueCase{"FirstComeFirstShownOneAtATime",
                  {{"show", "Blocker", "Blocker", "", 1},
                   {"try", "B", "Blocker", "B", 1},
                   {"try", "A", "Blocker", "B,A", 1},
                   {"hide", "Blocker", "B", "A", 1},
                   {"hide", "B", "A", "", 0}}},
        QueueCase{"ADoubledShowCountsOnceAndADoubledHideFreesOnce",
                  {{"show", "Blocker", "Blocker", "", 1},
                   {"show", "Blocker", "Blocker", "", 1},
                   {"hide", "Blocker", "", "", 0},
                   {"hide", "Blocker", "", "", 0},
                   {"try", "A", "A", "", 0}}},
        QueueCase{"AHiddenBlockerDoesNotFreeAnother",
                  {{"show", "B", "B", "", 1},
                   {"hide", "Blocker", "B", "", 1},
                   {"try", "A", "B", "A", 1}}}),
    [](const auto& info) { return info.param.name; });

// If the drain stopped at a head that stayed invisible, Next would be stranded, since a window
// that never opened has no hide to trigger another drain.
TEST_F(UIControllerTest, ADecliningHeadIsPassedOverForTheNextWindow) {
    auto& blocker = Add("Blocker", false, true, true);
    auto& declining = Add<DecliningWindow>("Declining", true, false, false);
    auto& next = Add("Next", true, false, false);
    blocker.Show();
    declining.TryShow();
    next.TryShow();
    blocker.Hide();
    // The blocked TryShow only queued the window; its Show was called once, by the drain.
    EXPECT_EQ(declining.asked, 1);
    EXPECT_TRUE(next.isVisible);
    EXPECT_TRUE(ui.windowQueue().empty());
}

// Hiding the blocker shows SelfHiding, whose own hide shows Next. The outer drain then finds
// SelfHiding invisible, just as a declining window would be, yet it must not take Last as well.
TEST_F(UIControllerTest, AWindowThatHidesItselfIsShownOnceAndTheQueueMovesOn) {
    auto& blocker = Add("Blocker", false, true, true);
    auto& selfHiding = Add<SelfHidingWindow>("SelfHiding", true, true, true);
    auto& next = Add("Next", true, false, false);
    auto& last = Add("Last", true, false, false);
    blocker.Show();
    selfHiding.TryShow();
    next.TryShow();
    last.TryShow();
    blocker.Hide();
    // Its own hide drained one more; the head had left the queue before it was shown.
    EXPECT_EQ(selfHiding.shown, 1);
    EXPECT_TRUE(next.isVisible);
    EXPECT_FALSE(last.isVisible);
    ASSERT_EQ(ui.windowQueue().size(), 1u);
    // SelfHiding raised and lowered the count within its own Show, and Next does not block.
    EXPECT_EQ(ui.blockSemaphore, 0);
}

TEST_F(UIControllerTest, ExplicitBlocksCountWithTheWindows) {
    auto& a = Add("A", true, false, false);
    ui.BlockPopups();
    EXPECT_TRUE(ui.IsPopupsBlocked());
    a.TryShow();
    EXPECT_FALSE(a.isVisible);
    ui.ReleasePopups();
    // No window hides in this test, so nothing else would trigger the drain.
    ui.TryShowWindowFromQueue();
    EXPECT_TRUE(a.isVisible);
}

TEST_F(UIControllerTest, EveryWindowSlotIsSetAndStartsHidden) {
    const auto windows = ui.Windows();
    // The gameplay display comes with its own part of the game; every other slot is built here.
    EXPECT_EQ(windows.size(), 22u);
    // Though inactive, each window must already be linked to this controller.
    for (const UIWindow* window : windows) {
        EXPECT_FALSE(window->gameObject().activeSelf()) << window->gameObject().name();
        EXPECT_EQ(window->uiController(), &ui);
    }
}

TEST_F(UIControllerTest, PauseHoldsGameTimeAndShowsThePauseModalOnce) {
    ui.Pause();
    EXPECT_TRUE(ui.isPause);
    EXPECT_TRUE(arbiter.isFrozen());
    EXPECT_EQ(Runtime::Time::timeScale(), 0.0f);
    EXPECT_TRUE(ui.pauseModal->isVisible);
    // This is the scale from before the freeze, not the 0 that the freeze sets.
    EXPECT_EQ(ui.lastTimeScale, 1.0f);
    // A repeated Pause must not record the scale again, which would store 0, nor add a second
    // holder, which a single Unpause would leave behind.
    ui.Pause();
    EXPECT_EQ(ui.lastTimeScale, 1.0f);
    EXPECT_EQ(arbiter.holders().size(), 1u);
    ui.Unpause();
    EXPECT_FALSE(ui.isPause);
    EXPECT_FALSE(arbiter.isFrozen());
    EXPECT_EQ(Runtime::Time::timeScale(), 1.0f);
    EXPECT_FALSE(ui.pauseModal->isVisible);
    ui.Unpause();
    EXPECT_EQ(Runtime::Time::timeScale(), 1.0f);
}

// The two holds are independent. Pause finds the scale already at 0 and records that, and Unpause
// gives back only its own hold, so time runs again only once the tutorial's is released.
TEST_F(UIControllerTest, APauseDuringATutorialHoldResumesFrozen) {
    auto tutorial = arbiter.Freeze("tutorial");
    ui.Pause();
    EXPECT_EQ(ui.lastTimeScale, 0.0f);
    ui.Unpause();
    EXPECT_TRUE(arbiter.isFrozen());
    EXPECT_EQ(Runtime::Time::timeScale(), 0.0f);
    tutorial.Release();
    EXPECT_EQ(Runtime::Time::timeScale(), 1.0f);
}

// The limit is strict: after 60 seconds away both counters keep their 1, after 61 they return to
// 0. The clock reads 100 at the first pause and 160 at the second.
TEST_F(UIControllerTest, AReturnAfterMoreThanAMinuteResetsTheSessionCounters) {
    double now = 100.0;
    // The lambda holds now by reference, so adding to now moves the clock.
    Runtime::Time::SetRealtimeSource([&now] { return now; });
    for (const auto& [away, reset] : std::vector<std::pair<double, bool>>{{60.0, false}, {61.0, true}}) {
        ui.resultWindow->noAdsPopupShownDuringSession = 1;
        ui.resultWindow->rateUsPopupShownDuringSession = 1;
        host.world().ApplicationPause(true);
        EXPECT_EQ(ui.pauseTime, static_cast<float>(now));
        // Outside a level the pause modal stays down.
        EXPECT_FALSE(ui.pauseModal->isVisible);
        now += away;
        host.world().ApplicationPause(false);
        EXPECT_EQ(ui.resultWindow->noAdsPopupShownDuringSession, reset ? 0 : 1) << away;
        EXPECT_EQ(ui.resultWindow->rateUsPopupShownDuringSession, reset ? 0 : 1) << away;
    }
    // The source is static and its lambda refers to a local, so it must be replaced before the
    // test returns.
    Runtime::Time::SetRealtimeSource(nullptr);
}

TEST_F(UIControllerTest, IconsAreFoundByTheirExactName) {
    // Two sprites share a name, and the lookup returns the first, texture 7.
    ui.vehicleIcons = {Runtime::UI::Sprite{"jeep", 7}, Runtime::UI::Sprite{"jeep", 8}};
    ui.worldIcons = {Runtime::UI::Sprite{"desert", 3}};
    ui.itemIcons = {Runtime::UI::Sprite{"armor", 5}};
    ASSERT_NE(ui.GetVehicleIcon("jeep"), nullptr);
    EXPECT_EQ(ui.GetVehicleIcon("jeep")->texture, 7u);
    EXPECT_EQ(ui.GetVehicleIcon("Jeep"), nullptr);
    EXPECT_EQ(ui.GeWorldIcon("desert")->texture, 3u);
    EXPECT_EQ(ui.GeItemIcon("armor")->texture, 5u);
    Testing::LogCapture log;
    EXPECT_EQ(ui.GeItemIcon("no_such_icon"), nullptr);
    EXPECT_EQ(ui.GeItemIcon("no_such_icon"), nullptr);
    // Two misses of the same name leave one log line, so repeated lookups do not flood the log.
    EXPECT_EQ(log.Count("no item icon named 'no_such_icon'"), 1);
}

TEST_F(UIControllerTest, TheMenuSquarePlaceStaysHidden) {
    auto* square = ui.menuHud->gameObject().GetComponentInChildren<EmbeddedSquareAdPlayer>(true);
    ASSERT_NE(square, nullptr);
    ASSERT_NE(square->frame, nullptr);
    EXPECT_FALSE(square->frame->activeSelf());
    // The picture is also fully transparent, not just inside an inactive frame.
    EXPECT_EQ(square->image->colour.a, 0.0f);
    EXPECT_FALSE(square->isShowingAd);
}

TEST_F(UIControllerTest, TheFadeWindowCoversTheScreenWhileAnAdvertRuns) {
    ui.SystemOnDisableAllTouches();
    EXPECT_TRUE(ui.fadeWindow->isVisible);
    ui.SystemOnEnableAllTouches();
    EXPECT_FALSE(ui.fadeWindow->isVisible);
}

TEST_F(UIControllerTest, AFailedVideoOffersTheFreeRewardOnceThenTheMessage) {
    // With true the handler opens the free-reward offer and leaves the message down; the later
    // call with false opens the message.
    ui.QvSdkWrapperOnVideoFailed(true);
    EXPECT_TRUE(ui.freeRewardedVideoModal->isVisible);
    EXPECT_FALSE(ui.messageModal->isVisible);
    ui.QvSdkWrapperOnVideoFailed(false);
    EXPECT_TRUE(ui.messageModal->isVisible);
    EXPECT_EQ(ui.messageModal->upperKey(), "videoAdIsCurrentlyUnavailable");
    EXPECT_EQ(ui.messageModal->lowerKey(), "NoInternetPopupText");
}

} // namespace
} // namespace Game::UI
