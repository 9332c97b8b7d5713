/*
 * Shows the simulated terms-and-privacy pop-up in a test host and checks when its screen closes,
 * which message it sends and how it pauses the engine. A test first scripts the answer in the
 * shared simulation, then shows the pop-up, then runs frames or time. The close reaches a receiver
 * component in the world as a named message, and the simulation records it along with the calls.
 */
#include "plugins/privacy/SimulatedPrivacyPopup.h"

#include "plugins/support/EnginePause.h"
#include "plugins/support/NativeMessages.h"
#include "plugins/support/PluginSimulation.h"
#include "runtime/objects/GameObject.h"
#include "runtime/testing/TestHost.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/UiDriver.h"

#include <gtest/gtest.h>

namespace NativePlugins {
namespace {

class ClosedReceiver final : public Runtime::Cloneable<ClosedReceiver>, public INativeMessageReceiver {
public:
    bool OnNativeMessage(std::string_view methodName, const std::string&) override {
        // Other messages are refused and leave the counter alone, so closes counts close messages
        // only.
        if (methodName != IPrivacyPopup::ClosedMessage)
            return false;
        ++closes;
        return true;
    }
    int closes = 0;
};

class SimulatedPrivacyPopupTest : public testing::Test {
protected:
    void SetUp() override {
        simulation.Reset();
        receiver = &host.world().CreateGameObject(IPrivacyPopup::ReceiverObjectName).AddComponent<ClosedReceiver>();
    }
    void TearDown() override { simulation.Reset(); }

    // Configures before each show, so one call leaves two entries in the record, in that order.
    void Show(bool pauseEngine = true) {
        popup.ConfigureTosAndPrivacyPolicyPopup(pauseEngine);
        popup.ShowTosAndPrivacyPolicyPopup("Title", "Text", "Terms", "Policy", "Accept & Continue", "tos://",
                                           "pp://", "Cancel");
    }
    // A number is the seconds until the pop-up closes by itself; an empty delay leaves it open
    // until someone accepts.
    void Script(std::optional<double> delay) {
        PluginAnswer answer;
        answer.outcome = "closed";
        answer.delay = delay;
        PluginScenario scenario;
        scenario.Set(IPrivacyPopup::ClassName, IPrivacyPopup::ShowMethod, {answer});
        simulation.SetScenario(std::move(scenario));
    }

    // Declared before the pop-up and so destroyed after it: the world still exists when the pop-up
    // goes.
    Runtime::TestHost host;
    PluginSimulation& simulation = PluginSimulation::Current();
    SimulatedPrivacyPopup popup;
    ClosedReceiver* receiver = nullptr;
};

TEST_F(SimulatedPrivacyPopupTest, ClosesAfterTheScriptedDelayAndSendsTheCloseMessage) {
    Script(2.0);
    Show();
    host.RunFrames(1);
    EXPECT_TRUE(popup.IsOpen());
    EXPECT_NE(host.world().Find("PrivacyPopup/Panel/Accept"), nullptr);
    // The two runs bracket the 2.0 s delay: 1.9 s plus one short frame falls before it, and 0.2 s
    // more goes past it.
    host.RunFor(1.9);
    EXPECT_EQ(receiver->closes, 0);
    host.RunFor(0.2);
    EXPECT_FALSE(popup.IsOpen());
    EXPECT_EQ(receiver->closes, 1);
    const auto record = simulation.CallLog(IPrivacyPopup::ClassName);
    ASSERT_EQ(record.size(), 3U);
    EXPECT_EQ(record[0].methodName, IPrivacyPopup::ConfigureMethod);
    EXPECT_EQ(record[1].methodName, IPrivacyPopup::ShowMethod);
    // One recorded value for each of the eight arguments passed in Show.
    EXPECT_EQ(record[1].values.size(), 8U);
    EXPECT_EQ(record[2].methodName, IPrivacyPopup::ClosedMessage);
}

TEST_F(SimulatedPrivacyPopupTest, WithoutADelayItWaitsForTheAcceptButton) {
    Script(std::nullopt);
    Show();
    host.RunFor(30);
    EXPECT_TRUE(popup.IsOpen());
    // The driver clicks through an event system, so one is added and given a frame before the
    // click.
    auto& events = host.world().CreateGameObject("EventSystem").AddComponent<Runtime::UI::EventSystem>();
    host.RunFrames(1);
    Runtime::UI::UiDriver driver(events);
    ASSERT_TRUE(driver.Click("PrivacyPopup/Panel/Accept"));
    host.RunFrames(1);
    EXPECT_FALSE(popup.IsOpen());
    EXPECT_EQ(receiver->closes, 1);
}

// Configured to pause the engine, the pop-up holds a pause from its show until its screen is gone,
// and one only, however often it is shown; configured not to, it never pauses.
TEST_F(SimulatedPrivacyPopupTest, ItPausesTheEngineWhileItsScreenIsUpWhenConfiguredTo) {
    auto pauses = std::make_shared<int>(0);
    EnginePause::SetFreezer([pauses](std::string_view owner) -> EnginePause::Token {
        EXPECT_EQ(owner, "PrivacyPopup");
        ++*pauses;
        // A shared_ptr made from null with a deleter still runs that deleter when its last copy
        // goes, so taking a token adds one to the count and dropping it takes one away.
        return std::shared_ptr<void>(nullptr, [pauses](void*) { --*pauses; });
    });
    for (const bool pauseEngine : {true, false}) {
        SCOPED_TRACE(pauseEngine);
        Script(std::nullopt);
        Show(pauseEngine);
        Show(pauseEngine); // a second show replaces the first screen
        host.RunFrames(2);
        EXPECT_EQ(*pauses, pauseEngine ? 1 : 0);
        popup.Accept();
        host.RunFrames(1);
        EXPECT_EQ(*pauses, 0);
    }
    // The freezer is set on EnginePause and not on the fixture, and TearDown does not restore it,
    // so it is emptied here.
    EnginePause::SetFreezer({});
}

} // namespace
} // namespace NativePlugins
