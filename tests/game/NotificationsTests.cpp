/*
 * These tests drive the notification scheduler against a simulated bridge and compare what ends up
 * pending, and when it fires, with the test host's clock. Initialize cancels whatever is pending
 * and then registers the channel. HandleNotifications queues an optional vehicle reminder, thirty
 * daily reminders and one earnings reminder, in that order, and the tests index the pending list
 * by that order. The bridge is static state of Notifications, so the fixture installs a new one
 * for each test and removes it afterwards. The pending list also lives in a file, which lets a
 * second bridge play the next run.
 */
#include "game/Notifications.h"

#include "runtime/random/Random.h"
#include "runtime/testing/TestHost.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace Game {
namespace {

using Velmora::Plugins::Notifications::SimulatedLocalNotifications;
using Velmora::TimeSpan;

class NotificationsTest : public ::testing::Test {
protected:
    // The constructor body runs after the members below are initialised, so the bridge already
    // exists when it is installed.
    NotificationsTest() { Notifications::SetBridge(bridge); }
    ~NotificationsTest() override { Notifications::SetBridge(nullptr); }

    [[nodiscard]] std::int64_t Now() { return host.clock().LocalNow(); }

    Runtime::TestHost host;
    Testing::TempDir dir;
    // The path comes from dir, so dir has to stay declared above the bridge.
    std::shared_ptr<SimulatedLocalNotifications> bridge =
        std::make_shared<SimulatedLocalNotifications>(dir.Path() / "notifications.json");
};

TEST_F(NotificationsTest, TheChannelIsRegisteredAfterWhatAnEarlierRunLeftIsCancelled) {
    Notifications notifications;
    notifications.Initialize();
    EXPECT_EQ(bridge->Calls(), (std::vector<std::string>{"CancelAllNotifications", "RegisterNotificationChannel rovanto"}));
    const auto channel = Notifications::Channel();
    EXPECT_EQ(channel.name, "Rovanto");
    EXPECT_EQ(channel.description, "Rovanto notifications");
    EXPECT_EQ(channel.importance, 4);
    EXPECT_FALSE(channel.canBypassDnd);
    EXPECT_TRUE(channel.canShowBadge && channel.enableLights && channel.enableVibration);
    EXPECT_TRUE(channel.vibrationPattern.empty());
    EXPECT_EQ(channel.lockScreenVisibility, 0);
}

struct Case {
    const char* name;
    // Ticks until the vehicle is ready; zero or less means that no vehicle reminder is due.
    std::int64_t span;
    std::int64_t vehicleAt; // -1: none
    // This and the next field are offsets in ticks from the moment of scheduling.
    std::int64_t firstReminderAt;
    std::int64_t lastReminderAt;
};

TEST_F(NotificationsTest, TheSetFollowsTheVehicleTimerDropsItsSecondsAndEndsWithTheEarnings) {
    const std::int64_t h = TimeSpan::TicksPerHour, m = TimeSpan::TicksPerMinute, d = TimeSpan::TicksPerDay;
    // The vehicle's seconds are cut: 2 h 30 min 40 s fires at 2 h 30 min. The daily reminders
    // count from that time, so the first comes at 1 day 2 h 30 min and the thirtieth at 30 days 2
    // h 30 min. Without a vehicle they count from now, which gives 1 day and 30 days.
    const Case cases[] = {
        {"vehicle in 2 h 30 min 40 s", 2 * h + 30 * m + 40 * TimeSpan::TicksPerSecond, 2 * h + 30 * m,
         d + 2 * h + 30 * m, 30 * d + 2 * h + 30 * m},
        {"vehicle in 3 days", 3 * d, 3 * d, 4 * d, 33 * d},
        {"no vehicle pending", 0, -1, d, 30 * d},
        {"vehicle overdue", -5 * h, -1, d, 30 * d},
    };
    Notifications().Initialize();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the count below covers the set of this case alone.
        Notifications::ClearNotifications();
        Notifications::HandleNotifications(TimeSpan{c.span}, 240);
        const auto pending = bridge->PendingNotifications();
        // Doubles as the index of the first daily reminder: 1 behind a vehicle entry, otherwise 0.
        // The 31 others are thirty daily reminders and the earnings one.
        const std::size_t reminders = c.vehicleAt >= 0 ? 1 : 0;
        ASSERT_EQ(pending.size(), reminders + 31);
        if (c.vehicleAt >= 0) {
            EXPECT_EQ(pending[0].notification.title, "newCarUnlockedNotification");
            EXPECT_EQ(pending[0].notification.fireTime, Now() + c.vehicleAt);
        }
        EXPECT_EQ(pending[reminders].notification.title, "notification1");
        EXPECT_EQ(pending[reminders + 1].notification.title, "notification2");
        // The fourth reminder has the first one's title again, which rules out two titles simply
        // taking turns.
        EXPECT_EQ(pending[reminders + 3].notification.title, "notification1");
        EXPECT_EQ(pending[reminders].notification.fireTime, Now() + c.firstReminderAt);
        EXPECT_EQ(pending[reminders + 29].notification.fireTime, Now() + c.lastReminderAt);
        const auto& earnings = pending.back().notification;
        // Either title is accepted, but the time is fixed: the second argument of
        // HandleNotifications is in minutes, here 240.
        EXPECT_TRUE(earnings.title == "offlineEarningsNotification1" || earnings.title == "offlineEarningsNotification2");
        EXPECT_EQ(earnings.fireTime, Now() + 240 * m);
        for (const auto& entry : pending) {
            EXPECT_EQ(entry.channelId, "rovanto");
            EXPECT_EQ(entry.notification.smallIcon, "icon_1");
            EXPECT_EQ(entry.notification.largeIcon, "icon_0");
            EXPECT_EQ(entry.notification.number, 1);
        }
    }
}

// Across two runs: what one run scheduled is pending until the next start cancels it, and a second
// pause without a resume leaves only its own set.
TEST_F(NotificationsTest, OnlyOneSetIsEverPendingAcrossPausesAndRuns) {
    Notifications().Initialize();
    Notifications::ClearNotifications();
    Notifications::HandleNotifications(TimeSpan{}, 240);
    // Moves the clock on, so the second set has to be timed from the second pause and not from the
    // first.
    host.clock().AdvanceSeconds(60.0);
    Notifications::ClearNotifications();
    Notifications::HandleNotifications(TimeSpan{}, 120);
    // A new bridge on the same file sees only what was written there, not what the first bridge
    // holds in memory.
    auto pending = SimulatedLocalNotifications(bridge->PendingFile()).PendingNotifications();
    ASSERT_EQ(pending.size(), 31u);
    EXPECT_EQ(pending.back().notification.fireTime, Now() + 120 * TimeSpan::TicksPerMinute);

    auto nextRun = std::make_shared<SimulatedLocalNotifications>(bridge->PendingFile());
    // Changing the bridge stands for a restart: the 31 entries survive it, and only Initialize
    // empties the list.
    Notifications::SetBridge(nextRun);
    EXPECT_EQ(nextRun->PendingNotifications().size(), 31u);
    Notifications().Initialize();
    EXPECT_TRUE(nextRun->PendingNotifications().empty());
}

TEST_F(NotificationsTest, APlayerWhoBlockedNotificationsIsScheduledForAndShownNothing) {
    bridge->blockedByUser = true;
    Notifications().Initialize();
    Notifications::HandleNotifications(TimeSpan{TimeSpan::TicksPerHour}, 240);
    // The calls are still made: two by Initialize, then one vehicle, thirty daily and one earnings
    // reminder. The block shows only in the pending list, which stays empty.
    EXPECT_EQ(bridge->Calls().size(), 2u + 32u);
    EXPECT_TRUE(bridge->PendingNotifications().empty());
}

} // namespace
} // namespace Game
