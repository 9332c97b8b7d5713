/*
 * Builds local notifications and hands them to a single bridge that lives in a function-local
 * static. HandleNotifications works out the delays, and RegisterNotification turns each one into a
 * translated title with an absolute local fire time and sends it. Scheduling cancels nothing; that
 * is left to ClearNotifications, which Initialize also runs before it registers the channel.
 */
#include "game/Notifications.h"

#include "core/Core.h"
#include "core/text/Format.h"
#include "runtime/platform/Folders.h"
#include "runtime/random/Random.h"
#include "runtime/time/Clock.h"

namespace Game {
namespace {

using namespace Velmora::Plugins::Notifications;

// Returned by reference so that Bridge can fill the slot on demand and SetBridge can replace its
// content.
std::shared_ptr<ILocalNotificationsBridge>& Installed() {
    static std::shared_ptr<ILocalNotificationsBridge> bridge;
    return bridge;
}

// Without a localization service the key itself becomes the text.
std::string Translate(const std::string& key) {
    auto* localization = Velmora::Core::Localization();
    return localization != nullptr ? localization->GetString(key) : key;
}

} // namespace

ILocalNotificationsBridge& Notifications::Bridge() {
    auto& bridge = Installed();
    if (!bridge)
        bridge = std::make_shared<SimulatedLocalNotifications>(Runtime::CurrentFolders().data / "notifications.json");
    // The reference owns nothing: SetBridge drops the slot's share and may end the bridge, so
    // fetch it anew instead of keeping it.
    return *bridge;
}

void Notifications::SetBridge(std::shared_ptr<ILocalNotificationsBridge> bridge) { Installed() = std::move(bridge); }

NotificationChannel Notifications::Channel() {
    NotificationChannel channel;
    channel.id = ChannelId;
    channel.name = "Rovanto";
    channel.description = "Rovanto notifications";
    channel.importance = 4;
    channel.canBypassDnd = false;
    channel.canShowBadge = true;
    channel.enableLights = true;
    channel.enableVibration = true;
    channel.lockScreenVisibility = 0;
    return channel;
}

void Notifications::Initialize() {
    ClearNotifications();
    Bridge().RegisterNotificationChannel(Channel());
}

void Notifications::ClearNotifications() { Bridge().CancelAllNotifications(); }

void Notifications::HandleNotifications(Velmora::TimeSpan newCarTimeSpan, int minutesToOfflineEarningsNotification) {
    using Velmora::TimeSpan;
    // A wait that is already over is zeroed, or the reminders below would get negative offsets;
    // the car's own notification is then skipped.
    if (newCarTimeSpan.ticks <= 0)
        newCarTimeSpan = {};
    // Whole days are split off and the rest reduced by remainders: 26 hours 5 minutes gives 1 day,
    // 2 hours, 5 minutes.
    const int days = static_cast<int>(newCarTimeSpan.ticks / TimeSpan::TicksPerDay);
    const int hours = static_cast<int>(newCarTimeSpan.ticks / TimeSpan::TicksPerHour % 24);
    const int minutes = static_cast<int>(newCarTimeSpan.ticks / TimeSpan::TicksPerMinute % 60);
    const int seconds = static_cast<int>(newCarTimeSpan.ticks / TimeSpan::TicksPerSecond % 60);
    if (newCarTimeSpan.ticks > 0)
        RegisterNotification("newCarUnlockedNotification", days, hours, minutes, seconds);
    // The reminders come a day apart, counted from the car's time, with texts 1, 2, 3 in turn. For
    // a wait of 1 day 2 hours, i = 0 fires after 2 days 2 hours with notification1, and i = 29
    // after 31 days 2 hours with notification3.
    for (int i = 0; i < 30; ++i)
        RegisterNotification(Velmora::Format("notification{0}", i % 3 + 1), i + 1 + days, hours, minutes, seconds);
    const int variant = Runtime::Random::Global().Range(1, 3);
    // The minutes go in unsplit; 150 works as it is because RegisterNotification just multiplies
    // by the ticks of a minute.
    RegisterNotification(Velmora::Format("offlineEarningsNotification{0}", variant), 0, 0,
                         minutesToOfflineEarningsNotification, 0);
}

void Notifications::RegisterNotification(const std::string& text, int days, int hours, int minutes, int /*seconds*/) {
    using Velmora::TimeSpan;
    LocalNotification notification;
    notification.title = Translate(text);
    notification.smallIcon = "icon_1";
    notification.largeIcon = "icon_0";
    notification.number = 1;
    notification.fireTime = Runtime::CurrentClock().LocalNow() + days * TimeSpan::TicksPerDay +
                            hours * TimeSpan::TicksPerHour + minutes * TimeSpan::TicksPerMinute;
    Bridge().SendNotification(notification, ChannelId);
}

} // namespace Game
