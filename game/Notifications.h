#pragma once

#include "core/time/DateTime.h"
#include "plugins/notifications/LocalNotificationsBridge.h"

#include <memory>
#include <string>

namespace Game {

// The local notifications that bring the player back while the game is away: the next timed
// vehicle, thirty daily reminders and full offline earnings. They are scheduled when the game
// pauses or quits and cancelled when it starts or resumes, so only one set is ever pending.
// Main thread only.
class Notifications {
public:
    static constexpr const char* ChannelId = "rovanto";

    // Cancels what an earlier run left, then registers the channel.
    void Initialize();

    static void ClearNotifications();
    static void HandleNotifications(Velmora::TimeSpan newCarTimeSpan, int minutesToOfflineEarningsNotification);
    // At now (local) plus the days, hours and minutes; the seconds are not used.
    static void RegisterNotification(const std::string& text, int days, int hours, int minutes, int seconds);

    [[nodiscard]] static Velmora::Plugins::Notifications::NotificationChannel Channel();

    // The plug-in: by default the simulation over "notifications.json" in the data folder.
    [[nodiscard]] static Velmora::Plugins::Notifications::ILocalNotificationsBridge& Bridge();
    // Replaces the plug-in (tests); null goes back to the default.
    static void SetBridge(std::shared_ptr<Velmora::Plugins::Notifications::ILocalNotificationsBridge> bridge);
};

} // namespace Game
