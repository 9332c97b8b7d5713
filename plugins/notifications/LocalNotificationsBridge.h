#pragma once

#include "runtime/time/Clock.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Plugins::Notifications {

// A notification channel as the platform registers it.
struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;
    bool canBypassDnd = false;
    bool canShowBadge = true;
    bool enableLights = false;
    bool enableVibration = false;
    std::vector<long long> vibrationPattern;
    int lockScreenVisibility = 0;
};

// One local notification; the fire time is local wall time.
struct LocalNotification {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    int number = 0;
    Runtime::Ticks fireTime = 0;
};

// The platform's local-notification plug-in: channels, notifications scheduled for a fire time
// (shown by the system even after the game has quit) and cancelling everything scheduled.
class ILocalNotificationsBridge {
public:
    static constexpr const char* ClassName = "com.tarnwick.plugins.notifications.LocalNotifications";
    static constexpr const char* RegisterChannelMethod = "RegisterNotificationChannel";
    static constexpr const char* SendMethod = "SendNotification";
    static constexpr const char* CancelAllMethod = "CancelAllNotifications";

    virtual ~ILocalNotificationsBridge() = default;
    virtual void RegisterNotificationChannel(const NotificationChannel& channel) = 0;
    // The notification's id; scheduling on a channel that was not registered is refused (-1).
    virtual int SendNotification(const LocalNotification& notification, const std::string& channelId) = 0;
    virtual void CancelAllNotifications() = 0;
};

// What the plug-in does on a phone, without one: every call is recorded (and logged on one info
// line), and the pending notifications live in a file so that a later start of the game finds
// what the previous one left scheduled, until its cancel clears them. A player who blocked the
// game's notifications is scriptable (`blockedByUser`, or the scenario's outcome "blocked" for
// "SendNotification"): scheduling is accepted and nothing ever pends. Calls also go to the plug-in
// simulation's record.
class SimulatedLocalNotifications final : public ILocalNotificationsBridge {
public:
    struct Pending {
        int id = 0;
        std::string channelId;
        LocalNotification notification;
    };

    // `pendingFile` holds the pending set between runs.
    explicit SimulatedLocalNotifications(std::filesystem::path pendingFile);

    void RegisterNotificationChannel(const NotificationChannel& channel) override;
    int SendNotification(const LocalNotification& notification, const std::string& channelId) override;
    void CancelAllNotifications() override;

    bool blockedByUser = false;

    // "RegisterNotificationChannel rovanto", "SendNotification rovanto <fire time> <title>",
    // "CancelAllNotifications".
    [[nodiscard]] std::vector<std::string> Calls() const;
    // The set the file holds now, in scheduling order; unreadable entries are skipped.
    [[nodiscard]] std::vector<Pending> PendingNotifications() const;
    [[nodiscard]] const std::filesystem::path& PendingFile() const { return pendingFile_; }

    // The file's text: a JSON array of entries. Reading skips entries it cannot use and reads
    // damaged text as nothing pending (the warning names `origin`).
    [[nodiscard]] static std::string FormatPending(const std::vector<Pending>& pending);
    [[nodiscard]] static std::vector<Pending> ParsePending(std::string_view text, const std::string& origin);

private:
    void Record(std::string call);
    void WritePending(const std::vector<Pending>& pending) const;

    std::filesystem::path pendingFile_;
    // The file's set as this run last read or wrote it.
    std::optional<std::vector<Pending>> pending_;
    std::vector<std::string> channels_;
    // Guards the call log, which tests may read while the game thread schedules.
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

// "2024-01-02 03:04:05" for a fire time.
[[nodiscard]] std::string FormatFireTime(Runtime::Ticks ticks);

} // namespace Velmora::Plugins::Notifications
