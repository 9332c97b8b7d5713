/*
 * Drives the simulated notification bridge through one channel registration and two sends, with
 * the answers scripted in the shared plug-in simulation, then compares the pending list with the
 * call record.
 */
#include "plugins/notifications/LocalNotificationsBridge.h"

#include "plugins/support/PluginSimulation.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace Velmora::Plugins::Notifications {
namespace {

TEST(LocalNotificationsScenario, CallsReachTheRecordAndABlockedOutcomeLeavesNothingPending) {
    auto& simulation = NativePlugins::PluginSimulation::Current();
    simulation.Reset();
    NativePlugins::PluginAnswer accepted, blocked;
    blocked.outcome = "blocked";
    NativePlugins::PluginScenario scenario;
    // Answers are used in list order, so the first send gets the default outcome and the second
    // gets blocked.
    scenario.Set(ILocalNotificationsBridge::ClassName, ILocalNotificationsBridge::SendMethod, {accepted, blocked});
    simulation.SetScenario(std::move(scenario));
    Testing::TempDir dir;
    SimulatedLocalNotifications notifications(dir / "notifications.json");
    NotificationChannel channel;
    channel.id = "rovanto";
    notifications.RegisterNotificationChannel(channel);
    LocalNotification first;
    first.title = "first";
    LocalNotification second;
    second.title = "second";
    EXPECT_GT(notifications.SendNotification(first, "rovanto"), 0);
    EXPECT_GT(notifications.SendNotification(second, "rovanto"), 0); // accepted, but the player blocked it
    const auto pending = notifications.PendingNotifications();
    ASSERT_EQ(pending.size(), 1U);
    EXPECT_EQ(pending[0].notification.title, "first");
    const auto record = simulation.CallLog(ILocalNotificationsBridge::ClassName);
    // One registration and two sends make three entries, so index 2 is the second send: a blocked
    // send is recorded like an accepted one.
    ASSERT_EQ(record.size(), 3U);
    EXPECT_EQ(record[0].methodName, ILocalNotificationsBridge::RegisterChannelMethod);
    EXPECT_EQ(record[2].values[2].text, "second");
    // The simulation outlives this test, so the scenario and the record are cleared for whatever
    // runs next.
    simulation.Reset();
}

} // namespace
} // namespace Velmora::Plugins::Notifications
