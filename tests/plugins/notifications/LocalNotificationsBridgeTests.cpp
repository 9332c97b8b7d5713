/*
 * Checks the simulated notification service: which sends are accepted, the ids they get, the calls
 * it records and the pending set it keeps in a file. A channel has to be registered before a send
 * to it can succeed. Several simulations opened on one file play successive runs of the game. A
 * blocking player and a damaged file are covered as well.
 */
#include "plugins/notifications/LocalNotificationsBridge.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace Velmora::Plugins::Notifications {
namespace {

LocalNotification At(std::string title, Runtime::Ticks fireTime) {
    LocalNotification notification;
    notification.title = std::move(title);
    notification.fireTime = fireTime;
    notification.number = 1;
    return notification;
}

NotificationChannel Channel(std::string id) {
    NotificationChannel channel;
    channel.id = std::move(id);
    return channel;
}

// The pending set outlives the simulation as a file, as the system's schedule outlives the game.
TEST(SimulatedLocalNotifications, ThePendingSetOutlivesTheRunUntilTheNextCancel) {
    Testing::TempDir dir;
    Testing::LogCapture log;
    const auto file = dir.Path() / "notifications.json";
    constexpr Runtime::Ticks start = Runtime::VirtualClock::kDefaultStart;
    {
        SimulatedLocalNotifications first(file);
        const NotificationChannel channel = Channel("rovanto");
        // Without its channel the send returns -1 and is logged, and it uses up no id: the next
        // accepted send gets 1. The call itself is still recorded, so it heads the list below.
        EXPECT_EQ(first.SendNotification(At("early", start), "rovanto"), -1);
        first.RegisterNotificationChannel(channel);
        // The quotes in the title have to be escaped in the file and come back unchanged.
        EXPECT_EQ(first.SendNotification(At("Your \"new\" car", start + Runtime::kTicksPerDay), "rovanto"), 1);
        EXPECT_EQ(first.SendNotification(At("Come back", start + 2 * Runtime::kTicksPerDay), "rovanto"), 2);
        EXPECT_EQ(first.Calls(), (std::vector<std::string>{
                                     "SendNotification rovanto 2024-01-01 00:00:00 early",
                                     "RegisterNotificationChannel rovanto",
                                     "SendNotification rovanto 2024-01-02 00:00:00 Your \"new\" car",
                                     "SendNotification rovanto 2024-01-03 00:00:00 Come back",
                                 }));
        EXPECT_TRUE(log.Contains("no channel 'rovanto' was registered"));
    }
    SimulatedLocalNotifications second(file);
    const auto pending = second.PendingNotifications();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].notification.title, "Your \"new\" car");
    EXPECT_EQ(pending[1].notification.fireTime, start + 2 * Runtime::kTicksPerDay);
    EXPECT_EQ(pending[1].channelId, "rovanto");
    second.CancelAllNotifications();
    // A third simulation on the file proves that the cancel was written and not just applied in
    // memory.
    EXPECT_TRUE(SimulatedLocalNotifications(file).PendingNotifications().empty());
}

TEST(SimulatedLocalNotifications, ABlockingPlayerIsAcceptedAndNothingPends) {
    Testing::TempDir dir;
    SimulatedLocalNotifications notifications(dir.Path() / "n.json");
    notifications.blockedByUser = true;
    notifications.RegisterNotificationChannel(Channel("rovanto"));
    // The caller still gets a positive id, so the return value does not tell that the player
    // blocks notifications.
    EXPECT_GT(notifications.SendNotification(At("hello", 0), "rovanto"), 0);
    EXPECT_TRUE(notifications.PendingNotifications().empty());
    EXPECT_EQ(notifications.Calls().size(), 2u);
}

TEST(SimulatedLocalNotifications, ADamagedFileHoldsNothingAndIsReplacedOnTheNextWrite) {
    Testing::TempDir dir;
    const auto file = dir.Path() / "n.json";
    // The text breaks off after an entry's id of 1. Nothing of it is kept, so the first send below
    // gets id 1 again.
    std::ofstream(file) << "[{\"id\": 1, \"fireTime\": ";
    Testing::LogCapture log;
    SimulatedLocalNotifications notifications(file);
    EXPECT_TRUE(notifications.PendingNotifications().empty());
    EXPECT_TRUE(log.Contains("is damaged"));
    notifications.RegisterNotificationChannel(Channel("rovanto"));
    EXPECT_EQ(notifications.SendNotification(At("x", 5), "rovanto"), 1);
    EXPECT_EQ(notifications.PendingNotifications().size(), 1u);
}

} // namespace
} // namespace Velmora::Plugins::Notifications
